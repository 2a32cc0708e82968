import { afterEach, describe, expect, it } from "vitest";
import { countsFor } from "./scan-listener";

function place(html: string): Element {
  document.body.innerHTML = html;
  return document.querySelector("[data-focus]")!;
}

describe("which keys the scan listener hears", () => {
  afterEach(() => {
    document.body.innerHTML = "";
  });

  it.each([
    ["the page itself", "<main data-focus tabindex='-1'></main>", false, "document", true],
    ["a text field", "<input data-focus>", false, "document", false],
    ["the scan field, for the document", "<input data-focus data-barcode-input>", false, "document", false],
    ["the scan field, for the field", "<input data-focus data-barcode-input>", false, "barcode-input", true],
    [
      "a dialog of its own keys (the calculator)",
      "<div role='dialog' aria-modal='true'><div data-focus tabindex='0'></div></div>",
      false,
      "document",
      false,
    ],
    [
      "a dialog that waits for the next scan",
      "<div role='dialog' aria-modal='true'><div data-focus tabindex='0'></div></div>",
      true,
      "document",
      true,
    ],
  ] as const)("focus in %s", (_, html, claimed, scope, heard) => {
    expect(countsFor(scope, place(html), claimed)).toBe(heard);
  });
});
