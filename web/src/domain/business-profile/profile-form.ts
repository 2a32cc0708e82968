// The business profile as its form holds it: the rules checked on save, each
// with its own code, and the update sent once they all pass.
import { handleStanding, SOCIAL_PLATFORMS, type SocialPlatform } from "./social-handles";

export interface ProfileAddress {
  street: string;
  city: string;
  state?: string;
  country: string;
  postalCode?: string;
}

export interface ProfileForm {
  name: string;
  /** "" for none. */
  vertical: string;
  timezone: string;
  locale: string;
  defaultPhoneCountry: string;
  phone: string;
  email: string;
  taxId: string;
  street: string;
  city: string;
  state: string;
  country: string;
  postalCode: string;
  logoUrl: string | null;
  social: Record<SocialPlatform, string>;
}

export type ProfileField = Exclude<keyof ProfileForm, "social"> | `social.${SocialPlatform}`;
export type ProfileProblem = "required" | "phone" | "email" | "addressTogether" | "handle" | "whatsappNumber";

const PHONE = /^\+?[0-9\s\-()]{7,20}$/;

/** A phone number as the business's and a person's forms take it: an optional "+", then 7 to 20 digits, blanks, "-", "(" or ")". */
export function phoneValid(text: string): boolean {
  return PHONE.test(text.trim());
}

const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

/** The fields that fail a rule, each with the rule it fails; empty when the form may be saved. */
export function profileProblems(form: ProfileForm): Partial<Record<ProfileField, ProfileProblem>> {
  const problems: Partial<Record<ProfileField, ProfileProblem>> = {};
  if (form.name.trim() === "") problems.name = "required";
  if (form.phone.trim() !== "" && !phoneValid(form.phone)) problems.phone = "phone";
  if (form.email.trim() !== "" && !EMAIL.test(form.email.trim())) problems.email = "email";
  const parts = [form.street, form.city, form.country].map((part) => part.trim() !== "");
  if (parts.some(Boolean) && !parts.every(Boolean)) problems.street = "addressTogether";
  for (const platform of SOCIAL_PLATFORMS) {
    const standing = handleStanding(platform, form.social[platform]);
    if (standing === "invalidHandle") problems[`social.${platform}`] = "handle";
    if (standing === "invalidNumber") problems[`social.${platform}`] = "whatsappNumber";
  }
  return problems;
}

export interface ProfileUpdate {
  name: string;
  vertical?: string;
  timezone: string;
  locale: string;
  phone: string | null;
  email: string | null;
  taxId: string | null;
  address: ProfileAddress | null;
  logoUrl: string | null;
  socialLinks: Partial<Record<SocialPlatform, string>>;
}

const orNull = (text: string) => (text.trim() === "" ? null : text.trim());

function addressOf(form: ProfileForm): ProfileAddress | null {
  const [street, city, country] = [form.street.trim(), form.city.trim(), form.country.trim()];
  if (!street || !city || !country) return null;
  const address: ProfileAddress = { street, city, country };
  if (form.state.trim()) address.state = form.state.trim();
  if (form.postalCode.trim()) address.postalCode = form.postalCode.trim();
  return address;
}

export function profileUpdate(form: ProfileForm): ProfileUpdate {
  const socialLinks: Partial<Record<SocialPlatform, string>> = {};
  for (const platform of SOCIAL_PLATFORMS) if (form.social[platform] !== "") socialLinks[platform] = form.social[platform];
  const update: ProfileUpdate = {
    name: form.name.trim(),
    timezone: form.timezone.trim(),
    locale: form.locale.trim(),
    phone: orNull(form.phone),
    email: orNull(form.email),
    taxId: orNull(form.taxId),
    address: addressOf(form),
    logoUrl: form.logoUrl,
    socialLinks,
  };
  if (form.vertical !== "") update.vertical = form.vertical;
  return update;
}

/** Whether the form holds anything other than what was loaded. */
export function profileEdited(form: ProfileForm, loaded: ProfileForm): boolean {
  return JSON.stringify(form) !== JSON.stringify(loaded);
}

export const LOGO_TYPES = ["image/jpeg", "image/png", "image/webp"] as const;
export const LOGO_MAX_BYTES = 5 * 1024 * 1024;

export type LogoProblem = "type" | "size";

export function logoProblem(file: { type: string; size: number }): LogoProblem | null {
  if (!(LOGO_TYPES as readonly string[]).includes(file.type)) return "type";
  return file.size > LOGO_MAX_BYTES ? "size" : null;
}

/**
 * Whether a file may be sent to an upload address the server handed out: to
 * the media host over https, or to the server itself. Anything else would
 * carry the shop's file to a place nobody chose.
 */
export function uploadAddressAllowed(address: string, allowed: { mediaBase: string; serverOrigin: string }): boolean {
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return false;
  }
  if (url.username || url.password) return false;
  if (url.origin === new URL(allowed.serverOrigin).origin) return true;
  return url.protocol === "https:" && url.host === new URL(allowed.mediaBase).host;
}
