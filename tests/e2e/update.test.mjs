// Safe update through the browser bridge: the till started as the README
// runs it creates its database before the page can ask for it and records
// that the freshly installed version came up once the page loaded; then it
// checks the test's own update server (its package signed with a key the
// test made), the page hears "tivra://update-state" up to ready, and
// update_install_now starts the stand-in installer and ends the till with 0.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { signedPackage, startUpdateServer, updateDocument } from './update-server.mjs';
import { dataFile, invoke, launchBrowser, makeHome, openPage, removeHome, startTill, waitFor, withDeadline } from './harness.mjs';

const standIn = fileURLToPath(new URL('../../till/src/safe_update/tests/stand-ins/record-args.sh', import.meta.url));

describe('safe update through the browser bridge', { timeout: 120000 }, () => {
  let home;
  let server;
  let till;
  let browser;
  let page;
  let offerNewer;

  before(async () => {
    home = makeHome();
    const recovery = dataFile(home, 'recovery');
    mkdirSync(recovery, { recursive: true });
    copyFileSync(standIn, join(recovery, 'tivra-recovery'));
    chmodSync(join(recovery, 'tivra-recovery'), 0o755);
    // The till that starts is the freshly installed version.
    writeFileSync(
      join(recovery, 'state.json'),
      JSON.stringify({
        schema: 1,
        seq: 1,
        pending: { from: '0.4.8', target: '0.4.9', attempts: 0, startedAt: '2026-01-01T00:00:00Z', seq: 1 },
        cameUp: null,
        lastBackup: null,
        outcome: null,
        revert: null,
        lastRestored: null,
      }),
    );
    const pkg = signedPackage(home.root, standIn);
    const files = { '/pos/0.4.10/tivra-setup.sh': pkg.bytes };
    server = await startUpdateServer(files);
    const base = `http://127.0.0.1:${server.address().port}/pos`;
    // The page checks by itself once loaded: this till's own version first, the newer one once the test offers it.
    offerNewer = () => (files['/pos/latest/update.json'] = updateDocument('0.4.10', `${base}/0.4.10/tivra-setup.sh`, pkg.signature));
    files['/pos/latest/update.json'] = updateDocument('0.4.9', `${base}/0.4.10/tivra-setup.sh`, pkg.signature);
    till = await startTill(home, { env: { TIVRA_RELEASES_URL: base, TIVRA_UPDATER_PUBKEY: pkg.publicKey } });
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    await till?.stop().catch(() => {});
    server?.close();
    if (home) removeHome(home);
  });

  test('the database is there before the page, and the page coming up marks the version up', async () => {
    assert.ok(existsSync(dataFile(home, 'tivra-offline.db')));
    page = await openPage(browser, till.info.url);
    const state = () => JSON.parse(readFileSync(dataFile(home, 'recovery/state.json'), 'utf8'));
    await waitFor(() => state().cameUp?.version === '0.4.9', 10000, 'the version to be recorded as come up');
    assert.equal(state().pending, null);
    // The page's own check at load finds nothing newer.
    await waitFor(async () => (await invoke(page, 'update_status', {})).value.state.kind === 'idle', 15000, "the page's check to end");
  });

  test('update_start goes to ready and the page hears every phase', async () => {
    offerNewer();
    await page.evaluate(() => {
      window.__phases = [];
      return window.__TIVRA__.listen('tivra://update-state', (event) => window.__phases.push(event.payload.state));
    });
    assert.deepEqual(await invoke(page, 'update_start', {}), { ok: true, value: null });
    await page.waitForFunction(() => window.__phases.some((p) => p.kind === 'ready' || p.kind === 'failed'), null, { timeout: 20000 });
    const phases = await page.evaluate(() => window.__phases);
    const kinds = phases.map((p) => p.kind).filter((k, i, all) => k !== all[i - 1]);
    assert.deepEqual(kinds, ['checking', 'downloading', 'backing_up', 'ready'], JSON.stringify(phases));
    assert.deepEqual(phases.at(-1), { kind: 'ready', version: '0.4.10', notes: 'Faster receipts', needsConfirm: true, blocked: null });
    assert.equal(phases.filter((p) => p.kind === 'downloading').at(-1).pct, 100);
  });

  test('update_install_now starts the stand-in installer and the till ends with 0', async () => {
    // The call gets no answer: the till ends on its behalf.
    page.evaluate(() => window.__TIVRA__.invoke('update_install_now', { busy: { saleOpen: false, paymentOpen: false } })).catch(() => {});
    const ended = await withDeadline(till.exited, 15000, 'the till to end');
    assert.deepEqual(ended, { code: 0, signal: null });
    const record = dataFile(home, 'recovery/installers/tivra-setup.sh.args');
    await waitFor(() => existsSync(record), 10000, 'the installer to record its start');
    assert.deepEqual(readFileSync(record, 'utf8').split('\n').slice(0, 1), ['/S']);
  });
});
