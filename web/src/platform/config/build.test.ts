import { describe, expect, it } from "vitest";
import { mediaUrl, setMediaBaseUrl } from "./build";

describe("mediaUrl", () => {
  it.each([
    ["products/42/photo.webp", "https://media.example/products/42/photo.webp"],
    ["///logos/shop.png", "https://media.example/logos/shop.png"],
    ["https://cdn.other/x.png", "https://cdn.other/x.png"],
    ["http://cdn.other/x.png", "http://cdn.other/x.png"],
    ["", ""],
    ["private/receipts/1.pdf", ""],
    ["/private/x", ""],
    ["private", "https://media.example/private"],
    ["business/7/supplier-invoices/inv.pdf", ""],
    ["business/7/logos/logo.png", "https://media.example/business/7/logos/logo.png"],
  ])("%s", (key, address) => {
    setMediaBaseUrl("https://media.example/");
    expect(mediaUrl(key)).toBe(address);
  });
});
