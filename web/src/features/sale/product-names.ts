// A product's or category's name in the interface language, falling back to
// the name the business typed first.
interface Named {
  name: string;
  nameAr?: string | null;
  nameFr?: string | null;
}

export function nameIn(language: string, item: Named): string {
  const translated = language.startsWith("ar") ? item.nameAr : language.startsWith("fr") ? item.nameFr : null;
  return translated?.trim() ? translated : item.name;
}
