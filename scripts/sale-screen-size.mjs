#!/usr/bin/env node
// What the till loads after sign-in before the sale screen is interactive:
// the entry chunk and what it imports, then the signed-in frame's and the
// sale page's chunks and what those import, and the dictionaries of their
// namespaces in the language whose are largest, measured in bytes and gzip
// bytes from a Vite manifest. Prints each chunk and the totals beside the
// budget; exits 1 when the JavaScript is over it.
//
//   node scripts/sale-screen-size.mjs [web dist folder built with --manifest]
// Without a folder it builds web/ into a temporary one first.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";

const BUDGET_GZIP_JS = 400 * 1024;
// The modules the sale screen is drawn by, and the namespaces it loads.
const SALE_SCREEN = ["index.html", "src/app/session/signed-in-frame.tsx", "src/app/sale-screen.tsx"];
const SALE_SCREEN_NAMESPACES = ["auth", "nav", "admin", "pos"];
const LANGUAGES = ["en", "fr", "ar"];

const web = fileURLToPath(new URL("../web", import.meta.url));
let dist = process.argv.slice(2).find((arg) => !arg.startsWith("--"));
let temporary = null;
if (!dist) {
  temporary = mkdtempSync(join(tmpdir(), "tivra-sale-screen-"));
  dist = temporary;
  execFileSync("npx", ["vite", "build", "--manifest", "--outDir", dist, "--emptyOutDir", "--logLevel", "error"], {
    cwd: web,
    stdio: ["ignore", "ignore", "inherit"],
  });
}

try {
  const manifest = JSON.parse(readFileSync(join(dist, ".vite", "manifest.json"), "utf8"));
  const files = new Set();
  const visit = (key) => {
    const entry = manifest[key];
    if (!entry) throw new Error(`the manifest has no ${key}`);
    if (files.has(entry.file)) return;
    files.add(entry.file);
    for (const css of entry.css ?? []) files.add(css);
    for (const imported of entry.imports ?? []) visit(imported);
  };
  for (const key of SALE_SCREEN) visit(key);
  const dictionaryFiles = (language) =>
    Object.keys(manifest)
      .filter((key) => new RegExp(`^src/platform/i18n/${language}/(${SALE_SCREEN_NAMESPACES.join("|")})(\\.[\\w-]+)?\\.json$`).test(key))
      .map((key) => manifest[key].file);
  const dictionaryBytes = (language) =>
    dictionaryFiles(language).reduce((sum, file) => sum + gzipSync(readFileSync(join(dist, file)), { level: 9 }).length, 0);
  const largest = LANGUAGES.reduce((a, b) => (dictionaryBytes(b) > dictionaryBytes(a) ? b : a));
  if (dictionaryFiles(largest).length === 0) throw new Error("the manifest has no dictionaries of the first screen");
  for (const file of dictionaryFiles(largest)) files.add(file);

  const totals = { js: [0, 0], css: [0, 0] };
  for (const file of [...files].sort()) {
    const bytes = readFileSync(join(dist, file));
    const gzip = gzipSync(bytes, { level: 9 }).length;
    const kind = file.endsWith(".css") ? "css" : "js";
    totals[kind][0] += bytes.length;
    totals[kind][1] += gzip;
    console.log(`${(bytes.length / 1024).toFixed(1).padStart(8)} KB ${(gzip / 1024).toFixed(1).padStart(7)} KB gzip  ${file}`);
  }
  const kb = (n) => (n / 1024).toFixed(1);
  console.log(`sale screen JavaScript: ${kb(totals.js[0])} KB, ${kb(totals.js[1])} KB gzip (budget ${kb(BUDGET_GZIP_JS)} KB gzip)`);
  console.log(`sale screen CSS: ${kb(totals.css[0])} KB, ${kb(totals.css[1])} KB gzip`);
  process.exitCode = totals.js[1] > BUDGET_GZIP_JS ? 1 : 0;
} finally {
  if (temporary) rmSync(temporary, { recursive: true, force: true });
}
