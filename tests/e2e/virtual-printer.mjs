// The virtual printer on a loopback port, and the page's own print flow
// loaded from its sources: what the tests that put receipts on paper share.
import { spawn } from 'node:child_process';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { freePort, waitFor } from './harness.mjs';

const root = fileURLToPath(new URL('../..', import.meta.url));
const webDir = join(root, 'web');
const printerBin = process.env.TIVRA_VIRTUAL_PRINTER || join(root, 'build/tools/virtual-printer/tivra-virtual-printer');

export async function startVirtualPrinter(out) {
  const port = await freePort();
  const child = spawn(printerBin, ['--port', String(port), '--out', out], { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  child.stderr.on('data', (chunk) => (output += chunk));
  await waitFor(() => output.includes(String(port)), 10000, 'the virtual printer to listen');
  return { port, stop: () => child.kill('SIGTERM') };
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
  const jobs = await vite.ssrLoadModule('/src/printing/print-jobs.ts');
  const language = await vite.ssrLoadModule('/src/printing/receipt-language.ts');
  return { vite, jobs, language };
}
