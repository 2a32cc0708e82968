// A Bluetooth LE receipt printer through the browser bridge, against the
// BlueZ stand-in on a private bus: the page scans for it, connects, hears
// the alerts, and prints a receipt whose bytes, as the printer took them,
// decode to the same paper as the same receipt printed over the network.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import net from 'node:net';
import { join } from 'node:path';
import { invoke, launchBrowser, makeHome, openPage, removeHome, startTill, waitFor, withDeadline } from './harness.mjs';
import { startBluez, startVirtualPrinter } from './bluez.mjs';

const printService = '0000ff00-0000-1000-8000-00805f9b34fb';
const printerId = '00:11:22:AA:BB:01';

const receipt = {
  transactionNumber: '1042',
  date: '2026-12-15 10:30',
  cashierName: 'رنا',
  items: [
    { name: 'فلافل Falafel wrap', quantity: 2, price: '5.00', total: '10.00', modifiers: ['بدون بصل'] },
    { name: 'Mint tea', quantity: 1, price: '2.50', total: '2.50' },
  ],
  subtotal: '12.50',
  total: '12.50',
  barcode: '1042',
  payments: [{ method: 'Cash', amount: '20.00', tendered: '20.00', change: '7.50' }],
  footerLines: ['شكرا لزيارتكم', 'Thank you!'],
};
const template = { paperWidth: '80mm', businessName: 'مقهى الأرز Cedar Cafe', showBarcode: true };

function jobFile(folder, number, extension) {
  return join(folder, `job-${String(number).padStart(4, '0')}.${extension}`);
}

// The job's summary without its number.
function summary(folder, number) {
  const { job: _, ...rest } = JSON.parse(readFileSync(jobFile(folder, number, 'json'), 'utf8'));
  return rest;
}

function sendJob(port, bytes) {
  return withDeadline(
    new Promise((resolve, reject) => {
      const socket = net.connect(port, '127.0.0.1', () => socket.end(bytes));
      socket.on('data', () => {}); // the printer's status answers
      socket.on('close', resolve);
      socket.on('error', reject);
    }),
    10000,
    'the job to reach the virtual printer',
  );
}

describe('a Bluetooth LE printer through the browser bridge', { timeout: 180000 }, () => {
  let home;
  let bluez;
  let printer;
  let till;
  let browser;
  let page;

  before(async () => {
    home = makeHome();
    bluez = await startBluez(home.root, [
      { address: printerId, name: 'SPP-R310', uuids: [printService], rssi: -58 },
      { address: '00:11:22:AA:BB:02', name: 'MyPhone', uuids: [], rssi: -40 },
    ]);
    printer = await startVirtualPrinter(join(home.root, 'paper'));
    till = await startTill(home, { env: { DBUS_SYSTEM_BUS_ADDRESS: bluez.address } });
    browser = await launchBrowser();
    page = await openPage(browser, till.info.url);
    await page.evaluate(() => {
      window.__alerts = [];
      return window.__TIVRA__.listen('printer-alert', (event) => window.__alerts.push(event.payload.alertType));
    });
  });

  after(async () => {
    await browser?.close();
    await till?.stop().catch(() => {});
    await printer?.stop();
    await bluez?.stop();
    if (home) removeHome(home);
  });

  test('the scan finds the printer and passes over the phone', async () => {
    assert.deepEqual(await invoke(page, 'discover_ble_printers', { scanDurationMs: 200 }), {
      ok: true,
      value: [{ id: printerId, name: 'SPP-R310', rssi: -58, serviceUuids: [printService], matchedProfile: 'Bixolon SPP-R310' }],
    });
  });

  test('connecting announces ble_connected and the link is up', async () => {
    assert.deepEqual(await invoke(page, 'connect_ble_printer', { deviceId: printerId, deviceName: 'SPP-R310' }), { ok: true, value: null });
    await page.waitForFunction(() => window.__alerts.includes('ble_connected'), null, { timeout: 5000 });
    assert.deepEqual(await invoke(page, 'get_ble_connection_status', {}), { ok: true, value: true });
  });

  test('a receipt prints over the link and its bytes decode to the paper of the network printer', async () => {
    const onBle = { connectionType: 'bluetoothLe', address: printerId, paperWidth: '80mm' };
    const onNetwork = { connectionType: 'network', address: `127.0.0.1:${printer.port}`, paperWidth: '80mm' };
    assert.deepEqual(await invoke(page, 'print_receipt', { receipt, template, printer: onBle, locale: 'en' }), { ok: true, value: null });
    assert.deepEqual(await invoke(page, 'print_receipt', { receipt, template, printer: onNetwork, locale: 'en' }), {
      ok: true,
      value: null,
    });
    await waitFor(() => existsSync(jobFile(printer.out, 1, 'json')), 20000, 'the network job');

    const taken = readFileSync(join(bluez.record, `${printerId}.bin`));
    await sendJob(printer.port, taken);
    await waitFor(() => existsSync(jobFile(printer.out, 2, 'json')), 20000, 'the Bluetooth job on paper');
    assert.deepEqual(summary(printer.out, 2), summary(printer.out, 1));
    assert.deepEqual(summary(printer.out, 2).statusRequests, [1, 2, 3, 4]);
    assert.ok(readFileSync(jobFile(printer.out, 2, 'png')).equals(readFileSync(jobFile(printer.out, 1, 'png'))));
  });

  test('disconnecting announces ble_disconnected and the link is down', async () => {
    assert.deepEqual(await invoke(page, 'disconnect_ble_printer', {}), { ok: true, value: null });
    await page.waitForFunction(() => window.__alerts.includes('ble_disconnected'), null, { timeout: 5000 });
    assert.deepEqual(await invoke(page, 'get_ble_connection_status', {}), { ok: true, value: false });
    assert.deepEqual(await page.evaluate(() => window.__alerts), ['ble_connected', 'ble_disconnected']);
  });
});
