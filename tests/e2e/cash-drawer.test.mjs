// The till's cash screen through the browser bridge, with the demo printer
// on the virtual printer: a drop and a payout recorded, each opening the
// drawer, and both in the shift's report; amounts the screen refuses; a lira
// drop while the stand-in is down kept on the till and said so, then sent
// once when it returns and listed in lira; End Shift opens the close. With
// CASH_SHOTS naming a folder, the screen and the drop and payout dialogs are
// photographed in English, French and Arabic at 1280x800.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startStand, stopStand, waitFor } from './harness.mjs';
import { offlineSql, pairAndSignIn, reloadInLanguage, settleAfterPinSignIn, standCaller, takeServerDown } from './flows.mjs';
import { keptJobs, startVirtualPrinter } from './virtual-printer.mjs';

const wait = { timeout: 20000 };
const shots = process.env.CASH_SHOTS ?? null;
// A manager: he may pay out and close the shift, and opens the shift himself.
const manager = { id: 'usr_manager', name: 'Karim Nassar', pin: '582914' };

describe('the cash screen', { timeout: 300000 }, () => {
  let stand, page, caller, out, printer, shiftId;
  const dialog = (name) => page.getByRole('dialog', { name });
  const logRow = (type) => page.locator(`.cash-log-table tbody tr[data-type="${type}"]`);
  const kicks = () => keptJobs(out).reduce((sum, job) => sum + (job.drawerKicks ?? 0), 0);

  async function record(card, title, fields, recordButton) {
    await page.getByRole('button', { name: card }).click(wait);
    const open = dialog(title);
    await open.waitFor(wait);
    for (const [label, value] of fields) await open.getByLabel(label).fill(value);
    await open.getByRole('button', { name: recordButton }).click();
    return open;
  }

  before(async () => {
    out = mkdtempSync(join(tmpdir(), 'tivra-cash-drawer-'));
    printer = await startVirtualPrinter(out);
    stand = await startStand({ env: { TIVRA_DEMO_PRINTER: `127.0.0.1:${printer.port}` } });
    page = stand.page;
    await page.setViewportSize({ width: 1280, height: 800 });
    caller = await standCaller(stand.server, manager);
    shiftId = (await caller.mutate('pos.shifts.open', { registerId: 'reg_front', cashierId: manager.id, openingCash: 100 })).id;
    await pairAndSignIn(page, manager);
    await settleAfterPinSignIn(page, manager);
    await page.getByRole('link', { name: 'Cash' }).first().click(wait);
    await page.getByRole('heading', { name: 'Drawer Event Log' }).waitFor(wait);
  });

  after(async () => {
    await stopStand(stand);
    await printer?.stop();
    if (out && !process.env.TIVRA_KEEP_JOBS) rmSync(out, { recursive: true, force: true });
  });

  test('a drop and a payout are recorded, open the drawer, show in the log and in the shift report', async () => {
    const drop = await record(
      'Record Drop',
      'Cash Drop',
      [
        ['Amount (USD)', '20'],
        ['Notes (optional)', 'to the safe'],
      ],
      'Record Drop',
    );
    await drop.getByText('Cash drop recorded successfully.').waitFor(wait);
    await drop.waitFor({ state: 'detached', ...wait });
    const payout = await record(
      'Record Payout',
      'Cash Payout',
      [
        ['Amount (USD)', '7.50'],
        ['Reason (required)', 'ice'],
      ],
      'Process Payout',
    );
    await payout.getByText('Payout recorded successfully.').waitFor(wait);
    await payout.waitFor({ state: 'detached', ...wait });
    await logRow('drop').getByText('to the safe').waitFor(wait);
    await logRow('payout').getByText('ice').waitFor(wait);
    await waitFor(() => kicks() === 2, 15000, 'a drawer pulse for each movement');

    const summary = await caller.query('pos.reports.shiftSummary', { shiftId });
    assert.deepEqual([summary.cashDropsUsd, summary.cashPayoutsUsd, summary.expectedCash], ['20.00', '7.50', '72.50']);
    const report = await caller.query('pos.reports.shiftClose', { shiftId });
    assert.deepEqual(
      report.cashMovements.map((m) => [m.type, m.amountUsd, m.notes]),
      [
        ['drop', '20.00', 'to the safe'],
        ['payout', '7.50', 'ice'],
      ],
    );
  });

  test('amounts the screen cannot take are refused and nothing is sent', async () => {
    const before = (await caller.query('pos.shifts.drawerEvents', { shiftId })).length;
    await page.getByRole('button', { name: 'Record Drop' }).click(wait);
    const drop = dialog('Cash Drop');
    const amount = drop.getByLabel('Amount (USD)');
    const press = drop.getByRole('button', { name: 'Record Drop' });
    for (const typed of ['1e3', '12.345', 'Infinity']) {
      await amount.fill(typed);
      await press.click();
      await drop.getByRole('alert').getByText('Please enter a valid amount greater than 0.').waitFor(wait);
    }
    for (const typed of ['-0', '0', '-5']) {
      await amount.fill(typed);
      assert.equal(await press.isDisabled(), true, `${typed} keeps the button disabled`);
    }
    await drop.getByRole('button', { name: 'Cancel' }).click();
    await drop.waitFor({ state: 'detached', ...wait });
    assert.equal((await caller.query('pos.shifts.drawerEvents', { shiftId })).length, before);
  });

  test('a lira drop made while the stand-in is down is kept on the till, and sent once when it returns', async () => {
    await takeServerDown(page, stand.server);
    await page.getByRole('button', { name: 'Record Drop' }).click(wait);
    const drop = dialog('Cash Drop');
    await drop.getByRole('radio', { name: 'LBP' }).click();
    await drop.getByLabel('Amount (LBP)').fill('50000');
    await drop.getByRole('button', { name: 'Record Drop' }).click();
    await drop.getByText('Kept on this till: it is sent when the connection returns.').waitFor(wait);
    await drop.waitFor({ state: 'detached', ...wait });
    await page.getByText(/^The drawer log needs the connection\./).waitFor(wait);
    const queued = await offlineSql(page, 'select', "SELECT client_request_id AS id, payload FROM outbox WHERE kind = 'drawer_event'");
    assert.equal(queued.length, 1);
    const kept = JSON.parse(queued[0].payload);
    assert.deepEqual([kept.type, kept.amount, kept.currency, kept.amountNative], ['drop', '0.00', 'LBP', '50000.00']);
    await waitFor(() => kicks() === 3, 15000, 'the drawer opened for the kept drop too');

    await stand.server.control('POST', 'down', { mode: null });
    await waitFor(
      async () => (await offlineSql(page, 'select', "SELECT count(*) AS n FROM outbox WHERE kind = 'drawer_event'"))[0].n === 0,
      60000,
      'the outbox to send the drop',
    );
    const { drawerEvents } = await stand.server.control('GET', 'replayed');
    assert.deepEqual(drawerEvents.filter((e) => e.clientRequestId === queued[0].id).length, 1, 'the stand-in booked the drop once');
    const log = await caller.query('pos.shifts.drawerEvents', { shiftId });
    assert.deepEqual(
      log.filter((e) => e.currency === 'LBP').map((e) => [e.type, e.amount, e.amountNative]),
      [['drop', '0.00', '50000']],
    );
    await page.reload(wait);
    await logRow('drop')
      .filter({ hasText: /50,000/ })
      .waitFor(wait);
  });

  test('End Shift leads into closing the shift', async () => {
    await page.locator('.cash-card[data-card="endShift"]').getByRole('button', { name: 'End Shift' }).click(wait);
    const close = dialog('Count Your Drawer');
    await close.waitFor(wait);
    await close.getByRole('button', { name: 'Cancel' }).click();
    await close.waitFor({ state: 'detached', ...wait });
  });

  test('the screen and the drop dialog in English, French and Arabic', { skip: !shots }, async () => {
    mkdirSync(shots, { recursive: true });
    for (const [language, card, title] of [
      ['en', 'Record Drop', 'Cash Drop'],
      ['fr', 'Enregistrer le dépôt', 'Dépôt au coffre'],
      ['ar', 'تسجيل الإيداع', 'إيداع نقدي'],
    ]) {
      await reloadInLanguage(page, language);
      await page.locator('.cash-log-table').waitFor(wait);
      await page.screenshot({ path: join(shots, `cash-${language}.png`) });
      await page.getByRole('button', { name: card }).click(wait);
      const drop = dialog(title);
      await drop.waitFor(wait);
      await drop.getByRole('radio', { name: 'LBP' }).click();
      await drop.locator('input[name="amount"]').fill('1e3');
      await drop.locator('.cash-dialog-actions .cash-button:not(.is-quiet)').click();
      await drop.getByRole('alert').waitFor(wait);
      await page.screenshot({ path: join(shots, `cash-drop-${language}.png`) });
      await page.keyboard.press('Escape');
      await drop.waitFor({ state: 'detached', ...wait });
      await page.locator('.cash-card[data-card="payout"] button').click(wait);
      await page.locator('.cash-dialog[data-movement="payout"]').waitFor(wait);
      await page.screenshot({ path: join(shots, `cash-payout-${language}.png`) });
      await page.keyboard.press('Escape');
      await page.locator('.cash-dialog').waitFor({ state: 'detached', ...wait });
    }
  });
});
