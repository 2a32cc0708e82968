import { describe, expect, it } from "vitest";
import { firstEmptyPart, fractionText, resizeParts, splitReady, splitShares } from "./split-item";

const cheese = { variantId: "v-cheese", name: "Cheese" };
const veggie = { variantId: "v-veggie", name: "Veggie" };

describe("a half-and-half item", () => {
  it("counts each part its share, adding up a flavour chosen twice", () => {
    expect(splitShares([cheese, veggie], 2)).toEqual([
      { ...cheese, fraction: 0.5 },
      { ...veggie, fraction: 0.5 },
    ]);
    expect(splitShares([cheese, veggie, cheese, cheese], 4)).toEqual([
      { ...cheese, fraction: 0.75 },
      { ...veggie, fraction: 0.25 },
    ]);
  });

  it("is ready only with every part chosen and two different flavours", () => {
    expect(splitReady([cheese, cheese], 2)).toBe(false);
    expect(splitShares([cheese, cheese], 2)).toEqual([{ ...cheese, fraction: 1 }]);
    expect(splitReady([cheese, null], 2)).toBe(false);
    expect(splitReady([cheese, veggie, null, null], 4)).toBe(false);
    expect(splitReady([cheese, veggie], 2)).toBe(true);
  });

  it("keeps the flavours that fit when the number of parts changes", () => {
    const quarters = resizeParts([cheese, veggie], 4);
    expect(quarters).toEqual([cheese, veggie, null, null]);
    expect(firstEmptyPart(quarters)).toBe(2);
    expect(resizeParts([cheese, veggie, veggie, null], 2)).toEqual([cheese, veggie]);
    expect(firstEmptyPart([cheese, veggie])).toBe(1);
  });

  it.each([
    [0.5, "½"],
    [0.3333, "⅓"],
    [0.25, "¼"],
    [0.75, "¾"],
    [1, "1"],
    [0.123456, "0.1235"],
  ])("writes %s as %s", (fraction, text) => {
    expect(fractionText(fraction)).toBe(text);
  });
});
