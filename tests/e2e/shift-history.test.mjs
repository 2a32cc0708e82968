// Looking back through the browser bridge against the stand-in: the back
// office's shift history with the count checks of the demo's shifts (a
// dollar short is OK, a cent more is Short, a dollar and a half Over) and
// one a manager closes during the test, the durations, the page's tiles
// and one shift's details with its shift report, reprinted on the virtual
// printer as the till's report printer; and a salesperson's own commissions at the till
// with this month's tiles, the records read ten more at a time and the
// payouts. With SHIFT_HISTORY_SHOTS naming a folder, the screens are
// photographed in English, French and Arabic at 1280x800.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startStand, stopStand, waitFor } from './harness.mjs';
import {
  pairAndSignIn,
  reloadInLanguage,
  screenWait,
  settleAfterPinSignIn,
  signInWithOpenShift,
  standCaller,
  waitForPath,
} from './flows.mjs';
import { keptJobs, startVirtualPrinter } from './virtual-printer.mjs';

const wait = screenWait;
const shots = process.env.SHIFT_HISTORY_SHOTS ?? null;
const owner = { id: 'usr_owner', name: 'Maya Haddad', pin: '4826' };
const manager = { id: 'usr_manager', name: 'Karim Nassar', pin: '582914' };

async function shoot(page, name) {
  if (!shots) return;
  mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: join(shots, `${name}.png`) });
}

// The cells of each row of the table, as text.
async function tableRows(page) {
  return page
    .locator('.shift-history-page tbody tr')
    .evaluateAll((rows) =>
      rows.map((row) => [...row.querySelectorAll('td')].map((cell) => cell.innerText.replace(/[\u2068\u2069]/g, '').trim())),
    );
}

describe('the shift history', { timeout: 300000 }, () => {
  let stand, page, printer, out;

  before(async () => {
    out = mkdtempSync(join(tmpdir(), 'tivra-shift-history-'));
    printer = await startVirtualPrinter(out);
    stand = await startStand();
    page = stand.page;
    await page.setViewportSize({ width: 1280, height: 800 });
    // A manager's shift on the front till, counted $2.01 short.
    const karim = await standCaller(stand.server, manager);
    const { id } = await karim.mutate('pos.shifts.open', { registerId: 'reg_front', cashierId: manager.id, openingCash: 80 });
    await karim.mutate('pos.shifts.close', { shiftId: id, closingCash: 77.99 });
    await pairAndSignIn(page, owner);
    await settleAfterPinSignIn(page, owner);
    await page.locator('.frame-person').click();
    await page.getByRole('menuitem', { name: 'Switch to Admin' }).click();
    await waitForPath(page, '/home');
    // The device's printer store as the printer settings write it: the virtual printer takes the reports.
    await page.evaluate((address) => {
      const at = { id: 'vp', name: 'Virtual', connection: { type: 'network', address }, paperWidth: null, copies: 1, language: null };
      const assignments = { receipt: at, report: at };
      localStorage.setItem('pos_printer', JSON.stringify({ state: { assignments, openCashDrawerOnReceipt: false }, version: 0 }));
    }, `127.0.0.1:${printer.port}`);
  });

  after(async () => {
    await stopStand(stand);
    printer?.stop();
    rmSync(out, { recursive: true, force: true });
  });

  const openHistory = async () => {
    await page.goto(new URL('/shift-history', page.url()).href, wait);
    await page.locator('.shift-history-page tbody tr:not([data-placeholder])').nth(5).waitFor(wait);
  };

  test('lists every shift with its count check, its duration and the page tiles', async () => {
    await openHistory();
    const rows = await tableRows(page);
    const byCashierAndCheck = rows.map((cells) => [cells[0], cells[1], cells[5], cells[8], cells[9]]);
    assert.deepEqual(byCashierAndCheck, [
      ['Front Till', 'Karim Nassar', 'Closed', '-$2.01', 'Short'],
      ['Second Till', 'Karim Nassar', 'Open', 'N/A', 'N/A'],
      ['Second Till', 'Karim Nassar', 'Suspended', 'N/A', 'N/A'],
      ['Second Till', 'Lina Saad', 'Closed', '+$1.50', 'Over'],
      ['Front Till', 'Karim Nassar', 'Closed', '-$1.01', 'Short'],
      ['Front Till', 'Lina Saad', 'Closed', '-$1.00', 'OK'],
    ]);
    assert.equal(rows[5][4], '2h 59m', 'a shift of 2 h 59 min 59 s reads 2h 59m');
    assert.equal(rows[1][4], '', 'an open shift has no duration');
    const tiles = await page.locator('.shift-tiles .kit-metric-value').allInnerTexts();
    // |−2.01|, |1.50|, |−1.01| and |−1.00| over four counted shifts: $1.38.
    assert.deepEqual(
      tiles.map((text) => text.replace(/[\u2068\u2069]/g, '').trim()),
      ['6', '1', '$1.38'],
    );
    for (const language of shots ? ['fr', 'ar', 'en'] : []) {
      await reloadInLanguage(page, language);
      await page.locator('.shift-history-page tbody tr:not([data-placeholder])').nth(5).waitFor(wait);
      await shoot(page, `${language}-shift-history`);
    }
  });

  test('the Open Shifts tile narrows to the open shifts and back', async () => {
    await openHistory();
    await page.locator('.shift-tile-button', { hasText: 'Open Shifts' }).click();
    await page.waitForFunction(() => document.querySelectorAll('.shift-history-page tbody tr').length === 1, null, wait);
    assert.equal((await tableRows(page))[0][5], 'Open');
    await page.locator('.shift-tile-button', { hasText: 'Open Shifts' }).click();
    await page.locator('.shift-history-page tbody tr').nth(5).waitFor(wait);
  });

  test("a shift's details: its reconciliation with the check and its drawer events", async () => {
    await openHistory();
    await page.locator('.shift-history-page tbody tr').nth(4).dblclick();
    const dialog = page.getByRole('dialog', { name: 'Shift Details' });
    await dialog.getByText('Drawer Events').waitFor(wait);
    await dialog.locator('.shift-events').getByText('Ice delivery').waitFor(wait);
    const text = (await dialog.innerText()).replace(/[\u2068\u2069]/g, '');
    assert.match(text, /Expected Cash\s+\$420\.00/);
    assert.match(text, /Counted Cash\s+\$418\.99/);
    assert.match(text, /Discrepancy\s+-\$1\.01\s+Short/);
    assert.deepEqual(await dialog.locator('.shift-events .tone-badge').allInnerTexts(), ['Payout', 'Drop', 'Opening']);
    // A past shift's report adds up to the same expected cash.
    const report = dialog.locator('.shift-report > .report-view');
    await report.waitFor(wait);
    const reportText = (await report.innerText()).replace(/[\u2068\u2069]/g, '');
    assert.match(reportText, /Cash drops\s+-\$200\.00/);
    assert.match(reportText, /Expected USD\s+\$420\.00/);
    for (const language of shots ? ['fr', 'ar', 'en'] : []) {
      await reloadInLanguage(page, language);
      await page.locator('.shift-history-page tbody tr:not([data-placeholder])').nth(4).dblclick();
      await page.locator('.shift-events').waitFor(wait);
      await shoot(page, `${language}-shift-details`);
    }
  });

  test("a closed shift's details show its shift report, and reprint it on the report printer", async () => {
    // The shift the manager closed on the front till: its report is worked from the till's own records.
    await openHistory();
    await page.locator('.shift-history-page tbody tr').nth(0).dblclick();
    const dialog = page.getByRole('dialog', { name: 'Shift Details' });
    const report = dialog.locator('.shift-report > .report-view');
    await report.waitFor(wait);
    const text = (await report.innerText()).replace(/[\u2068\u2069]/g, '');
    assert.match(text, /^Closing Session/);
    assert.match(text, /Register\s+Front Till/);
    assert.match(text, /Opened by\s+Karim Nassar/);
    assert.match(text, /Expected USD\s+\$80\.00/);
    assert.match(text, /Counted\s+\$77\.99/);
    assert.match(text, /Difference\s+-\$2\.01/);
    const before = keptJobs(out).length;
    await dialog.getByRole('button', { name: 'Print shift report' }).click();
    await waitFor(() => keptJobs(out).length > before, 15000, 'the virtual printer to keep the report');
    const job = keptJobs(out).at(-1);
    if (shots) {
      mkdirSync(shots, { recursive: true });
      copyFileSync(join(out, `job-${String(job.job).padStart(4, '0')}.png`), join(shots, 'en-shift-report-paper.png'));
    }
    assert.deepEqual(job.problems, []);
    assert.equal(job.cuts, 1);
    assert.equal(job.drawerKicks, 0);
    assert.ok(job.heightDots > 800, 'the report prints its sections, not only its title');
    for (const language of shots ? ['fr', 'ar', 'en'] : []) {
      await reloadInLanguage(page, language);
      await page.locator('.shift-history-page tbody tr:not([data-placeholder])').nth(0).dblclick();
      await page.locator('.shift-report > .report-view').waitFor(wait);
      await page.locator('.shift-report > .report-view').scrollIntoViewIfNeeded();
      await shoot(page, `${language}-shift-details-report`);
    }
  });
});

