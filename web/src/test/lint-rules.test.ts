// The page's layers hold because the lint holds them: this lints small
// snippets with the real configuration, as if they were files of the page,
// and expects each crossing and the deliberate cycle in lint-fixtures/ to be
// reported, and an import that runs down a layer not to be.
import { ESLint } from "eslint";
import { resolve } from "node:path";
import tseslint from "typescript-eslint";
import { describe, expect, it } from "vitest";

const web = resolve(import.meta.dirname, "../..");
// The fixtures are outside the everyday lint; here they are linted on purpose.
// A snippet is no file of the TypeScript project, so the rules that need its
// types are left out: the rules under test read the imports alone.
const eslint = new ESLint({ cwd: web, ignore: false, overrideConfig: tseslint.configs.disableTypeChecked });

async function rulesBroken(filePath: string, code: string): Promise<string[]> {
  const [result] = await eslint.lintText(code, { filePath: `${web}/${filePath}` });
  return (result?.messages ?? []).map((message) => message.ruleId ?? message.message);
}

describe("the lint rules of the page's layers", () => {
  it.each([
    ["a feature importing another", "src/features/shift/fixture.ts", 'export { PaymentDialog } from "../payment/payment-dialog";\n'],
    ["the platform importing a feature", "src/platform/lib/fixture.ts", 'export { SalePage } from "../../features/sale/sale-page";\n'],
    ["the domain importing a screen", "src/domain/till-core/fixture.ts", 'export { SalePage } from "../../features/sale/sale-page";\n'],
    [
      "the domain importing a React part",
      "src/domain/till-core/fixture.ts",
      'export { usePage } from "../../platform/session/page-objects";\n',
    ],
    ["the domain importing the platform", "src/domain/offline/fixture.ts", 'export { bus } from "../../platform/bus/bus";\n'],
    ["the domain importing the assembly", "src/domain/offline/fixture.ts", 'export { createAppRouter } from "../../app/router";\n'],
    ["a feature importing the assembly", "src/features/sale/fixture.ts", 'export { createAppRouter } from "../../app/router";\n'],
    [
      "a test of the domain importing a store of the page",
      "src/domain/offline/fixture.test.ts",
      'export { bus } from "../../platform/bus/bus";\n',
    ],
    [
      "the domain reading the page's dictionaries outside a test",
      "src/domain/offline/fixture.ts",
      'export { i18n } from "../../platform/i18n";\n',
    ],
  ])("reports %s", async (_what, filePath, code) => {
    expect(await rulesBroken(filePath, code)).toContain("import-x/no-restricted-paths");
  });

  it("reports React in the domain", async () => {
    expect(await rulesBroken("src/domain/till-core/fixture.ts", 'export { useState } from "react";\n')).toContain("no-restricted-imports");
  });

  it("lets an import run down a layer", async () => {
    const code =
      'export { toast } from "../../platform/notify/toast-store";\nexport { readScaleLabel } from "../../domain/till-core/scale-labels";\n';
    expect(await rulesBroken("src/features/shift/fixture.ts", code)).toEqual([]);
    const handing = 'export { connectOfflineEngine } from "../../domain/offline/till-ports";\n';
    expect(await rulesBroken("src/platform/offline/fixture.ts", handing)).toEqual([]);
    const dictionary = 'export { i18n } from "../../platform/i18n";\n';
    expect(await rulesBroken("src/domain/till-core/fixture.test.ts", dictionary)).toEqual([]);
  });

  it("reports a cycle between two files", async () => {
    const filePath = "src/test/lint-fixtures/cycle-a.ts";
    const code = 'import { second } from "./cycle-b";\n\nexport const first = (): string => "a" + second.length;\n';
    expect(await rulesBroken(filePath, code)).toContain("import-x/no-cycle");
  });
});
