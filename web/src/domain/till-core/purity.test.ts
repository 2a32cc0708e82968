// The till's rules stay free of the page: no DOM, no React, no store, no
// script evaluation. Every module they reach, here or in the folders they
// borrow from, is read and checked, so a later import cannot slip one in.
import { describe, expect, it } from "vitest";
import { readFileSync, readdirSync } from "node:fs";
import { dirname, join, normalize, relative } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const src = normalize(join(here, ".."));

const IMPORT = /^\s*(?:import|export)\b[^'"]*?from\s+["']([^"']+)["']|^\s*import\s+["']([^"']+)["']|\bimport\(\s*["']([^"']+)["']\s*\)/gm;
const PAGE_GLOBALS = /\b(window|document|localStorage|sessionStorage|navigator|HTMLElement|KeyboardEvent|eval)\b|\bnew Function\b/;

function withoutComments(code: string): string {
  return code.replace(/\/\*[\s\S]*?\*\//g, "").replace(/(^|[^:])\/\/.*$/gm, "$1");
}

function resolve(from: string, specifier: string): string {
  const base = normalize(join(dirname(from), specifier));
  if (base.endsWith(".json")) return base;
  // The rules shared with the server stand-in name their imports as node does, "./decimal.js" for "./decimal.ts".
  const candidates = base.endsWith(".js") ? [`${base.slice(0, -3)}.ts`] : [`${base}.ts`, join(base, "index.ts")];
  for (const candidate of candidates) {
    try {
      readFileSync(candidate);
      return candidate;
    } catch {
      // next candidate
    }
  }
  throw new Error(`${relative(src, from)} imports ${specifier}, which cannot be found`);
}

function problems(): string[] {
  const found: string[] = [];
  const seen = new Set<string>();
  const queue = readdirSync(here)
    .filter((name) => name.endsWith(".ts") && !name.endsWith(".test.ts"))
    .map((name) => join(here, name));
  while (queue.length > 0) {
    const file = queue.pop()!;
    if (seen.has(file) || file.endsWith(".json")) continue;
    seen.add(file);
    const code = withoutComments(readFileSync(file, "utf8"));
    const name = relative(src, file);
    if (PAGE_GLOBALS.test(code)) found.push(`${name} uses ${PAGE_GLOBALS.exec(code)![0]}`);
    for (const match of code.matchAll(IMPORT)) {
      const specifier = match[1] ?? match[2] ?? match[3]!;
      if (!specifier.startsWith(".")) found.push(`${name} imports the package ${specifier}`);
      else queue.push(resolve(file, specifier));
    }
  }
  return found;
}

describe("the till's rules", () => {
  it("import no package, DOM, React or store, and evaluate no script", () => {
    expect(problems()).toEqual([]);
  });
});
