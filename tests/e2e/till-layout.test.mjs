// The till layout in Chromium through the bridge, against the server
// stand-in: the till's keys under an Arabic keyboard layout (key values of
// the Arabic layout, physical key codes of the keys pressed), holding,
// switching and naming open orders, and the on-screen keyboard typing into
// a field.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { startStand, stopStand, waitFor } from './harness.mjs';
import { pairAndSignIn, pathOf, screenWait, waitForPath } from './flows.mjs';

const wait = screenWait;
const REGISTER = 'reg_front';

// A procedure of the stand-in called as the signed-in cashier, outside the page.
async function call(stand, name, input, kind = 'mutation') {
  const token = await stand.page.evaluate(() => localStorage.getItem('pos_auth_token'));
  const headers = { 'content-type': 'application/json', authorization: `Bearer ${token}` };
  const encoded = JSON.stringify({ 0: { json: input } });
  const answer =
    kind === 'query'
      ? await fetch(`${stand.server.url}/trpc/${name}?batch=1&input=${encodeURIComponent(encoded)}`, { headers })
      : await fetch(`${stand.server.url}/trpc/${name}?batch=1`, { method: 'POST', headers, body: encoded });
  const [result] = await answer.json();
  if (result.error) throw new Error(`${name}: ${result.error.json.message}`);
  return result.result.data.json;
}

// Modifier bits of the DevTools protocol's key events.
const CTRL = 2;
const SHIFT = 8;

// One key press as the Arabic layout types it: its key value, the physical
// key's code, and the Windows key code of that physical key.
async function press(cdp, { key, code, keyCode, modifiers = 0 }) {
  const common = { key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode, modifiers };
  const text = modifiers & CTRL || key.length > 1 ? {} : { text: key, unmodifiedText: key };
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', ...common, ...text });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...common });
}

const arabic = {
  ctrlP: { key: 'ح', code: 'KeyP', keyCode: 80, modifiers: CTRL },
  ctrlH: { key: 'ا', code: 'KeyH', keyCode: 72, modifiers: CTRL },
  g: { key: 'ل', code: 'KeyG', keyCode: 71 },
  s: { key: 'س', code: 'KeyS', keyCode: 83 },
  h: { key: 'ا', code: 'KeyH', keyCode: 72 },
  f3: { key: 'F3', code: 'F3', keyCode: 114 },
  f4: { key: 'F4', code: 'F4', keyCode: 115 },
  f9: { key: 'F9', code: 'F9', keyCode: 120 },
  ctrlShiftE: { key: 'ث', code: 'KeyE', keyCode: 69, modifiers: CTRL | SHIFT },
};

async function heardEvents(page) {
  return page.evaluate(() => window.__heard ?? []);
}

