// How the settings area and the command palette compare what a person types
// with the names they search: without accents, Arabic short vowels or the
// tatweel, with a final taa marbuta read as haa and alif maqsura as yaa (so
// either spelling finds the other), blanks collapsed, in lower case.
export function normaliseSearchText(text: string): string {
  return text
    .normalize("NFD")
    .replace(/[\u0300-\u036f\u064b-\u0655\u0670\u0640]/g, "")
    .replace(/\u0629/g, "\u0647")
    .replace(/\u0649/g, "\u064a")
    .replace(/\s+/g, " ")
    .trim()
    .toLowerCase();
}
