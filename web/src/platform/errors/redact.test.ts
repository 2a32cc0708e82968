import { describe, expect, it } from "vitest";
import { redactForLog } from "./redact";

const jwt = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjMifQ.c2lnbmF0dXJl_-x";

describe("redactForLog", () => {
  it.each([
    ["a signed token", `token ${jwt} expired`, "token [token] expired"],
    ["a Bearer value", "Authorization: bearer abc.def-123", "Authorization: Bearer [token]"],
    ["a Bearer signed token", `Bearer ${jwt}`, "Bearer [token]"],
    ["an e-mail address", "sent to rana.k+till@shop.example.com today", "sent to [email] today"],
    ["a phone with plus and spaces", "call +961 70 123 456 now", "call [number] now"],
    ["a card number", "card 4111-1111-1111-1111 declined", "card [number] declined"],
    ["Arabic-Indic digits", "هاتف ٠٧٠١٢٣٤٥٦", "هاتف [number]"],
    ["a calendar day", "due 2026-01-15 at noon", "due 2026-01-15 at noon"],
    ["fewer than 7 digits", "order 12 345 ready", "order 12 345 ready"],
    ["a run touching a letter", "ref A1234567", "ref A1234567"],
    ["a decimal amount", "total 1234567.50", "total 1234567.50"],
    ["a UUID", "cart 3f2b8c1e-9d4a-4b7e-8f21-0a1b2c3d4e5f", "cart 3f2b8c1e-9d4a-4b7e-8f21-0a1b2c3d4e5f"],
    ["a long secret", "key sk_live_0123456789abcdefghijABCDEFGHIJ", "key [secret]"],
    ["plain words", "Cannot read properties of undefined", "Cannot read properties of undefined"],
  ])("%s", (_name, text, redacted) => {
    expect(redactForLog(text)).toBe(redacted);
  });

  it("applies every rule to one message", () => {
    const text = `failed for ana@tivra.app with Bearer xyz, ${jwt}, +961 3 123 456 on 2026-03-01, id 3f2b8c1e-9d4a-4b7e-8f21-0a1b2c3d4e5f`;
    expect(redactForLog(text)).toBe(
      "failed for [email] with Bearer [token] [token], [number] on 2026-03-01, id 3f2b8c1e-9d4a-4b7e-8f21-0a1b2c3d4e5f",
    );
  });
});
