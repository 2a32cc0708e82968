import { describe, expect, it } from "vitest";
import { screen } from "@testing-library/react";
import type { BusinessInfo } from "../../../../../contract/server";
import { pageObjects, PageObjectsProvider, type PageObjects } from "../../../platform/session/page-objects";
import { renderWithQueries } from "../../../test/queries";
import { BusinessBrand } from "./business-brand";

async function show(info: BusinessInfo) {
  const server = { pos: { businessInfo: { query: async () => info } } };
  const objects: PageObjects = { ...pageObjects, server: server as unknown as PageObjects["server"] };
  await renderWithQueries(
    <PageObjectsProvider objects={objects}>
      <BusinessBrand />
    </PageObjectsProvider>,
  );
  const mark = screen.getByTestId("business-brand");
  return { text: mark.textContent, image: mark.querySelector("img")?.getAttribute("src") ?? null };
}

describe("the business's mark", () => {
  it.each([
    [
      "its logo and name",
      { name: "Demo Market", logoUrl: "https://cdn.example.test/logo.png" },
      "Demo Market",
      "https://cdn.example.test/logo.png",
    ],
    ["its name alone", { name: "Demo Market", logoUrl: null }, "Demo Market", null],
    ["a logo without a name", { name: "  ", logoUrl: "https://cdn.example.test/logo.png" }, "", "https://cdn.example.test/logo.png"],
    ["the product's own mark for neither", { name: null, logoUrl: null }, "Tivra", "/icon.svg"],
  ])("shows %s", async (_, info, text, image) => {
    expect(await show(info)).toEqual({ text, image });
  });
});
