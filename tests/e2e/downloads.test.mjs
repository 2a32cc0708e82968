// A file the page made, kept by the till through the browser bridge: it lands
// in the Downloads folder of the till's home with its bytes whole, a second
// file of the same name is numbered instead of replacing the first, and a
// name that points elsewhere stays a plain name of that folder.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { invoke, invokeWithCode, launchBrowser, makeHome, openPage, removeHome, startTill } from './harness.mjs';

describe('files the page saves through the till', { timeout: 120000 }, () => {
  let home;
  let till;
  let browser;
  let page;
  const downloads = () => join(home.root, 'Downloads');

  before(async () => {
    home = makeHome();
    till = await startTill(home);
    browser = await launchBrowser();
    page = await openPage(browser, till.info.url);
  });

  after(async () => {
    await browser?.close();
    await till?.stop().catch(() => {});
    if (home) removeHome(home);
  });

  test('a CSV lands whole, and a second of the same name is numbered', async () => {
    const csv = "\uFEFFItem,Total\r\n'=SUM(A1),-12.50\r\n";
    const data = Buffer.from(csv, 'utf8').toString('base64');
    assert.deepEqual(await invoke(page, 'save_download', { fileName: 'sales.csv', data }), {
      ok: true,
      value: { fileName: 'sales.csv' },
    });
    assert.deepEqual(await invoke(page, 'save_download', { fileName: 'sales.csv', data }), {
      ok: true,
      value: { fileName: 'sales (1).csv' },
    });
    assert.equal(readFileSync(join(downloads(), 'sales.csv'), 'utf8'), csv);
    assert.equal(readFileSync(join(downloads(), 'sales (1).csv'), 'utf8'), csv);
  });

  test('a workbook of several megabytes arrives byte for byte', async () => {
    const bytes = Buffer.alloc(6 * 1024 * 1024);
    for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 131) % 251;
    const answer = await invoke(page, 'save_download', { fileName: 'register.xlsx', data: bytes.toString('base64') });
    assert.deepEqual(answer, { ok: true, value: { fileName: 'register.xlsx' } });
    assert.ok(readFileSync(join(downloads(), 'register.xlsx')).equals(bytes));
  });

  test('a name that points outside the folder is kept inside it, and bad content is refused by kind', async () => {
    const answer = await invoke(page, 'save_download', { fileName: '../../escape.csv', data: 'YQ==' });
    assert.deepEqual(answer, { ok: true, value: { fileName: '-..-escape.csv' } });
    assert.equal(existsSync(join(home.root, '..', 'escape.csv')), false);
    const refused = await invokeWithCode(page, 'save_download', { fileName: 'a.csv', data: 'not base64' });
    assert.equal(refused.code, 'command.invalidArgs');
    assert.deepEqual(readdirSync(downloads()).sort(), ['-..-escape.csv', 'register.xlsx', 'sales (1).csv', 'sales.csv']);
  });
});
