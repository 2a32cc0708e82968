// The receipt printer on the top bar, in Chromium through the bridge, with
// the demo's network printer (the virtual printer) holding the receipt role
// as `run` sets it up: its state shows by itself after sign-in, the panel
// tells paper, cover and drawer, "Test Print" puts a page on the paper, and
// a printer that went away turns the bar red and comes back on "Reconnect".
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startStand, stopStand, waitFor } from './harness.mjs';
import { signInWithOpenShift } from './flows.mjs';
import { keptJobs, startVirtualPrinter } from './virtual-printer.mjs';

const wait = { timeout: 20000 };

describe("the top bar's receipt printer", { timeout: 300000 }, () => {
  let stand, page, printer, out;
  const indicator = () => page.locator('header.top-bar').getByRole('button', { name: /^Printer Status: / });

  before(async () => {
    out = mkdtempSync(join(tmpdir(), 'tivra-topbar-printer-'));
    printer = await startVirtualPrinter(out);
    stand = await startStand({ env: { TIVRA_DEMO_PRINTER: `127.0.0.1:${printer.port}` } });
    page = stand.page;
    await signInWithOpenShift(stand);
  });

  after(async () => {
    await stopStand(stand);
    await printer?.stop();
    if (out) rmSync(out, { recursive: true, force: true });
  });

  test('shows the printer ready without being asked, and the test print reaches the paper', async () => {
    await page.locator('header.top-bar').getByRole('button', { name: 'Printer Status: Ready' }).click(wait);
    const panel = page.getByRole('dialog', { name: 'Printer Status' });
    for (const line of ['Paper: Paper OK', 'Cover: Closed', 'Drawer: Closed']) await panel.getByText(line, { exact: true }).waitFor(wait);
    await panel.getByText(/^Last checked: /).waitFor(wait);
    const jobsBefore = keptJobs(out).length;
    await panel.getByRole('button', { name: 'Test Print' }).click();
    await page.getByText('The printer answered and the test page was sent').waitFor(wait);
    await waitFor(() => keptJobs(out).length === jobsBefore + 1, 15000, 'the test page on the virtual printer');
  });

  test('a printer that went away turns the bar red; after Reconnect the bar follows it back', async () => {
    const port = printer.port;
    await printer.stop();
    await waitFor(async () => (await indicator().getAttribute('class'))?.includes('is-danger'), 20000, 'the bar to turn red');
    assert.notEqual((await indicator().textContent()).trim(), '', 'an error shows its summary beside the icon');
    await indicator().click();
    const panel = page.getByRole('dialog', { name: 'Printer Status' });
    await panel.getByRole('button', { name: 'Reconnect' }).click(wait);
    await panel.waitFor({ state: 'detached', ...wait });
    printer = await startVirtualPrinter(out, { port });
    await page.locator('header.top-bar').getByRole('button', { name: 'Printer Status: Ready' }).waitFor(wait);
  });
});
