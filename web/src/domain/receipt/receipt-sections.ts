// The receipt's sections as the receipt settings define them: the catalogue
// of keys by zone with their defaults and the older switches they follow,
// normalising a stored list, and the adjustment of a template to the till's
// line currency.
import type { LineCurrency } from "../till-core/display";
import type { ReceiptSection, ReceiptTemplate } from "./receipt-record";

type Zone = "header" | "meta" | "items" | "totals" | "payment" | "footer";
type OlderSwitch =
  "showLogo" | "showBusinessAddress" | "showBusinessPhone" | "showBusinessEmail" | "showTaxId" | "showBarcode" | "showTaxBreakdown";

interface SectionDefinition {
  key: string;
  zone: Zone;
  enabled: boolean;
  follows?: OlderSwitch;
}

const ZONES: readonly Zone[] = ["header", "meta", "items", "totals", "payment", "footer"];

const section = (zone: Zone, enabled: boolean, follows?: OlderSwitch) => (key: string) => ({ key, zone, enabled, follows });

export const SECTION_CATALOGUE: readonly SectionDefinition[] = [
  section("header", true, "showLogo")("logo"),
  section("header", true)("businessName"),
  section("header", true, "showBusinessAddress")("address"),
  section("header", false, "showBusinessPhone")("phone"),
  section("header", false, "showBusinessEmail")("email"),
  section("header", true, "showTaxId")("taxId"),
  ...["legalNumber", "orderNumber", "transactionNumber", "dateTime", "register", "customer"].map(section("meta", true)),
  ...["customerEmail", "customerTaxId", "customerAddress"].map(section("meta", false)),
  section("meta", true)("orderType"),
  ...["itemSku", "itemModifiers", "itemNote", "itemSerials", "itemPrimaryAmount"].map(section("items", true)),
  section("items", false)("itemSecondaryAmount"),
  section("totals", true)("subtotal"),
  section("totals", true)("discount"),
  section("totals", true, "showTaxBreakdown")("tax"),
  ...["deliveryFee", "rounding", "total", "foreignTotal", "exchangeRate", "lineCount", "itemCount"].map(section("totals", true)),
  ...["paymentMethod", "tendered", "change"].map(section("payment", true)),
  ...["loyalty", "deliveryAddress", "footerMessage"].map(section("footer", true)),
  section("footer", false, "showBarcode")("barcode"),
  section("footer", true)("poweredBy"),
];

const BY_KEY = new Map(SECTION_CATALOGUE.map((definition) => [definition.key, definition]));
const ALWAYS_ON = new Set(["legalNumber", "total"]);
const PINNED_LAST = "poweredBy";

/** The ordered list of every section, enabled or not, from a template's stored list. */
export function normaliseSections(template: ReceiptTemplate | null | undefined): ReceiptSection[] {
  const stored = Array.isArray(template?.sections) ? template.sections : [];
  const seen = new Set<string>();
  const list: ReceiptSection[] = [];
  for (const entry of stored) {
    if (!entry || typeof entry.key !== "string" || !BY_KEY.has(entry.key) || seen.has(entry.key)) continue;
    seen.add(entry.key);
    list.push({ key: entry.key, enabled: entry.enabled !== false });
  }
  const hadEntries = list.length > 0;
  for (const definition of SECTION_CATALOGUE) {
    if (seen.has(definition.key)) continue;
    const older = definition.follows ? template?.[definition.follows] : undefined;
    const enabled = hadEntries ? definition.enabled : typeof older === "boolean" ? older : definition.enabled;
    list.push({ key: definition.key, enabled });
  }
  const rank = (entry: ReceiptSection) => {
    const zone = ZONES.indexOf(BY_KEY.get(entry.key)!.zone);
    return zone * 2 + (entry.key === PINNED_LAST ? 1 : 0);
  };
  // A stable sort keeps the stored order inside each zone.
  return list
    .map((entry, at) => ({ entry, at }))
    .sort((a, b) => rank(a.entry) - rank(b.entry) || a.at - b.at)
    .map(({ entry }) => (ALWAYS_ON.has(entry.key) ? { key: entry.key, enabled: true } : entry));
}

/** Whether a section prints: on in the list, or not in the list at all. */
export function sectionOn(sections: readonly ReceiptSection[], key: string): boolean {
  return sections.find((entry) => entry.key === key)?.enabled ?? true;
}

export function sectionZone(key: string): Zone | undefined {
  return BY_KEY.get(key)?.zone;
}

/**
 * The template as a till with the line-currency switch prints it: both item
 * amounts stay when both are on, else the one the till's line setting
 * names; the second-currency total is always on. Without the switch the
 * template is used as it is.
 */
export function templateForLineCurrency(
  template: ReceiptTemplate | null,
  lineCurrencyOffered: boolean,
  lineCurrency: LineCurrency,
): ReceiptTemplate | null {
  if (!lineCurrencyOffered) return template;
  const sections = normaliseSections(template);
  const bothOn = sectionOn(sections, "itemPrimaryAmount") && sectionOn(sections, "itemSecondaryAmount");
  const adjusted = sections.map((entry) => {
    if (entry.key === "foreignTotal") return { ...entry, enabled: true };
    if (bothOn) return entry;
    if (entry.key === "itemPrimaryAmount") return { ...entry, enabled: lineCurrency === "primary" };
    if (entry.key === "itemSecondaryAmount") return { ...entry, enabled: lineCurrency === "secondary" };
    return entry;
  });
  return { ...(template ?? {}), sections: adjusted };
}