describe('my commissions', { timeout: 300000 }, () => {
  let stand, page;

  before(async () => {
    stand = await startStand();
    page = stand.page;
    await stand.server.control('POST', 'modules', { modules: ['pos-core', 'basic-inv', 'reporting', 'commissions'] });
    await signInWithOpenShift(stand);
  });

  after(() => stopStand(stand));

  test("shows this month's tiles, the records ten at a time and the payouts", async () => {
    await page.goto(new URL('/my-commissions', page.url()).href, wait);
    const screen = page.locator('.commissions-page');
    await screen.getByRole('heading', { name: 'My Commissions' }).waitFor(wait);
    await screen.getByText('Showing 10 of 12').waitFor(wait);
    const tiles = await screen.locator('.commission-tiles .kit-tile').allInnerTexts();
    assert.deepEqual(
      tiles.map((text) =>
        text
          .replace(/[\u2068\u2069]/g, '')
          .split('\n')
          .filter(Boolean),
      ),
      [
        ['Total Sales', '$208.50', 'This month'],
        ['Total Commission', '$10.43', 'This month'],
        ['Sale lines', '3', 'This month'],
      ],
    );
    await screen.getByRole('button', { name: 'Load more' }).click();
    await screen.getByText('Showing 12 of 12').waitFor(wait);
    assert.equal(await screen.getByRole('button', { name: 'Load more' }).count(), 0);
    await screen.getByText('Showing 2 of 2').waitFor(wait);
    for (const language of shots ? ['fr', 'ar', 'en'] : []) {
      await reloadInLanguage(page, language);
      await page.locator('.commission-table').nth(1).waitFor(wait);
      await shoot(page, `${language}-my-commissions`);
    }
  });
});
