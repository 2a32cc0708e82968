// The dictionary files beyond the first screen's (see index.ts), listed in
// a script of their own so that the page's start does not carry the list.
import type { DictionaryFiles, Tree } from ".";

export const laterFiles: DictionaryFiles = import.meta.glob<Tree>(
  ["./*/*.json", "!./*/{auth,nav}.json", "!./*/{auth,nav}.*.json", "!./*/admin.json"],
  { import: "default" },
);
