// Guessing which column holds what from a sheet's first row, by the words
// banks and suppliers put in their headers, in English, Arabic and French.
// A header cell matches a word when it contains it, case and French accents
// aside ("Date de valeur" and "Débit" match "date" and "debit").

/** A header cell as it is compared: lower case, accents of Latin letters and Arabic marks dropped. */
export function headerText(cell: unknown): string {
  return String(cell ?? "")
    .normalize("NFD")
    .replace(/[\u0300-\u036f\u064b-\u065f\u0670]/g, "")
    .replace(/[أإآ]/g, "ا")
    .toLowerCase()
    .trim();
}

/** The first column (not in `taken`) whose header holds one of the words, or null. */
export function firstMatching(header: readonly string[], words: readonly string[], taken: readonly (number | null)[] = []): number | null {
  for (let i = 0; i < header.length; i++) {
    if (taken.includes(i)) continue;
    if (words.some((word) => header[i]!.includes(headerText(word)))) return i;
  }
  return null;
}

export const STATEMENT_WORDS = {
  date: ["date", "تاريخ"],
  amount: ["amount", "montant", "مبلغ", "المبلغ"],
  debit: ["debit", "withdraw", "retrait", "مدين", "سحب", "مسحوبات"],
  credit: ["credit", "deposit", "versement", "دائن", "ايداع", "إيداع"],
  description: ["desc", "narr", "detail", "particular", "libelle", "بيان", "وصف", "تفاصيل", "البيان"],
  reference: ["ref", "مرجع"],
} as const;

export const PRICE_LIST_WORDS = {
  code: ["barcode", "ean", "upc", "gtin", "code", "item", "sku", "باركود", "رمز", "كود", "code-barre", "reference", "ref"],
  sell: ["retail", "sell", "rrp", "msrp", "selling", "consumer", "vente", "public", "مفرق", "بيع", "مبيع"],
  cost: ["cost", "price", "wholesale", "net", "unit", "cout", "prix", "achat", "gros", "كلفة", "تكلفة", "سعر", "جملة"],
  name: ["name", "desc", "product", "article", "nom", "designation", "libelle", "produit", "اسم", "وصف", "منتج", "صنف"],
} as const;
