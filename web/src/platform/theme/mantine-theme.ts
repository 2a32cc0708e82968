// The component library's theme: the product's typeface for body text and
// headings. The library's variables come from its stylesheet, not from the
// theme at run time (the page injects no variables of its own), so
// styles/frame.css names the same family for them; a test keeps the two equal.
import { createTheme } from "@mantine/core";

/** The bundled face first; the system's sans-serif only for what it lacks. */
export const PRODUCT_FONT_FAMILY = '"IBM Plex Sans Arabic", system-ui, -apple-system, "Segoe UI", sans-serif';

export const mantineTheme = createTheme({
  fontFamily: PRODUCT_FONT_FAMILY,
  headings: { fontFamily: PRODUCT_FONT_FAMILY },
});
