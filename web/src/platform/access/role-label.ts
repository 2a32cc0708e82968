// How a person's role is named on screen. The built-in roles come with the
// product's English names; while a business keeps such a name, the role is
// named in the person's language. A name the business gave is its own.
export type Words = (key: string) => string;

/** The built-in roles by slug, with the English name the server gives them. */
const BUILT_IN_NAMES: Record<string, string> = {
  super_admin: "Super Admin",
  admin: "Admin",
  supervisor: "Supervisor",
  cashier: "Cashier",
  driver: "Delivery Driver",
  purchasing: "Purchasing",
};

const capitalised = (word: string) => word.charAt(0).toUpperCase() + word.slice(1);

/** The role's name for a person: built-in ones translated, a business's own as given, else the slug in words. */
export function roleLabel(role: { role?: string | null; roleName?: string | null }, t: Words): string {
  const slug = (role.role ?? "").trim();
  const name = (role.roleName ?? "").trim();
  const builtIn = BUILT_IN_NAMES[slug];
  if (builtIn !== undefined && (name === "" || name === builtIn)) return t(`roles.builtIn.${slug}`);
  if (name) return name;
  return slug.split("_").filter(Boolean).map(capitalised).join(" ");
}
