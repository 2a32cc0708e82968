import { describe, expect, it } from "vitest";
import { logoProblem, profileProblems, profileUpdate, uploadAddressAllowed, type ProfileForm } from "./profile-form";
import { handleStanding, profileAddress, reduceHandle, type ProfileAddresses } from "./social-handles";

const blank: ProfileForm = {
  name: "Cedar Market",
  vertical: "",
  timezone: "Asia/Beirut",
  locale: "en-LB",
  defaultPhoneCountry: "LB",
  phone: "",
  email: "",
  taxId: "",
  street: "",
  city: "",
  state: "",
  country: "",
  postalCode: "",
  logoUrl: null,
  social: { instagram: "", facebook: "", tiktok: "", x: "", youtube: "", whatsapp: "" },
};

describe("reducing a social field to its handle", () => {
  it.each([
    ["instagram", "https://www.instagram.com/cedar.market/?hl=en", "cedar.market"],
    ["instagram", "instagram.com/@cedar_market", "cedar_market"],
    ["instagram", "@@cedarmarket", "cedarmarket"],
    ["instagram", "cedar.market", "cedar.market"],
    ["instagram", "https://www.instagram.com/p/Cx12ab/", ""],
    ["instagram", "https://instagram.com", ""],
    ["facebook", "https://www.facebook.com/profile.php?id=1000123", ""],
    ["facebook", "m.facebook.com/CedarMarketLB#about", "CedarMarketLB"],
    ["facebook", "https://facebook.com/groups/cedar", ""],
    ["tiktok", "https://www.tiktok.com/@cedar.market?lang=fr", "cedar.market"],
    ["x", "https://x.com/intent/follow?screen_name=cedar", ""],
    ["x", "  twitter.com//cedarmkt  ", "cedarmkt"],
    ["youtube", "https://youtube.com/watch?v=abc", ""],
    ["youtube", "youtube.com/@CedarMarket/videos", "CedarMarket"],
    ["whatsapp", "https://api.whatsapp.com/send?phone=+96171123456&text=hi", "96171123456"],
    ["whatsapp", "https://wa.me/96171123456?text=hello", "96171123456"],
    ["whatsapp", "+961 71 123 456", "96171123456"],
  ] as const)("%s %j → %j", (platform, text, handle) => {
    expect(reduceHandle(platform, text)).toBe(handle);
  });

  it.each([
    ["instagram", "", "empty"],
    ["instagram", "cedar.market", "valid"],
    ["instagram", "a".repeat(50), "valid"],
    ["instagram", "a".repeat(51), "invalidHandle"],
    ["x", "cedar market", "invalidHandle"],
    ["whatsapp", "9613123456", "valid"],
    ["whatsapp", "961312345", "invalidNumber"],
    ["whatsapp", "9".repeat(16), "invalidNumber"],
  ] as const)("%s %j is %s", (platform, handle, standing) => {
    expect(handleStanding(platform, handle)).toBe(standing);
  });

  it("forms the profile address from the configured one, with the handle as its path", () => {
    const addresses: ProfileAddresses = {
      instagram: "https://ig.example/",
      facebook: "https://fb.example/",
      tiktok: "https://tt.example/@",
      x: "https://x.example/",
      youtube: "https://yt.example/",
      whatsapp: "https://wa.example/",
    };
    expect(profileAddress(addresses, "tiktok", "cedar.market")).toBe("https://tt.example/@cedar.market");
    expect(profileAddress(addresses, "whatsapp", "96171123456")).toBe("https://wa.example/96171123456");
  });
});

describe("the business profile's rules on save", () => {
  it.each<[Partial<ProfileForm>, Record<string, string>]>([
    [{}, {}],
    [{ name: "   " }, { name: "required" }],
    [{ phone: "+961 (71) 123-456" }, {}],
    [{ phone: "12345" }, { phone: "phone" }],
    [{ phone: "+961 71 abc 456" }, { phone: "phone" }],
    [{ email: "shop@cedar.lb" }, {}],
    [{ email: "shop@cedar" }, { email: "email" }],
    [{ email: "sh op@cedar.lb" }, { email: "email" }],
    [{ street: "Hamra St", city: "Beirut" }, { street: "addressTogether" }],
    [{ street: "Hamra St", city: "Beirut", country: "Lebanon" }, {}],
    [
      { social: { ...blank.social, instagram: "bad handle", whatsapp: "123" } },
      { "social.instagram": "handle", "social.whatsapp": "whatsappNumber" },
    ],
  ])("%j → %j", (change, problems) => {
    expect(profileProblems({ ...blank, ...change })).toEqual(problems);
  });

  it("sends empty texts as null, the address only when whole, and only the handles given", () => {
    const update = profileUpdate({
      ...blank,
      name: "  Cedar Market ",
      taxId: "  ",
      street: " Hamra St ",
      city: "Beirut",
      country: "Lebanon",
      postalCode: " 1103 ",
      social: { ...blank.social, tiktok: "cedar.market" },
    });
    expect(update).toEqual({
      name: "Cedar Market",
      timezone: "Asia/Beirut",
      locale: "en-LB",
      phone: null,
      email: null,
      taxId: null,
      address: { street: "Hamra St", city: "Beirut", country: "Lebanon", postalCode: "1103" },
      logoUrl: null,
      socialLinks: { tiktok: "cedar.market" },
    });
    expect(profileUpdate({ ...blank, vertical: "bakery", street: "Hamra St" })).toMatchObject({ vertical: "bakery", address: null });
  });
});

describe("a logo and where it is sent", () => {
  it.each([
    [{ type: "image/png", size: 5_242_880 }, null],
    [{ type: "image/webp", size: 10 }, null],
    [{ type: "image/png", size: 5_242_881 }, "size"],
    [{ type: "image/png", size: 6 * 1024 * 1024 }, "size"],
    [{ type: "image/gif", size: 10 }, "type"],
    [{ type: "image/svg+xml", size: 10 }, "type"],
  ])("%j → %s", (file, problem) => {
    expect(logoProblem(file)).toBe(problem);
  });

  it.each([
    ["https://media.tivra.app/uploads/profiles/a.png?sig=1", true],
    ["http://media.tivra.app/uploads/profiles/a.png", false],
    ["https://media.tivra.app.evil.test/a.png", false],
    ["https://user:pw@media.tivra.app/a.png", false],
    ["http://127.0.0.1:3000/__media/profiles/a.png", true],
    ["http://127.0.0.1:4000/__media/profiles/a.png", false],
    ["javascript:alert(1)", false],
    ["not an address", false],
  ])("%s → %s", (address, allowed) => {
    expect(uploadAddressAllowed(address, { mediaBase: "https://media.tivra.app", serverOrigin: "http://127.0.0.1:3000" })).toBe(allowed);
  });
});
