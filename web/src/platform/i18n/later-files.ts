// The dictionary files of the namespaces beyond the first screen's, listed in
// a script of their own so that the page's start does not carry the list.
import type { DictionaryFiles, Tree } from ".";

export const laterFiles: DictionaryFiles = import.meta.glob<Tree>(
  ["./*/*.json", "!./*/{auth,nav,admin}.json", "!./*/{auth,nav,admin}.*.json"],
  { import: "default" },
);
