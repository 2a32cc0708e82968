// Configuration of the business profile page: each social platform's public
// profile address, which a handle completes, and the phone countries a
// business may choose as its default.
import type { ProfileAddresses } from "../../../domain/business-profile/social-handles";

export const PROFILE_ADDRESSES: ProfileAddresses = {
  instagram: "https://www.instagram.com/",
  facebook: "https://www.facebook.com/",
  tiktok: "https://www.tiktok.com/@",
  x: "https://x.com/",
  youtube: "https://www.youtube.com/",
  whatsapp: "https://wa.me/",
};

/** Region codes with their dial codes; the names come from the person's language. */
export const PHONE_COUNTRIES: readonly { iso: string; dial: string }[] = [
  { iso: "LB", dial: "+961" },
  { iso: "SY", dial: "+963" },
  { iso: "JO", dial: "+962" },
  { iso: "IQ", dial: "+964" },
  { iso: "EG", dial: "+20" },
  { iso: "SA", dial: "+966" },
  { iso: "AE", dial: "+971" },
  { iso: "KW", dial: "+965" },
  { iso: "QA", dial: "+974" },
  { iso: "CY", dial: "+357" },
  { iso: "TR", dial: "+90" },
  { iso: "FR", dial: "+33" },
  { iso: "DE", dial: "+49" },
  { iso: "GB", dial: "+44" },
  { iso: "US", dial: "+1" },
  { iso: "CA", dial: "+1" },
  { iso: "AU", dial: "+61" },
  { iso: "BR", dial: "+55" },
  { iso: "CI", dial: "+225" },
  { iso: "SN", dial: "+221" },
];

/** The business types, in the order offered, with the modules that suit each. */
export const BUSINESS_TYPES: readonly { vertical: string; modules: readonly string[] }[] = [
  { vertical: "clothing-store", modules: ["pos-core", "basic-inv", "variants", "loyalty"] },
  { vertical: "supermarket", modules: ["pos-core", "basic-inv", "purchasing", "scale-labels", "loyalty"] },
  { vertical: "pharmacy", modules: ["pos-core", "basic-inv", "batches", "purchasing"] },
  { vertical: "restaurant", modules: ["pos-core", "restaurant", "kitchen", "delivery"] },
  { vertical: "bakery", modules: ["pos-core", "basic-inv", "production", "scale-labels"] },
  { vertical: "pizza-fast-food", modules: ["pos-core", "restaurant", "kitchen", "delivery", "delivery-apps"] },
  { vertical: "generic-retail", modules: ["pos-core", "basic-inv"] },
  { vertical: "petroleum-b2b", modules: ["pos-core", "invoicing", "customers-credit"] },
];
