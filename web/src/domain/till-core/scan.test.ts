import { describe, expect, it } from "vitest";
import { ScanBuffer, type ScanClock } from "./scan-buffer";
import { GROUP_SEPARATOR, gs1Candidates, gs1Date, gs1Standing, isValidGtin, parseGs1 } from "../../../../contract/rules/gs1";
import { DEFAULT_SCALE_LABEL_FORMAT, pluMatches, readScaleLabel, scaleLabelFormatsProblem, weightFromPrice } from "./scale-labels";
import { checkSerials, serialLinesOf, serialsForRequest } from "./serials";
import { englishText } from "../../test/english-text";

/** A clock that moves only when told, with the timers it was given. */
function fakeClock() {
  let now = 0;
  const timers: { at: number; fire: () => void; live: boolean }[] = [];
  const clock: ScanClock = {
    now: () => now,
    schedule(ms, fire) {
      const timer = { at: now + ms, fire, live: true };
      timers.push(timer);
      return () => (timer.live = false);
    },
  };
  const advance = (ms: number) => {
    now += ms;
    for (const t of timers) {
      if (!t.live || t.at > now) continue;
      t.live = false;
      t.fire();
    }
  };
  return { clock, advance };
}

function typeKeys(buffer: ScanBuffer, advance: (ms: number) => void, keys: string[], gapMs: number) {
  const steps = keys.map((key) => {
    advance(gapMs);
    return buffer.key({ key });
  });
  return steps[steps.length - 1]!;
}

describe("telling a scan from typing", () => {
  it("needs four characters before Enter", () => {
    const { clock, advance } = fakeClock();
    const buffer = new ScanBuffer(clock);
    expect(typeKeys(buffer, advance, ["1", "2", "3", "Enter"], 10)).toEqual({ scan: null, stopKey: false });
    advance(500);
    expect(typeKeys(buffer, advance, ["1", "2", "3", "4", "Enter"], 10)).toEqual({ scan: "1234", stopKey: true });
    expect(buffer.pending).toBe("");
  });

  it("starts again after a gap of more than 50 ms, and forgets a burst after 100 ms", () => {
    const { clock, advance } = fakeClock();
    const buffer = new ScanBuffer(clock);
    typeKeys(buffer, advance, ["9", "9", "9"], 10);
    advance(60);
    expect(typeKeys(buffer, advance, ["1", "2", "3", "4"], 0)).toEqual({ scan: null, stopKey: false });
    expect(buffer.pending).toBe("1234");
    advance(100);
    expect(buffer.pending).toBe("");
  });

  it("keeps the scanner's group separator and ignores modified and named keys", () => {
    const { clock, advance } = fakeClock();
    const buffer = new ScanBuffer(clock);
    buffer.key({ key: "]", code: "BracketRight", ctrlKey: true });
    expect(buffer.pending).toBe("");
    typeKeys(buffer, advance, ["0", "1"], 5);
    buffer.key({ key: "]", code: "BracketRight", ctrlKey: true });
    buffer.key({ key: "Shift" });
    buffer.key({ key: "a", ctrlKey: true });
    buffer.key({ key: "" });
    expect(typeKeys(buffer, advance, ["1", "0", "Enter"], 5).scan).toBe(`01${GROUP_SEPARATOR}10`);
  });
});

describe("GS1 element strings", () => {
  const expected = {
    gtin: "09501101530003",
    catalogueCode: "9501101530003",
    expiry: "2025-12-31",
    lot: "AB1",
    serial: null,
    productionDate: null,
  };

  it("reads the bracketed form and the same raw form", () => {
    expect(parseGs1("(01)09501101530003(17)251231(10)AB1", 2025)).toMatchObject(expected);
    expect(parseGs1("01095011015300031725123110AB1", 2025)).toMatchObject(expected);
    expect(parseGs1(`]d201095011015300031725123110AB1${GROUP_SEPARATOR}21S-9`, 2025)).toMatchObject({
      ...expected,
      lot: "AB1",
      serial: "S-9",
    });
  });

  it("takes day 00 as the month's last day and picks the century", () => {
    expect(parseGs1("(01)09501101530003(17)251200", 2025)!.expiry).toBe("2025-12-31");
    expect(gs1Date("240200", 2024)).toBe("2024-02-29");
    expect(gs1Date("750101", 2025)).toBe("2075-01-01");
    expect(gs1Date("760101", 2025)).toBe("1976-01-01");
    expect(gs1Date("991231", 2049)).toBe("2099-12-31");
    expect(gs1Date("250230", 2025)).toBeNull();
    expect(gs1Date("251301", 2025)).toBeNull();
  });

  it("refuses an unknown identifier before the GTIN, and keeps one after it", () => {
    expect(parseGs1(`99ABC${GROUP_SEPARATOR}0109501101530003`, 2025)).toBeNull();
    const parsed = parseGs1(`0109501101530003${GROUP_SEPARATOR}99ABC${GROUP_SEPARATOR}10L1`, 2025);
    expect(parsed!.elements).toEqual({ "01": "09501101530003", "?17": "99ABC", "10": "L1" });
  });

  it.each([
    ["9501101530003", "not marked as GS1"],
    ["(01)09501101530004", "a wrong check digit"],
    ["(01)0950110153000(10)A", "a short GTIN"],
    [`01095011015300031725133110AB1`, "month 13"],
    [`]C1010950110153000310${"x".repeat(21)}`, "a lot over 20 characters"],
    ["(01)09501101530003 junk", "text outside the brackets"],
  ])("is not GS1: %s (%s)", (text) => {
    expect(parseGs1(text, 2025)).toBeNull();
  });

  it("lists the codes to look up, without repeats", () => {
    const parsed = parseGs1("(01)00000012345670", 2025)!;
    expect(gs1Candidates(parsed, " (01)00000012345670 ")).toEqual([
      "0000012345670",
      "00000012345670",
      "000012345670",
      "12345670",
      "(01)00000012345670",
    ]);
  });

  it("checks GTINs and expiry standing", () => {
    expect([isValidGtin("96385074"), isValidGtin("4006381333931"), isValidGtin("4006381333932"), isValidGtin("12345")]).toEqual([
      true,
      true,
      false,
      false,
    ]);
    expect(gs1Standing("2025-06-14", "2025-06-15", "block")).toEqual({ expired: true, blocked: true });
    expect(gs1Standing("2025-06-15", "2025-06-15", "block")).toEqual({ expired: false, blocked: false });
    expect(gs1Standing("2025-06-14", "2025-06-15", "warn")).toEqual({ expired: true, blocked: false });
  });
});

