// Closing a shift at the till: Karim opens the front register on $115.00
// and 900,000 LBP, looks at the X report and the day's Z report, finds the
// close held back while a sale is unsent, then ends the shift counting $100
// and no lira: the combined difference of 25.06 is over the business's $20
// and asks for a reason and a supervisor's PIN, and the closed shift's report
// follows. The till's report printer is the
// virtual printer: the X report and the closed shift's report are printed
// from their screens and each job is decoded. Run in English, French and
// Arabic; with TIVRA_E2E_SHOTS naming a folder, each state is saved there as
// a picture, and so is the paper of each report.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { callsOf, startStand, stopStand, waitFor } from './harness.mjs';
import {
  demo,
  pairWithCode,
  putUnsentSale,
  reloadInLanguage,
  screenWait,
  settleAfterPinSignIn,
  signInWithTile,
  waitForPath,
} from './flows.mjs';
import { keptJobs, startVirtualPrinter } from './virtual-printer.mjs';

const shots = process.env.TIVRA_E2E_SHOTS;
const wait = screenWait;
const karim = { name: 'Karim Nassar', pin: '582914' };
const supervisorPin = '4826';

for (const language of ['en', 'fr', 'ar']) {
  describe(`closing a shift, in ${language}`, { timeout: 240000 }, () => {
    let stand, printer, out;

    async function shot(label) {
      if (!shots) return;
      mkdirSync(shots, { recursive: true });
      await stand.page.screenshot({ path: join(shots, `${language}-${label}.png`) });
    }

    // Presses the report's print button and answers the job the virtual printer decoded from it.
    async function printFrom(button, label) {
      const before = keptJobs(out).length;
      await button.click();
      await waitFor(() => keptJobs(out).length > before, 15000, 'the virtual printer to keep the report');
      const job = keptJobs(out).at(-1);
      const picture = `job-${String(job.job).padStart(4, '0')}.png`;
      if (shots) copyFileSync(join(out, picture), join(shots, `${language}-${label}-paper.png`));
      assert.deepEqual(job.problems, []);
      assert.equal(job.cuts, 1);
      assert.equal(job.drawerKicks, 0);
      assert.equal(job.paperDots, 576);
      return job;
    }

    before(async () => {
      out = mkdtempSync(join(tmpdir(), 'tivra-shift-reports-'));
      printer = await startVirtualPrinter(out);
      stand = await startStand();
      const { page } = stand;
      await page.setViewportSize({ width: 1280, height: 800 });
      await waitForPath(page, '/pair');
      await pairWithCode(page, demo.boundCode);
      await signInWithTile(page, karim);
      await waitForPath(page, '/sale');
      await settleAfterPinSignIn(page, karim);
      // The device's printer store as the printer settings write it: the virtual printer takes receipts and reports.
      await page.evaluate((address) => {
        const at = { id: 'vp', name: 'Virtual', connection: { type: 'network', address }, paperWidth: null, copies: 1, language: null };
        const assignments = { receipt: at, report: at };
        localStorage.setItem('pos_printer', JSON.stringify({ state: { assignments, openCashDrawerOnReceipt: false }, version: 0 }));
      }, `127.0.0.1:${printer.port}`);
      await reloadInLanguage(page, language);
      const fields = page.locator('.shift-card input');
      await fields.first().waitFor(wait);
      await fields.nth(0).fill('115');
      await fields.nth(1).fill('900000');
      await page.locator('.shift-card button[type=submit]').click();
      // The float differs from the books in both currencies: "Not now" to the dollars', then to the lira's.
      await page.locator('.shift-dialog', { hasText: '$115.00' }).locator('.shift-dialog-actions button').first().click();
      await page.locator('.shift-dialog', { hasText: '900,000' }).locator('.shift-dialog-actions button').first().click();
      await page.locator('.shift-dialog').waitFor({ state: 'detached', ...wait });
    });
    after(async () => {
      await stopStand(stand);
      printer?.stop();
      rmSync(out, { recursive: true, force: true });
    });

    test('the X report shows the open shift, and the Z report the day of this till', async () => {
      const { page } = stand;
      await page.locator('nav a[href="/reports"]').first().click();
      await waitForPath(page, '/reports');
      const tiles = page.locator('.reports-tile');
      await tiles.first().waitFor(wait);
      assert.equal(await tiles.count(), 4);
      const drawer = page.locator('.report-section').filter({ hasText: /\$115\.00/ });
      assert.ok((await drawer.count()) > 0, 'the cash drawer expects the float');
      if (language === 'en') {
        assert.equal(await page.locator('.reports-head h2').textContent(), 'X-Report (Mid-Shift)');
        assert.equal(await page.locator('.reports-head .report-meta').first().textContent(), 'Front Till — Karim Nassar');
      }
      await shot('x-report');
      const paper = await printFrom(page.locator('.reports-head .report-button'), 'x-report');
      assert.ok(paper.heightDots > 800, 'the X report prints its sections, not only its title');
      await page.locator('.reports-tabs button').nth(1).click();
      await page.locator('.reports-filters select').waitFor(wait);
      await page.locator('.reports-tile').first().waitFor(wait);
      if (language === 'en') assert.match(await page.locator('.reports-screen').textContent(), /Front Till · Main Store/);
      await shot('z-report');
      await page.locator('.reports-tabs button').nth(2).click();
      await page.locator('.reports-tile').first().waitFor(wait);
      await shot('cashier-performance');
    });

    // The outbox is read from the till's offline database as the dialog opens: a sale there keeps the count from going on.
    if (language === 'en')
      test('a sale that has not reached the server keeps the close from going on', async () => {
        const { page } = stand;
        await putUnsentSale(page, 'biz_demo', 'reg_front');
        await page.locator('.frame-end-shift').click();
        const dialog = page.locator('.close-dialog');
        const totals = dialog.locator('.shift-field input');
        await totals.nth(1).waitFor(wait);
        await totals.nth(0).fill('115');
        await totals.nth(1).fill('900000');
        await dialog.locator('.close-warning[role=alert]').waitFor(wait);
        assert.match(
          await dialog.locator('.close-warning[role=alert]').textContent(),
          /^1 sale or cash movement has not reached the server yet/,
        );
        assert.ok(await dialog.locator('.shift-dialog-actions button').last().isDisabled(), 'no summary while a sale is unsent');
        await dialog.locator('.shift-dialog-actions button').first().click();
        await dialog.waitFor({ state: 'detached', ...wait });
        await page.evaluate(async () => {
          const shell = window.__TIVRA__;
          const db = await shell.invoke('plugin:sql|load', { db: 'sqlite:tivra-offline.db' });
          await shell.invoke('plugin:sql|execute', { db, query: "DELETE FROM outbox WHERE business_id = 'biz_demo'", values: [] });
        });
      });

    test('a combined difference of 25.06 asks for the reason and the PIN, and the closed shift shows its report', async () => {
      const { page, server } = stand;
      await page.locator('.frame-end-shift').click();
      const dialog = page.locator('.close-dialog');
      await dialog.waitFor(wait);
      const totals = dialog.locator('.shift-field input');
      await totals.nth(1).waitFor(wait);
      await totals.nth(0).fill('abc');
      await dialog.locator('.shift-error').waitFor(wait);
      if (language === 'en')
        assert.equal(await dialog.locator('.shift-error').textContent(), 'Type the amount in digits only, such as 150.00.');
      assert.ok(await dialog.locator('.shift-dialog-actions button').last().isDisabled(), 'no summary for a count it cannot read');
      await shot('close-count-refused');
      await totals.nth(0).fill('100');
      await totals.nth(1).fill('0');
      await shot('close-count');
      await dialog.locator('.shift-dialog-actions button').last().click();
      await dialog.locator('.close-variance').waitFor(wait);
      assert.match(await dialog.locator('.close-variance').textContent(), /25\.06/);
      const confirm = dialog.locator('.shift-dialog-actions button').last();
      assert.ok(await confirm.isDisabled(), 'neither the reason nor the PIN yet');
      await dialog.locator('textarea').fill('Change given twice');
      await dialog.locator('input[type=password]').fill(supervisorPin);
      await shot('close-summary');
      await confirm.click();
      await dialog.locator('.close-done').waitFor(wait);
      await dialog.locator('.shift-report > .report-view').waitFor(wait);
      const report = await dialog.locator('.shift-report > .report-view').textContent();
      assert.match(report, /Change given twice/);
      assert.match(report, /-\$15\.00/);
      if (language === 'en') assert.match(report, /Closing Session/);
      await shot('shift-report');
      await printFrom(dialog.locator('.shift-report .report-button'), 'shift-report');
      const closes = callsOf(
        (await server.log()).filter((entry) => entry.method !== 'OPTIONS'),
        'pos.shifts.close',
      );
      assert.deepEqual(
        closes.map((entry) => entry.status),
        [200],
        'closed once',
      );
      await dialog.locator('.shift-dialog-actions button').last().click();
      await dialog.waitFor({ state: 'detached', ...wait });
      // The register has no shift again: the sidebar offers to open one.
      await page.locator('button.frame-prominent').waitFor(wait);
    });
  });
}
