// Text from outside, shown safely: a pairing code pasted with invisible
// characters, other dashes, full-width letters and Arabic-Indic digits pairs
// as typed; people's names with a right-to-left override or control
// characters read as names with visible initials, and a very long name is
// cut on a tile as wide as its neighbours.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startStand, stopStand } from './harness.mjs';
import { demo, waitForPath } from './flows.mjs';

const wait = { timeout: 15000 };
// "DEMA-XK7Q" as it may arrive pasted: full-width letters, a zero-width
// space, a no-break space and an en dash, an Arabic-Indic seven.
const PASTED_CODE = '\uFF24\uFF25\uFF2D\uFF21\u200B\u00A0\u2013X\uFF2B\u0667Q\u200B';
const LONG_NAME = 'Abdulrahman Mohammed '.repeat(9).trim();
const tiles = [
  { id: 'usr_cashier', name: 'Lina Saad', pinLength: 4, removable: false },
  { id: 'usr_rtl', name: '\u202EnimdA Rana', pinLength: 4, removable: true },
  { id: 'usr_ctrl', name: 'Ka\u0007rim\u0000 \u0008Nassar\n', pinLength: 4, removable: false },
  { id: 'usr_long', name: LONG_NAME, pinLength: 4, removable: false },
];

describe('text from outside', { timeout: 120000 }, () => {
  let stand;

  before(async () => {
    stand = await startStand();
  });
  after(() => stopStand(stand));

  test('a pasted pairing code with invisible characters, other dashes and digits pairs', async () => {
    const { page } = stand;
    await waitForPath(page, '/pair');
    await page.getByLabel('Pairing code').fill(PASTED_CODE);
    await page.getByRole('button', { name: 'Pair device' }).click();
    await waitForPath(page, '/login');
    await page.getByText(demo.pairedTo).waitFor(wait);
  });

  test('names read as names: no reversal, no controls, visible initials, long ones cut', async () => {
    const { page, server } = stand;
    await server.control('POST', 'script', { procedure: 'auth.posTerminalUsers', result: tiles });
    try {
      await page.reload(wait);
      await page
        .locator('.sign-in-tile-choose')
        .nth(tiles.length - 1)
        .waitFor(wait);
      const shown = await page.locator('.sign-in-tile-choose').evaluateAll((buttons) =>
        buttons.map((button) => {
          const name = button.querySelector('.outside-text');
          const box = button.getBoundingClientRect();
          return {
            initials: button.querySelector('.sign-in-initials').textContent,
            name: name.textContent,
            isolated: getComputedStyle(name).unicodeBidi,
            cut: name.scrollHeight > name.clientHeight + 1 || name.scrollWidth > name.clientWidth + 1,
            width: Math.round(box.width),
          };
        }),
      );
      assert.deepEqual(
        shown.map((tile) => [tile.initials, tile.name]),
        [
          ['LS', 'Lina Saad'],
          ['NR', 'nimdA Rana'],
          ['KN', 'Karim Nassar'],
          ['AM', LONG_NAME],
        ],
      );
      for (const tile of shown) assert.equal(tile.isolated, 'isolate', tile.name);
      const [first, , , long] = shown;
      assert.ok(long.cut, 'the long name is cut');
      assert.ok(!first.cut, 'a short name is whole');
      assert.ok(Math.abs(long.width - first.width) <= 1, `the long name's tile is ${long.width} px, its neighbour ${first.width} px`);
      // The label of the remove button carries the name isolated and clean.
      const label = await page.locator('.sign-in-tile-remove').getAttribute('aria-label');
      assert.equal(label, 'Remove \u2068nimdA Rana\u2069 from this till');
    } finally {
      await server.control('DELETE', 'script');
    }
  });
});
