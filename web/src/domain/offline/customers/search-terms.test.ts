import { describe, expect, it } from "vitest";
import { customerSearchTerms, fullTextQuery, phoneDigits, termsUseFullText } from "./search-terms";

describe("customer search terms", () => {
  it.each([
    ["01 234", "01 234", ["01234", "1234"], true],
    ["Ab", "ab", [], false],
    ["+961 3 123456", "+961 3 123456", ["9613123456"], true],
    ["(03) 12-34.56/7", "(03) 12-34.56/7", ["031234567", "31234567"], true],
    // Leading zeros dropped would leave fewer than three digits.
    ["007", "007", ["007"], true],
    ["  Nour KHALIL ", "nour khalil", [], true],
    ["71b", "71b", [], true],
    ["12", "12", ["12"], false],
    ["+", "+", [], false],
    ["", "", [], false],
  ])("%j searches the name %j and the digits %j", (query, name, digits, fullText) => {
    const terms = customerSearchTerms(query);
    expect(terms).toEqual({ name, digits });
    expect(termsUseFullText(terms)).toBe(fullText);
  });

  it("quotes in a name stay inside one phrase of the full-text query", () => {
    expect(fullTextQuery(customerSearchTerms('Say "OR" x'))).toBe('search_text : "say ""or"" x"');
    expect(fullTextQuery(customerSearchTerms("01 234"))).toBe('search_text : "01 234" OR phone_digits : "01234" OR phone_digits : "1234"');
  });

  it.each([
    ["+96171234567", "96171234567"],
    ["03 123 456", "9613123456"],
    ["0096171234567", "96171234567"],
    ["+33 6 12 34 56 78", "33612345678"],
    // Not a number the phone rules know: its own digits.
    ["ext. 1234", "1234"],
    ["call me", null],
    ["", null],
    [null, null],
  ])("the phone %j is searched by %j", (phone, digits) => {
    expect(phoneDigits(phone)).toBe(digits);
  });
});
