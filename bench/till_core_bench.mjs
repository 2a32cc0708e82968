#!/usr/bin/env node
// Speed of the till's money rules, which run on every keystroke of the sale
// and payment screens: the totals of a 200-line cart (dollar and lira
// priced) and one settlement preview. Prints the median and 99th percentile
// of each; the target for both is well under a millisecond.
//
//   node bench/till_core_bench.mjs [--runs=N]
//
// The rules are TypeScript; the front end's own Vite loads them, so run
// `npm ci` in web/ first (scripts/setup.sh does).
import { fileURLToPath, pathToFileURL } from "node:url";
import { dirname, join } from "node:path";
import { createRequire } from "node:module";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const web = join(root, "web");
const require = createRequire(join(web, "package.json"));
const { runnerImport } = await import(pathToFileURL(require.resolve("vite")).href);
const { module: core } = await runnerImport(join(web, "src/domain/till-core/index.ts"), {
  root: web,
  configFile: false,
  logLevel: "error",
});

const runs = Number(process.argv.find((a) => a.startsWith("--runs="))?.slice(7) ?? 5000);
const rate = 89500;

// A cart of 200 lines, a quarter of them weighed, some discounted.
const usdLines = Array.from({ length: 200 }, (_, i) => ({
  unitPriceUsd: 0.25 + (i % 37) * 1.13,
  quantity: i % 4 === 0 ? 0.25 + (i % 9) * 0.137 : 1 + (i % 5),
  discountAmount: i % 7 === 0 ? 0.5 : 0,
}));
const liraLines = usdLines.map((line, i) => ({
  unitPriceLbp: Math.round(line.unitPriceUsd * rate),
  quantity: line.quantity,
  discountAmountLbp: i % 7 === 0 ? 45000 : 0,
}));
const fees = { deliveryFeeUsd: 2, deliveryFreeOverUsd: 5000, deliveryFeeLbp: 179000, deliveryFreeOverLbp: 447500000 };

function measure(name, work) {
  for (let i = 0; i < 200; i++) work(); // warm up the JIT
  const times = [];
  for (let i = 0; i < runs; i++) {
    const start = process.hrtime.bigint();
    work();
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  times.sort((a, b) => a - b);
  const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
  console.log(`${name.padEnd(44)} median ${at(0.5).toFixed(4)} ms   p99 ${at(0.99).toFixed(4)} ms   (${runs} runs)`);
}

measure("cart totals, 200 lines, dollar-priced", () => core.cartTotals(usdLines, fees, "USD", rate));
measure("cart totals, 200 lines, lira-priced", () => core.cartTotals(liraLines, fees, "LBP", rate));
measure("settlement preview, dollars with lira change", () =>
  core.previewTender({ dueUsd: 12.34, rate, payCurrency: "USD", tendered: "20", changeCurrency: "LBP", config: core.DEFAULT_CASH_ROUNDING }),
);
measure("settlement preview, lira sale in lira cash", () =>
  core.previewTender({ dueLbp: 2502500, rate, payCurrency: "LBP", tendered: "3,000,000", changeCurrency: "USD", config: core.DEFAULT_CASH_ROUNDING }),
);
const legs = [
  { method: "cash", currency: "LBP", amountNative: "500000" },
  { method: "card", currency: "USD", amountNative: "10" },
  { method: "cash", currency: "USD", amountNative: "20" },
];
measure("lira settlement, three legs", () => core.settleLiraPayment("2502500", "89500.0000", legs, core.DEFAULT_CASH_ROUNDING, "LBP"));
