// "This device" in Chromium through the bridge, with what a shop's counter
// has around a till: the virtual network printer (the demo's printer, which
// `run` names to the till), a Bluetooth LE printer on the BlueZ stand-in and
// a queue of a private CUPS scheduler. The owner finds all three, takes the
// virtual printer for receipts, and its test page lands on the paper.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startStand, stopStand, waitFor } from './harness.mjs';
import { demo, pairAndSignIn, reloadInLanguage, settleAfterPinSignIn } from './flows.mjs';
import { startBluez } from './bluez.mjs';
import { startCups } from './cups.mjs';
import { keptJobs, startVirtualPrinter } from './virtual-printer.mjs';

const wait = { timeout: 30000 };
const shots = process.env.DEVICE_SHOTS ?? null;
const blePrinter = { address: '00:11:22:AA:BB:01', name: 'SPP-R310', uuids: ['0000ff00-0000-1000-8000-00805f9b34fb'], rssi: -58 };

describe('the device page finds, assigns and tests printers', { timeout: 300000 }, () => {
  let folder, bluez, cups, printer, paper, stand, page;
  const found = () => page.getByRole('list', { name: 'Printers found' });
  const receiptRow = () => page.locator('li[data-role="receipt"]');

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'tivra-device-page-'));
    paper = join(folder, 'paper');
    mkdirSync(paper);
    printer = await startVirtualPrinter(paper);
    bluez = await startBluez(folder, [blePrinter]);
    cups = await startCups(folder);
    cups.addQueue('Office-laser', `socket://127.0.0.1:${printer.port}`);
    stand = await startStand({
      env: { TIVRA_DEMO_PRINTER: `127.0.0.1:${printer.port}`, DBUS_SYSTEM_BUS_ADDRESS: bluez.address, CUPS_SERVER: cups.socket },
    });
    page = stand.page;
    await page.setViewportSize({ width: 1280, height: 800 });
    await pairAndSignIn(page, demo.owner);
    await settleAfterPinSignIn(page, demo.owner);
    await page.goto(`${stand.till.info.origin}/settings/device`, wait);
    await page.getByRole('heading', { name: 'This device', level: 1 }).waitFor(wait);
  });

  after(async () => {
    await stopStand(stand);
    await cups?.stop();
    await bluez?.stop();
    await printer?.stop();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  test('the search lists the virtual printer, the Bluetooth LE printer and the CUPS queue, in that order', async () => {
    // The demo's printer holds the receipts until a person chooses: let it go first.
    await receiptRow().getByRole('button', { name: 'Remove the Receipt printer' }).click(wait);
    await receiptRow().getByText('No printer').waitFor(wait);
    await page.getByRole('button', { name: 'Search for printers' }).click();
    await found().waitFor(wait);
    const names = await found().locator('.device-row-title').allTextContents();
    const at = (name) => names.indexOf(name);
    assert.ok(at(`Network Printer (127.0.0.1:${printer.port})`) >= 0, `the virtual printer in ${names}`);
    assert.ok(at('SPP-R310') > at(`Network Printer (127.0.0.1:${printer.port})`), `the BLE printer after it in ${names}`);
    assert.ok(at('Office-laser') > at('SPP-R310'), `the CUPS queue last in ${names}`);
  });

  test('the virtual printer taken for receipts prints a test page that lands on its paper', async () => {
    await found()
      .getByRole('combobox', { name: `Use Network Printer (127.0.0.1:${printer.port}) for` })
      .selectOption('receipt');
    await receiptRow().getByText(`127.0.0.1:${printer.port}`, { exact: true }).waitFor(wait);
    const kept = await page.evaluate(() => JSON.parse(localStorage.getItem('pos_printer')).state.assignments.receipt.connection);
    assert.deepEqual(kept, { type: 'network', address: `127.0.0.1:${printer.port}` });

    const before = keptJobs(paper).length;
    await receiptRow().getByRole('button', { name: 'Test Print: Receipt' }).click();
    await page.getByText('The printer answered and the test page was sent').waitFor(wait);
    await waitFor(() => keptJobs(paper).length === before + 1, 20000, 'the test page on the virtual printer');
    const job = keptJobs(paper).at(-1);
    // The receipt template's paper (80 mm, 576 dots), the page's words, a cut, and the one status question.
    assert.equal(job.paperDots, 576);
    for (const line of ['Tivra POS', 'Test Print', 'If you can read this,', 'your printer is working!'])
      assert.ok(job.textLines.includes(line), `"${line}" on the paper: ${JSON.stringify(job.textLines)}`);
    assert.ok(
      job.textLines.some((line) => /^Connection:\s+Network$/.test(line)),
      JSON.stringify(job.textLines),
    );
    assert.equal(job.cuts, 1);
    assert.deepEqual(job.problems, []);
    assert.ok(existsSync(join(paper, `job-${String(job.job).padStart(4, '0')}.png`)), 'the paper kept as a picture');
  });

  test('the page in English, French and Arabic', { skip: !shots }, async () => {
    mkdirSync(shots, { recursive: true });
    for (const language of ['en', 'fr', 'ar']) {
      await reloadInLanguage(page, language);
      await page.locator('.settings-page').waitFor(wait);
      await page.locator('.device-discovery button.is-primary').click();
      await page.locator('.device-discovery .device-rows').waitFor(wait);
      // The page scrolls inside the frame: one picture per part of it.
      for (const [part, selector] of [
        ['printers', '.settings-page'],
        ['found', '.device-discovery .device-rows'],
        ['till', '.settings-page > :last-child'],
      ]) {
        await page.locator(selector).first().scrollIntoViewIfNeeded();
        await page.screenshot({ path: join(shots, `${language}-device-${part}.png`) });
      }
    }
  });
});
