import { describe, expect, it } from "vitest";
import { formatPhoneForDisplay, isInternationalPhone, isValidPhone, normalisePhone, phoneCountries, splitPhone } from "./phone";

describe("phone numbers", () => {
  it.each(phoneCountries.map((c) => [c.iso, c.dial + c.example]))("the example of %s is valid", (_iso, phone) => {
    expect(isValidPhone(phone)).toBe(true);
  });

  it.each([
    ["03 123 456", "LB", "+9613123456", "03 123 456"],
    ["0096170123456", "LB", "+96170123456", "70 123 456"],
    ["(070) 123-456", "LB", "+96170123456", "70 123 456"],
    ["+44 7400 123456", "LB", "+447400123456", "+447400123456"],
    ["050 123 4567", "AE", "+971501234567", "+971501234567"],
    ["70123456", "XX", "+96170123456", "70 123 456"],
    ["12345", "LB", null, null],
    ["+999 1234567", "LB", null, null],
    ["72123456", "LB", null, null],
    ["", "LB", null, null],
  ])("%s with default %s", (typed, country, stored, shown) => {
    const phone = normalisePhone(typed, country);
    expect(phone).toBe(stored);
    if (phone) expect(formatPhoneForDisplay(phone)).toBe(shown);
  });

  it("takes the longest dial code that begins the number", () => {
    expect(splitPhone("+9613123456")?.country.iso).toBe("LB");
    expect(splitPhone("+12015550123")?.country.iso).toBe("US");
    expect(splitPhone("+201012345678")?.country.iso).toBe("EG");
    expect(splitPhone("+8612345678")).toBeNull();
  });

  it.each([
    ["+13125551234", true],
    ["+0123456789", false],
    ["+12345", false],
    ["+1234567890123456", false],
  ])("%s is in international form: %s", (phone, valid) => {
    expect(isInternationalPhone(phone)).toBe(valid);
  });
});
