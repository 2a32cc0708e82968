// The component library's provider, for the parts of the page drawn with it.
// Each such part loads with its own script, after the first screen, and
// wraps itself in this; the page's frame does not wait for the library.
import { MantineProvider } from "@mantine/core";
import type { ReactNode } from "react";
import { mantineTheme } from "./mantine-theme";
import { colorScheme, useTheme } from "./theme-store";

export function ComponentLibrary({ children }: { children: ReactNode }) {
  // Re-read on each theme change; the document's class is already applied.
  useTheme((state) => state.theme);
  // Its variables and global classes come from its stylesheet: the page
  // carries no inline style elements.
  return (
    <MantineProvider theme={mantineTheme} forceColorScheme={colorScheme()} withCssVariables={false} withGlobalClasses={false}>
      {children}
    </MantineProvider>
  );
}
