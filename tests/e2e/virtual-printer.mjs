// The virtual printer on a loopback port, and the page's own print flow
// loaded from its sources: what the tests that put receipts on paper share.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { freePort, invokeWithCode, waitFor } from './harness.mjs';

const root = fileURLToPath(new URL('../..', import.meta.url));
const webDir = join(root, 'web');
const goldenDir = join(root, 'tests/e2e/golden');
const printerBin = process.env.TIVRA_VIRTUAL_PRINTER || join(root, 'build/tools/virtual-printer/tivra-virtual-printer');

// `status` is its answer to the status question ("ok", "paper-out", ...; see its README);
// `port` puts it back where an earlier one listened.
export async function startVirtualPrinter(out, { status = 'ok', port: wanted = 0 } = {}) {
  const port = wanted || (await freePort());
  const args = ['--port', String(port), '--out', out, '--status', status];
  const child = spawn(printerBin, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  child.stderr.on('data', (chunk) => (output += chunk));
  await waitFor(() => output.includes(String(port)), 10000, 'the virtual printer to listen');
  const exited = new Promise((resolve) => child.once('exit', resolve));
  // Resolves once it has ended: after that it writes nothing more into `out`.
  const stop = () => {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
    return exited;
  };
  return { port, stop };
}

/** The summaries of the jobs the virtual printer kept in `out`, in the order they came. */
export function keptJobs(out) {
  return readdirSync(out)
    .filter((name) => /^job-\d+\.json$/.test(name))
    .sort()
    .map((name) => JSON.parse(readFileSync(join(out, name), 'utf8')));
}

// The job's picture, kept in `out`, is the golden picture `name` byte for
// byte; TIVRA_UPDATE_GOLDEN=1 makes it the golden one instead.
export function expectGolden(out, job, name) {
  const picture = join(out, `job-${String(job.job).padStart(4, '0')}.png`);
  const golden = join(goldenDir, `${name}.png`);
  if (process.env.TIVRA_UPDATE_GOLDEN) {
    mkdirSync(goldenDir, { recursive: true });
    copyFileSync(picture, golden);
  }
  assert.ok(existsSync(golden), `no golden ${golden} (run with TIVRA_UPDATE_GOLDEN=1 and look at it)`);
  assert.ok(readFileSync(picture).equals(readFileSync(golden)), `${name} differs from its golden picture (printed: ${picture})`);
}

// The page's sources, loaded the way the page's build reads them.
export async function loadPrintFlow() {
  const { createServer } = await import(pathToFileURL(join(webDir, 'node_modules/vite/dist/node/index.js')).href);
  const vite = await createServer({
    root: webDir,
    configFile: false,
    logLevel: 'error',
    appType: 'custom',
    server: { middlewareMode: true, hmr: false, watch: null },
    optimizeDeps: { noDiscovery: true, include: [] },
  });
  const jobs = await vite.ssrLoadModule('/src/platform/printing/print-jobs.ts');
  const language = await vite.ssrLoadModule('/src/platform/printing/receipt-language.ts');
  return { vite, jobs, language };
}

// The till's printer settings with one receipt printer, a network one at
// `address`, and the drawer kicked after a sale's receipt.
export function receiptPrinterSettings(address) {
  return {
    assignments: {
      receipt: { id: 'receipt', name: 'Receipt', connection: { type: 'network', address }, paperWidth: null, copies: 1, language: null },
    },
    openCashDrawerOnReceipt: true,
    isPrintStation: false,
  };
}

// What the print flow is given to print a receipt on the virtual printer
// through the till's commands of `page`: a till whose receipt printer is the
// virtual one, which kicks the drawer after a receipt, and where any fallback
// to the page's own print or a failure fails the test. `change` replaces
// members.
export function virtualPrinterEnvironment(page, printer, flow, change = {}) {
  return {
    inTill: () => true,
    printers: () => receiptPrinterSettings(`127.0.0.1:${printer.port}`),
    run: async (name, args) => {
      // As the page's print command answers: the failure's words, and its kind when the till named one.
      const answer = await invokeWithCode(page, name, args);
      if (answer.ok) return { success: true };
      return answer.code === undefined
        ? { success: false, error: answer.error }
        : { success: false, error: answer.error, code: answer.code };
    },
    texts: flow.language.receiptTexts,
    lineCurrency: () => ({ offered: true, line: 'primary' }),
    printPage: async () => assert.fail('the page should not have been printed'),
    notifySuccess: () => {},
    notifyFailure: (error) => assert.fail(`the print failed: ${error}`),
    recordDelivery: async () => ({}),
    ...change,
  };
}
