#!/usr/bin/env node
// Memory of the idle till after printing: starts the till's browser bridge
// with a virtual network printer, opens the page in Chromium, prints 15
// receipts of 100 Latin and Arabic items one after another, waits until the
// printer has every job and the till has been idle for two seconds, and
// reads the till's resident size (VmRSS) at the start and at the end. The
// target for the end is at most 100 MB.
//
//   node bench/print_memory_bench.mjs [--rounds=3] [--prints=15] [--reference=<other tivra>]
//
// With --reference, each round measures that till and ours in turn (one
// fresh till each time) and the medians are printed side by side. Needs the
// build folder's tivra and tivra-virtual-printer and tests/e2e's npm ci.
import { spawn } from 'node:child_process';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const arg = (name, fallback) => process.argv.find((a) => a.startsWith(`--${name}=`))?.slice(name.length + 3) ?? fallback;
const rounds = Number(arg('rounds', 3));
const prints = Number(arg('prints', 15));
const reference = arg('reference', '');
const ours = process.env.TIVRA_BIN || fileURLToPath(new URL('../build/till/tivra', import.meta.url));

function receipt(number) {
  const names = ['فلافل Falafel wrap', 'Chicken shawarma plate', 'شاي بالنعناع', 'Fresh orange juice',
    'حمص بالطحينة', 'Tabbouleh salad'];
  const items = Array.from({ length: 100 }, (_, i) => ({
    name: names[i % 6], quantity: 1 + (i % 3), price: '4.50', total: '9.00',
    ...(i % 4 === 0 ? { modifiers: ['بدون بصل', 'extra sauce'] } : {}),
  }));
  return {
    transactionNumber: String(100000 + number), date: '2026-12-15 10:30', cashierName: 'رنا', registerName: 'Till 2',
    items, subtotal: '900.00', tax: '90.00', total: '990.00', barcode: String(100000 + number),
    payments: [{ method: 'نقدا Cash', amount: '1000.00', tendered: '1000.00', change: '10.00' }],
    footerLines: ['شكرا لزيارتكم', 'Thank you!'],
  };
}

function residentMb(pid) {
  const line = readFileSync(`/proc/${pid}/status`, 'utf8').split('\n').find((l) => l.startsWith('VmRSS:'));
  return Number(line.split(/\s+/)[1]) / 1024;
}

// One fresh till: {start, after} in MB.
async function measureOnce() {
  const { invoke, launchBrowser, makeHome, openPage, removeHome, startTill, waitFor } =
    await import('../tests/e2e/harness.mjs');
  const { startVirtualPrinter } = await import('../tests/e2e/bluez.mjs');
  const home = makeHome();
  const printer = await startVirtualPrinter(join(home.root, 'paper'));
  const till = await startTill(home);
  const browser = await launchBrowser();
  const idle = () => new Promise((resolve) => setTimeout(resolve, 2000));
  try {
    const page = await openPage(browser, till.info.url);
    await idle();
    const start = residentMb(till.process.pid);
    const template = { paperWidth: '80mm', businessName: 'مقهى الأرز Cedar Cafe', showBarcode: true };
    const onNetwork = { connectionType: 'network', address: `127.0.0.1:${printer.port}`, paperWidth: '80mm' };
    for (let i = 0; i < prints; i++) {
      const answer = await invoke(page, 'print_receipt', { receipt: receipt(i), template, printer: onNetwork, locale: 'en' });
      if (!answer.ok) throw new Error(`print ${i + 1}: ${answer.error}`);
    }
    await waitFor(() => readdirSync(printer.out).filter((f) => f.endsWith('.json')).length >= prints, 60000,
      'the printer to have every job');
    await idle();
    return { start, after: residentMb(till.process.pid) };
  } finally {
    await browser.close();
    await till.stop().catch(() => {});
    await printer.stop();
    removeHome(home);
  }
}

function runChild(bin) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [fileURLToPath(import.meta.url), '--once', `--prints=${prints}`],
      { env: { ...process.env, TIVRA_BIN: bin }, stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    child.stdout.on('data', (chunk) => { out += chunk; });
    child.on('exit', (code) => (code === 0 ? resolve(JSON.parse(out)) : reject(new Error(`${bin}: exit ${code}`))));
  });
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

if (process.argv.includes('--once')) {
  process.stdout.write(JSON.stringify(await measureOnce()));
} else {
  const bins = reference ? { reference, ours } : { ours };
  for (const bin of Object.values(bins)) if (!existsSync(bin)) throw new Error(`no till at ${bin}`);
  const figures = Object.fromEntries(Object.keys(bins).map((k) => [k, []]));
  for (let r = 0; r < rounds; r++) {
    for (const [name, bin] of Object.entries(bins)) {
      const f = await runChild(bin);
      figures[name].push(f);
      console.log(`round ${r + 1} ${name.padEnd(9)} start ${f.start.toFixed(1)} MB   after ${prints} prints ${f.after.toFixed(1)} MB`);
    }
  }
  console.log(`\nIdle till after ${prints} prints of 100-item receipts, median of ${rounds} (target: at most 100 MB)`);
  for (const [name, list] of Object.entries(figures))
    console.log(`  ${name.padEnd(9)} start ${median(list.map((f) => f.start)).toFixed(1)} MB   after ${median(list.map((f) => f.after)).toFixed(1)} MB`);
}
