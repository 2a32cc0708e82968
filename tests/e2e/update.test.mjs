// Safe update through the browser bridge: the till started as the README
// runs it creates its database before the page can ask for it and records
// that the freshly installed version came up once the page loaded; then it
// checks the test's own update server (its package signed with a key the
// test made), the page hears "tivra://update-state" up to ready, and
// update_install_now starts the stand-in installer and ends the till with 0.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { dataFile, invoke, launchBrowser, makeHome, openPage, removeHome, startTill, waitFor, withDeadline } from './harness.mjs';

const standIn = fileURLToPath(new URL('../../till/src/safe_update/tests/stand-ins/record-args.sh', import.meta.url));

// The update server of this test: the document and one package.
function startUpdateServer(files) {
  return new Promise((resolve) => {
    const server = http.createServer((request, response) => {
      const body = files[request.url];
      if (body === undefined) {
        response.writeHead(404, 'Not Found').end();
        return;
      }
      response.writeHead(200, { 'Content-Length': body.length }).end(body);
    });
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

function signedPackage(dir) {
  const pub = join(dir, 'maker.pub');
  const key = join(dir, 'maker.key');
  execFileSync('minisign', ['-G', '-f', '-W', '-p', pub, '-s', key], { stdio: 'ignore' });
  const file = join(dir, 'tivra-setup.sh');
  copyFileSync(standIn, file);
  execFileSync('minisign', ['-S', '-s', key, '-m', file, '-x', `${file}.minisig`], { stdio: 'ignore' });
  return {
    publicKey: readFileSync(pub).toString('base64'),
    signature: readFileSync(`${file}.minisig`).toString('base64'),
    bytes: readFileSync(file),
  };
}

describe('safe update through the browser bridge', { timeout: 120000 }, () => {
  let home;
  let server;
  let till;
  let browser;
  let page;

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
    const pkg = signedPackage(home.root);
    const files = { '/pos/0.4.10/tivra-setup.sh': pkg.bytes };
    server = await startUpdateServer(files);
    const base = `http://127.0.0.1:${server.address().port}/pos`;
    files['/pos/latest/update.json'] = Buffer.from(
      JSON.stringify({
        version: '0.4.10',
        notes: 'Faster receipts',
        pub_date: '2026-01-01T00:00:00Z',
        platforms: { 'linux-x86_64': { url: `${base}/0.4.10/tivra-setup.sh`, signature: pkg.signature } },
      }),
    );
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
    const status = await invoke(page, 'update_status', {});
    assert.deepEqual(status.value.state, { kind: 'done', version: '0.4.9' });
  });

  test('update_start goes to ready and the page hears every phase', async () => {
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