describe('the till layout', { timeout: 240000 }, () => {
  let stand, cdp;

  before(async () => {
    stand = await startStand();
    await pairAndSignIn(stand.page);
    await stand.page.getByRole('heading', { name: 'Open Shift' }).waitFor(wait);
    await call(stand, 'pos.shifts.open', { registerId: REGISTER, cashierId: 'usr_cashier', openingCash: 100 });
    await stand.page.reload(wait);
    await stand.page.getByRole('heading', { name: 'Sale' }).waitFor(wait);
    await stand.page.evaluate(() => {
      window.__heard = [];
      // Heard as it is offered, whichever screen then takes it.
      const bus = window.__tivraBus;
      const offer = bus.offer.bind(bus);
      bus.offer = (name, ...payload) => {
        if (name === 'pos:open-payment') window.__heard.push(payload[0]);
        return offer(name, ...payload);
      };
    });
    cdp = await stand.page.context().newCDPSession(stand.page);
  });
  after(() => stopStand(stand));

  test('F-keys, Ctrl+P and the g-chords work under an Arabic layout through the physical key', async () => {
    const { page } = stand;
    await press(cdp, arabic.f3);
    await waitForPath(page, '/open-orders');
    // From another till screen Ctrl+P goes to the sale screen and opens payment there.
    await press(cdp, arabic.ctrlP);
    await waitForPath(page, '/sale');
    await waitFor(async () => (await heardEvents(page)).length === 1, 5000, 'the payment event');
    assert.deepEqual(await heardEvents(page), [{ mode: 'pay' }]);

    // Chords are heard outside text fields; the sale screen's scan field has
    // the focus, where "g" is a letter of a search.
    await page.locator('.till-main').focus();
    await press(cdp, arabic.g);
    await page.getByRole('status', { name: 'Press the first key, then the second key within 1.5 seconds' }).waitFor(wait);
    await press(cdp, arabic.h);
    await waitForPath(page, '/open-orders');
    await page.locator('.till-main').focus();
    await press(cdp, arabic.g);
    await press(cdp, arabic.s);
    await waitForPath(page, '/sale');
  });

  test('a shortcut this role lacks is refused with its sentence', async () => {
    const { page } = stand;
    await press(cdp, arabic.f9);
    await page.getByText("F9 isn't available to your role: User Management. Ask someone who can to sign in on this till.").waitFor(wait);
    await press(cdp, arabic.ctrlShiftE);
    await page.getByText("Ctrl+Shift+E isn't available to your role: Sell to employee.", { exact: false }).waitFor(wait);
    assert.equal(pathOf(page), '/sale');
  });

  test('F4 opens the calculator, which takes its keys before the till does', async () => {
    const { page } = stand;
    await press(cdp, arabic.f4);
    const dialog = page.getByRole('dialog', { name: 'Calculator' });
    await dialog.waitFor(wait);
    await page.keyboard.type('2+3*4');
    await dialog.getByText('= 14').waitFor(wait);
    await page.keyboard.press('Enter');
    assert.equal(await dialog.getByRole('status', { name: 'Expression' }).textContent(), '14');
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'hidden', timeout: 5000 });
  });

  test('the top bar names the register and opens the calculator and the on-screen keyboard', async () => {
    const { page } = stand;
    const registers = await call(stand, 'pos.register.list', {}, 'query');
    const name = registers.find((register) => register.id === REGISTER).name;
    const bar = page.locator('header.top-bar');
    await bar.getByText(name, { exact: true }).waitFor(wait);

    await bar.getByRole('button', { name: 'Calculator' }).click();
    const dialog = page.getByRole('dialog', { name: 'Calculator' });
    await dialog.waitFor(wait);
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'hidden', timeout: 5000 });

    const keyboard = bar.getByRole('button', { name: 'On-screen keyboard' });
    await keyboard.click();
    await bar.getByRole('button', { name: 'On-screen keyboard', pressed: true }).waitFor(wait);
    await keyboard.click();
    await bar.getByRole('button', { name: 'On-screen keyboard', pressed: false }).waitFor(wait);
  });

  test('holds an order with Ctrl+H, switches between open orders and names one', async () => {
    const { page } = stand;
    await call(stand, 'pos.cart.addItem', { registerId: REGISTER, variantId: 'var_00001_1' });
    await call(stand, 'pos.cart.addItem', { registerId: REGISTER, variantId: 'var_00002_1' });
    await page.reload(wait);
    const tabs = page.getByRole('tablist');
    // The page gives an order without a type the business's default, and the tab is named by it;
    // two open orders of one name are told apart by a number, in the strip's order.
    const takeaway = (items) => new RegExp(`Takeaway( \\d+)?, ${items}, \\$`);
    await tabs.getByRole('tab', { name: takeaway('2 items') }).waitFor(wait);

    await press(cdp, arabic.ctrlH);
    await page.getByText('Order held').waitFor(wait);
    const held = await call(stand, 'pos.cart.listOpen', { registerId: REGISTER }, 'query');
    const heldId = held.find((order) => !order.isCurrent && order.itemCount === 2).cartId;

    await call(stand, 'pos.cart.addItem', { registerId: REGISTER, variantId: 'var_00006_1' });
    await page.reload(wait);
    await tabs.getByRole('tab', { name: takeaway('1 item') }).waitFor(wait);
    await tabs.getByRole('tab', { name: takeaway('2 items') }).click();
    await waitFor(
      async () => (await call(stand, 'pos.cart.get', { registerId: REGISTER }, 'query')).cartId === heldId,
      10000,
      'the held order on screen',
    );
    await tabs.getByRole('tab', { name: takeaway('2 items'), selected: true }).waitFor(wait);

    await page.getByRole('button', { name: 'Name this order' }).click();
    await page.getByRole('textbox', { name: 'Order name' }).fill('Nour at the window');
    await page.keyboard.press('Enter');
    await tabs.getByRole('tab', { name: 'Nour at the window, 2 items', exact: false }).waitFor(wait);
    assert.equal((await call(stand, 'pos.cart.get', { registerId: REGISTER }, 'query')).label, 'Nour at the window');
  });

  test('the on-screen keyboard types into the focused field without taking the focus', async () => {
    const { page } = stand;
    await page.evaluate(() =>
      localStorage.setItem('pos:onscreen-keyboard', JSON.stringify({ state: { open: true, textLayout: 'latin' }, version: 0 })),
    );
    await page.reload(wait);
    const keyboard = page.getByRole('group', { name: 'On-screen keyboard' });
    await keyboard.waitFor(wait);
    await page.getByRole('button', { name: 'Name this order' }).click();
    const name = page.getByRole('textbox', { name: 'Order name' });
    await name.fill('');
    for (const key of ['t', 'e', 'a']) await keyboard.getByRole('button', { name: key, exact: true }).click();
    await keyboard.getByRole('button', { name: 'Backspace' }).click();
    await keyboard.getByRole('button', { name: 'a', exact: true }).click();
    assert.equal(await name.inputValue(), 'tea');
    assert.equal(await name.evaluate((element) => element === document.activeElement), true);
    await keyboard.getByRole('button', { name: 'Enter' }).click();
    await page.getByRole('tablist').getByRole('tab', { name: 'tea, 2 items', exact: false }).waitFor(wait);
    await keyboard.getByRole('button', { name: 'Hide keyboard' }).click();
    await keyboard.waitFor({ state: 'hidden', timeout: 5000 });
  });
});
