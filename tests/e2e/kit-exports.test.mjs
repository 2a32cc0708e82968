// The kit demo page's order list saved as files through the till: the CSV
// keeps a refund of -12.50 a number and writes a customer typed as
// "=SUM(A1)" with the apostrophe that keeps it text, and the workbook opens
// in the spreadsheet library the page itself writes it with, the refund a
// number shown with two decimals. Each file is read once the till has
// answered that it kept it.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startStand, stopStand } from './harness.mjs';
import { demo, pairAndSignIn } from './flows.mjs';

const wait = { timeout: 20000 };
// The workbook is read back with the page's own library, from the page's packages.
const ExcelJS = createRequire(join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'web', 'package.json'))('exceljs');

/** The cells of a CSV text: quoted cells may hold commas, doubled quotes and line ends. */
function csvRows(text) {
  const rows = [[]];
  let cell = '';
  let quoted = false;
  const endCell = () => {
    rows.at(-1).push(cell);
    cell = '';
  };
  for (let at = 0; at < text.length; at++) {
    const char = text[at];
    if (quoted && char === '"' && text[at + 1] === '"') {
      cell += '"';
      at++;
    } else if (char === '"') {
      quoted = !quoted;
    } else if (!quoted && char === ',') {
      endCell();
    } else if (!quoted && char === '\r' && text[at + 1] === '\n') {
      endCell();
      rows.push([]);
      at++;
    } else {
      cell += char;
    }
  }
  endCell();
  return rows;
}

describe('exports of a demo list', { timeout: 180000 }, () => {
  let stand;
  const downloads = () => join(stand.home.root, 'Downloads');

  before(async () => {
    stand = await startStand();
    await stand.page.setViewportSize({ width: 1280, height: 800 });
    await pairAndSignIn(stand.page, demo.owner);
    await stand.page.goto(`${stand.till.info.origin}/kit-demo/views`, wait);
  });
  after(() => stopStand(stand));

  /** Presses the export button and waits for the till's word that it kept `fileName`. */
  async function exported(button, fileName) {
    const { page } = stand;
    await page.getByRole('button', { name: button }).click();
    await page.locator('.toast-success', { hasText: 'Saved to your Downloads folder' }).filter({ hasText: fileName }).waitFor(wait);
    return join(downloads(), fileName);
  }

  test('the CSV neutralises a formula and leaves a signed decimal a number', async () => {
    const text = readFileSync(await exported('Export CSV', 'recent-orders.csv'), 'utf8');
    assert.ok(text.startsWith('\uFEFF'), 'the byte order mark comes first, for spreadsheet programs to read UTF-8');
    const rows = csvRows(text.slice(1));
    assert.deepEqual(rows[0], ['Order', 'Customer', 'Total']);
    assert.deepEqual(rows.at(-1), ['S-1161', "'=SUM(A1)", '-12.50']);
    assert.deepEqual(
      rows.slice(1).map((row) => row[2]),
      ['48.50', '12.75', '130.00', '-12.50'],
    );
  });

  test('the workbook opens in a spreadsheet reader, its totals numbers and the formula text', async () => {
    const workbook = new ExcelJS.Workbook();
    await workbook.xlsx.readFile(await exported('Export Excel', 'recent-orders.xlsx'));
    const sheet = workbook.getWorksheet('Recent orders');
    assert.ok(sheet, `the sheets are ${workbook.worksheets.map((each) => each.name).join(', ')}`);
    assert.deepEqual(sheet.getRow(1).values.slice(1), ['Order', 'Customer', 'Total']);
    assert.equal(sheet.rowCount, 5);
    const refund = sheet.getRow(5);
    assert.equal(refund.getCell(1).value, 'S-1161');
    // Text in a workbook is never run: the name stays as typed, and is no formula.
    assert.equal(refund.getCell(2).value, '=SUM(A1)');
    assert.equal(refund.getCell(2).type, ExcelJS.ValueType.String);
    assert.equal(refund.getCell(3).value, -12.5);
    assert.equal(refund.getCell(3).numFmt, '0.00');
    assert.deepEqual(
      [2, 3, 4, 5].map((row) => sheet.getRow(row).getCell(3).value),
      [48.5, 12.75, 130, -12.5],
    );
  });
});
