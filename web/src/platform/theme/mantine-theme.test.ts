import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { mantineTheme, PRODUCT_FONT_FAMILY } from "./mantine-theme";

const frameCss = readFileSync(resolve(__dirname, "../../app/styles/frame.css"), "utf8");

function rootVariable(css: string, name: string): string | undefined {
  return new RegExp(`${name}:\\s*([^;]+);`).exec(css)?.[1]?.trim();
}

describe("the component library's typeface", () => {
  it("is the product's family, in the theme and in the variables the library's stylesheet reads", () => {
    expect(PRODUCT_FONT_FAMILY.startsWith('"IBM Plex Sans Arabic"')).toBe(true);
    expect(mantineTheme.fontFamily).toBe(PRODUCT_FONT_FAMILY);
    expect(mantineTheme.headings?.fontFamily).toBe(PRODUCT_FONT_FAMILY);
    expect(rootVariable(frameCss, "--mantine-font-family")).toBe(PRODUCT_FONT_FAMILY);
    expect(rootVariable(frameCss, "--mantine-font-family-headings")).toBe(PRODUCT_FONT_FAMILY);
  });
});