describe("scale labels", () => {
  it("reads a weight label and refuses an item code of zeros", () => {
    // 2 + 00012 + 01234 + check digit.
    expect(readScaleLabel("2000012012341")).toEqual({ itemCode: "00012", kind: "weight", value: "1.234" });
    expect(readScaleLabel("2000000012346")).toBeNull();
    expect(readScaleLabel("2000012000003")).toBeNull();
    expect(readScaleLabel("2000012012345")).toBeNull();
    expect(readScaleLabel("4006381333931")).toBeNull();
  });

  it("reads a price label with a value check digit", () => {
    const format = { prefixes: ["28"], itemCodeDigits: 4, kind: "price" as const, valueCheckDigit: true };
    // 28 + 1234 + check 5 + 01250 + check digit.
    expect(readScaleLabel("2812345012505", [format])).toEqual({ itemCode: "1234", kind: "price", value: "12.50" });
    expect(weightFromPrice("12.50", 8.99)).toBe("1.390");
    expect(weightFromPrice("12.50", 0)).toBeNull();
  });

  it("checks formats and matches PLUs", () => {
    expect(scaleLabelFormatsProblem([DEFAULT_SCALE_LABEL_FORMAT])).toBeNull();
    expect(scaleLabelFormatsProblem([{ ...DEFAULT_SCALE_LABEL_FORMAT, prefixes: ["30"] }])).toBe("scan.scaleLabel.prefix");
    expect(scaleLabelFormatsProblem([DEFAULT_SCALE_LABEL_FORMAT, { ...DEFAULT_SCALE_LABEL_FORMAT, prefixes: ["21"] }])).toBe(
      "scan.scaleLabel.prefixTwice",
    );
    expect(scaleLabelFormatsProblem([{ ...DEFAULT_SCALE_LABEL_FORMAT, itemCodeDigits: 6, valueCheckDigit: true }])).toBe(
      "scan.scaleLabel.tooFewDigits",
    );
    expect([pluMatches("00012", "12"), pluMatches("000", "0"), pluMatches("0012", "120")]).toEqual([true, false, false]);
    expect(englishText("scan.scaleLabel.liraShop", { option: { key: "scan.scaleLabel.weightOption" } })).toBe(
      'This shop prices in lira, and a scale label prints its price in dollars, so price labels are not read. Set the scales to print the weight, and choose "The weight" in Settings > Scale labels.',
    );
  });
});

describe("serial numbers", () => {
  const items = [
    { variantId: "a", productName: "Phone", quantity: 1, serialTracked: true },
    { variantId: "b", productName: "Cable", quantity: 3 },
    { variantId: "a", productName: "Phone", quantity: 1, packConfigId: "p2", packUnitsPerPack: 2, serialTracked: true },
    { variantId: "c", productName: "Wire", quantity: 1.5, serialTracked: true },
  ];

  it("counts units per variant, packs included", () => {
    expect(serialLinesOf(items)).toEqual([
      { variantId: "a", productName: "Phone", units: 3 },
      { variantId: "c", productName: "Wire", units: 1.5 },
    ]);
  });

  it("finds what is missing, repeated or fractional, and sends the first units' serials", () => {
    const lines = serialLinesOf(items);
    expect(checkSerials(lines, { a: ["x1", " X1 ", "x2"] })).toEqual({ a: "repeated", c: "fractional" });
    expect(checkSerials(lines, { a: ["x1", "", "x3", "x4"] })).toEqual({ a: "missing", c: "fractional" });
    expect(checkSerials(lines.slice(0, 1), { a: ["x1", "x2", "x3 ", "x4"] })).toEqual({ a: null });
    expect(serialsForRequest(lines.slice(0, 1), { a: [" ab  12 ", "", "c", "d"] })).toEqual([{ variantId: "a", serials: ["AB 12", "C"] }]);
  });
});
