// Phone numbers of the countries the product serves: finding a number's
// country, joining what a person typed into the international form in which
// numbers are stored ("+", dial code, national number, digits only), checking
// and showing them.

export interface PhoneCountry {
  iso: string;
  dial: string;
  name: string;
  /** The national number, whole. */
  rule: RegExp;
  example: string;
}

export const phoneCountries: readonly PhoneCountry[] = [
  { iso: "LB", dial: "+961", name: "Lebanon", rule: /^(3|70|71|76|78|79|81)\d{6}$/, example: "70123456" },
  { iso: "AE", dial: "+971", name: "United Arab Emirates", rule: /^5[024568]\d{7}$/, example: "501234567" },
  { iso: "SA", dial: "+966", name: "Saudi Arabia", rule: /^5\d{8}$/, example: "512345678" },
  { iso: "QA", dial: "+974", name: "Qatar", rule: /^[3567]\d{7}$/, example: "33123456" },
  { iso: "KW", dial: "+965", name: "Kuwait", rule: /^[569]\d{7}$/, example: "51234567" },
  { iso: "BH", dial: "+973", name: "Bahrain", rule: /^[36]\d{7}$/, example: "36123456" },
  { iso: "OM", dial: "+968", name: "Oman", rule: /^9\d{7}$/, example: "92123456" },
  { iso: "JO", dial: "+962", name: "Jordan", rule: /^7[789]\d{7}$/, example: "791234567" },
  { iso: "EG", dial: "+20", name: "Egypt", rule: /^1[0125]\d{8}$/, example: "1012345678" },
  { iso: "IQ", dial: "+964", name: "Iraq", rule: /^7[3-9]\d{8}$/, example: "7912345678" },
  { iso: "TR", dial: "+90", name: "Türkiye", rule: /^5\d{9}$/, example: "5321234567" },
  { iso: "FR", dial: "+33", name: "France", rule: /^[67]\d{8}$/, example: "612345678" },
  { iso: "GB", dial: "+44", name: "United Kingdom", rule: /^7[1-9]\d{8}$/, example: "7400123456" },
  { iso: "US", dial: "+1", name: "United States", rule: /^[2-9]\d{9}$/, example: "2015550123" },
];

export const DEFAULT_PHONE_COUNTRY = "LB";

const INTERNATIONAL = /^\+[1-9]\d{6,14}$/;

export function countryByIso(iso: string): PhoneCountry | undefined {
  return phoneCountries.find((country) => country.iso === iso);
}

/** The country whose dial code (the longest that fits) begins the number. */
export function splitPhone(text: string): { country: PhoneCountry; national: string } | null {
  const trimmed = text.trim();
  let best: PhoneCountry | undefined;
  for (const country of phoneCountries) {
    if (trimmed.startsWith(country.dial) && (!best || country.dial.length > best.dial.length)) best = country;
  }
  return best ? { country: best, national: trimmed.slice(best.dial.length) } : null;
}

/** The dial code and the typed national number, separators and leading zeros gone. */
export function joinPhone(dial: string, national: string): string {
  return dial + national.replace(/[\s()\-.]/g, "").replace(/^0+/, "");
}

export function isValidPhone(phone: string): boolean {
  const split = splitPhone(phone);
  return split !== null && split.country.rule.test(split.national);
}

export function isInternationalPhone(phone: string): boolean {
  return INTERNATIONAL.test(phone);
}

/** The stored form of a typed number, or null when it is not a valid one. */
export function normalisePhone(text: string, defaultIso: string = DEFAULT_PHONE_COUNTRY): string | null {
  let cleaned = text.replace(/[\s()\-./]/g, "");
  if (cleaned === "") return null;
  if (cleaned.startsWith("00")) cleaned = `+${cleaned.slice(2)}`;
  let joined: string;
  if (cleaned.startsWith("+")) {
    const split = splitPhone(cleaned);
    if (!split) return null;
    joined = joinPhone(split.country.dial, split.national);
  } else {
    const country = countryByIso(defaultIso) ?? countryByIso(DEFAULT_PHONE_COUNTRY)!;
    joined = joinPhone(country.dial, cleaned);
  }
  return isValidPhone(joined) ? joined : null;
}

/** Lebanese numbers are shown nationally; all others as stored. */
export function formatPhoneForDisplay(phone: string): string {
  const split = splitPhone(phone);
  if (!split || split.country.iso !== "LB" || !split.country.rule.test(split.national)) return phone;
  const n = split.national;
  if (n.length === 7) return `0${n[0]} ${n.slice(1, 4)} ${n.slice(4)}`;
  return `${n.slice(0, 2)} ${n.slice(2, 5)} ${n.slice(5)}`;
}
