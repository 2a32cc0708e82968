import { act, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { countsFor, useScanListener } from "./scan-listener";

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

describe("a scanner's burst", () => {
  afterEach(() => vi.useRealTimers());

  /** Types `keys` (Enter as "\n") with the stamps given, letting `heldMs` pass on the clock before the key at `heldAt`. */
  function burst(keys: string, stampGapMs: number, heldAt = -1, heldMs = 0): string[] {
    vi.useFakeTimers();
    const heard: string[] = [];
    let stamp = 1000;
    function Screen() {
      useScanListener("document", (code) => heard.push(code), { clock: { now: () => stamp } });
      return null;
    }
    const { unmount } = render(<Screen />);
    [...keys].forEach((key, i) => {
      if (i === heldAt) vi.advanceTimersByTime(heldMs);
      stamp += stampGapMs;
      act(() => {
        window.dispatchEvent(new KeyboardEvent("keydown", { key: key === "\n" ? "Enter" : key, bubbles: true }));
      });
    });
    unmount();
    return heard;
  }

  it.each([
    ["keys 5 ms apart end in one scan", "12345678\n", 5, -1, 0, ["12345678"]],
    // The page was drawing: the second half of the burst waited, its stamps did not.
    ["a burst the page took in two parts, 300 ms apart, is still one scan", "12345678\n", 5, 4, 300, ["12345678"]],
    ["keys 60 ms apart are typing", "12345678\n", 60, -1, 0, []],
  ])("%s", (_case, keys, gap, heldAt, heldMs, scans) => {
    expect(burst(keys, gap, heldAt, heldMs)).toEqual(scans);
  });
});
