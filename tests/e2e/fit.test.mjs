// Every pairing, sign-in, lock and register-chooser state fits the till's
// own window (1280 by 800) and a smaller one (1024 by 768), in English,
// French and Arabic: nothing interactive lies outside the window, no card
// is cut at the top or bottom, and what cannot fit (a long list of people)
// scrolls. The screens are driven by their structure, not their words, so
// one tour serves every language. With TIVRA_E2E_SHOTS naming a folder, each
// state is also saved there as a picture.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { startStand, stopStand } from './harness.mjs';
import { demo, dispatchSignOut, putUnsentSale, setDeviceLanguage, takeServerDown, waitForPath } from './flows.mjs';

const SIZES = [
  [1280, 800],
  [1024, 768],
];
const shots = process.env.TIVRA_E2E_SHOTS;
const wait = { timeout: 15000 };

// What does not fit in the window now, as sentences.
function fitProblems(page) {
  return page.evaluate(() => {
    const problems = [];
    const width = document.documentElement.clientWidth;
    const height = document.documentElement.clientHeight;
    const shown = (el) => {
      const style = getComputedStyle(el);
      const box = el.getBoundingClientRect();
      return style.visibility !== 'hidden' && style.display !== 'none' && box.width > 1 && box.height > 1;
    };
    const name = (el) =>
      `${el.tagName.toLowerCase()} "${(el.getAttribute('aria-label') || el.textContent || el.getAttribute('placeholder') || '')
        .trim()
        .slice(0, 40)}"`;
    // An inner box that scrolls to what it holds: the way a list too long to fit is shown.
    const innerScroller = (el) => {
      for (let up = el.parentElement; up && up !== document.body; up = up.parentElement) {
        const style = getComputedStyle(up);
        if (/(auto|scroll)/.test(style.overflowY) && up.scrollHeight > up.clientHeight + 1 && !up.matches('.lock-screen')) return up;
      }
      return null;
    };
    const inWindow = (box) => box.top >= -1 && box.left >= -1 && box.bottom <= height + 1 && box.right <= width + 1;
    // The topmost layer: a cover or a dialog hides the page under it.
    const layer = [...document.querySelectorAll('.lock-screen, .session-backdrop, .sign-in-overlay')].pop() ?? document.body;

    for (const el of layer.querySelectorAll('button, a[href], input, select, textarea')) {
      if (!shown(el)) continue;
      const box = el.getBoundingClientRect();
      if (inWindow(box)) continue;
      const scroller = innerScroller(el);
      if (scroller && inWindow(scroller.getBoundingClientRect())) continue;
      problems.push(
        `${name(el)} lies outside the window (${Math.round(box.left)},${Math.round(box.top)} to ` +
          `${Math.round(box.right)},${Math.round(box.bottom)})`,
      );
    }
    for (const card of layer.querySelectorAll('.sign-in-card, .lock-card, .session-dialog, .sign-in-dialog')) {
      if (!shown(card)) continue;
      const box = card.getBoundingClientRect();
      if (box.top < -1) problems.push(`the top of .${card.className.split(' ')[0]} is cut off (${Math.round(box.top)})`);
      if (box.bottom > height + 1)
        problems.push(`the bottom of .${card.className.split(' ')[0]} is below the window (${Math.round(box.bottom)})`);
    }
    if (document.documentElement.scrollWidth > width + 1) problems.push('the page scrolls sideways');
    return problems;
  });
}

describe("every screen fits the till's window", { timeout: 600000, concurrency: true }, () => {
  for (const language of ['en', 'fr', 'ar']) {
    // The languages run side by side, each on a till of its own; the steps of one run in order.
    describe(`in ${language}`, { concurrency: 1 }, () => {
      let stand;
      const problems = [];

      // Checks the state on screen at both sizes; `label` names it in the report.
      async function check(label) {
        const { page } = stand;
        for (const [width, height] of SIZES) {
          await page.setViewportSize({ width, height });
          await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
          for (const problem of await fitProblems(page)) problems.push(`${label} at ${width}x${height}: ${problem}`);
          if (shots) {
            mkdirSync(shots, { recursive: true });
            await page.screenshot({ path: join(shots, `${language}-${label}-${width}.png`) });
          }
        }
        await page.setViewportSize({ width: 1280, height: 800 });
      }

      const key = (digit) => stand.page.locator('.pin-key', { hasText: new RegExp(`^${digit}$`) });
      async function pressPin(pin) {
        for (const digit of pin) await key(digit).click();
      }
      async function script(procedure, answer) {
        await stand.server.control('POST', 'script', { procedure, ...answer });
      }
      async function reloadAt(selector) {
        await stand.page.reload(wait);
        await stand.page.locator(selector).first().waitFor(wait);
      }

      before(async () => {
        stand = await startStand();
        await stand.page.setViewportSize({ width: 1280, height: 800 });
        await setDeviceLanguage(stand.page, language);
        await stand.page.reload(wait);
        await waitForPath(stand.page, '/pair');
      });
      after(() => stopStand(stand));

      test('pairing', async () => {
        const { page } = stand;
        await page.locator('input.pairing-code').waitFor(wait);
        await check('pair');
        await page.locator('input.pairing-code').fill('ABCD-EFG0');
        await page.locator('button[type=submit]').click();
        await page.locator('.sign-in-error').waitFor(wait);
        await check('pair-error');
        await putUnsentSale(page, 'biz_elsewhere', 'reg_elsewhere');
        await page.locator('input.pairing-code').fill(demo.unboundCode);
        await page.locator('button[type=submit]').click();
        await page.locator('.sign-in-prompt').waitFor(wait);
        await check('pair-stranded');
        await page.locator('.sign-in-prompt button').first().click();
        await waitForPath(page, '/login');
      });

      test('sign-in', async () => {
        const { page } = stand;
        await page.locator('.sign-in-tile-choose').first().waitFor(wait);
        await check('login-tiles');
        await page.locator('.sign-in-tile-choose', { hasText: demo.cashier.name }).click();
        await key('1').waitFor(wait);
        await check('login-tile-pin');
        await pressPin('0000');
        await page.locator('.pin-error').waitFor(wait);
        await check('login-tile-pin-error');
        await page.locator('.sign-in-card .sign-in-link').last().click();

        await page.locator('.sign-in-form > .sign-in-link').first().click();
        await page.locator('input[type=email]').waitFor(wait);
        await check('login-email-pin');
        await page.locator('input[type=email]').fill('not an address');
        await pressPin('1234');
        await page.locator('.pin-ok').click();
        await page.locator('.pin-error').waitFor(wait);
        await check('login-email-pin-error');
        await page.locator('.sign-in-card .sign-in-link').last().click();

        await page.locator('.sign-in-form > .sign-in-link').nth(1).click();
        await page.locator('input[type=password]').waitFor(wait);
        await check('login-password');
        await page.locator('button[type=submit]').click();
        await page.locator('.sign-in-error').waitFor(wait);
        await check('login-password-error');
        await page.locator('input[type=email]').fill('sami@demo.tivra.test');
        await page.locator('input[type=password]').fill('Temp-Reset-2026');
        await page.locator('button[type=submit]').click();
        await page.locator('input[type=password]').nth(1).waitFor(wait);
        await check('login-new-password');
        await page.locator('input[type=password]').nth(0).fill('Fresh-Password-2026');
        await page.locator('input[type=password]').nth(1).fill('Other-Password-2026');
        await page.locator('button[type=submit]').click();
        await page.locator('.sign-in-error').waitFor(wait);
        await check('login-new-password-error');

        await page.locator('.unpair-link').click();
        await page.locator('.sign-in-dialog').waitFor(wait);
        await check('login-unpair');
        await page.locator('.sign-in-dialog .is-quiet').click();
      });

      test('the list of people, empty, failed and too long to fit', async () => {
        const { server } = stand;
        await script('auth.posTerminalUsers', { result: [] });
        await reloadAt('.sign-in-form .sign-in-lead');
        await check('login-tiles-empty');
        await server.control('DELETE', 'script');
        await script('auth.posTerminalUsers', { error: { code: 'INTERNAL_SERVER_ERROR', message: 'scripted failure' } });
        await reloadAt('.sign-in-error');
        await check('login-tiles-failed');
        await server.control('DELETE', 'script');
        const many = Array.from({ length: 24 }, (_, i) => ({
          id: `usr_many_${i}`,
          name: `Person Number ${i + 1}`,
          removable: i % 3 === 0,
        }));
        await script('auth.posTerminalUsers', { result: many });
        await reloadAt('.sign-in-tile-choose');
        await check('login-tiles-many');
        const scrolls = await stand.page.locator('.sign-in-tiles').evaluate((list) => list.scrollHeight > list.clientHeight);
        assert.ok(scrolls, 'a list of 24 people should scroll inside the card');
        await server.control('DELETE', 'script');
        await reloadAt('.sign-in-tile-choose');
      });

      test('register chooser', async () => {
        const { page, server } = stand;
        await page.locator('.sign-in-tile-choose', { hasText: demo.cashier.name }).click();
        await pressPin(demo.cashier.pin);
        await page.locator('.sign-in-choice').first().waitFor(wait);
        await check('chooser-list');
        await script('pos.register.list', { result: [] });
        await reloadAt('.register-chooser .sign-in-lead');
        await check('chooser-none');
        await server.control('DELETE', 'script');
        await script('pos.register.list', { error: { code: 'INTERNAL_SERVER_ERROR', message: 'scripted failure' } });
        await reloadAt('.register-chooser .sign-in-error');
        await check('chooser-failed');
        await server.control('DELETE', 'script');
        await reloadAt('.sign-in-choice');
        await page.locator('.sign-in-choice').first().click();
        await waitForPath(page, '/sale');
      });

      test('not found', async () => {
        const { page, till } = stand;
        await page.goto(`${till.info.origin}/no-such-page`, wait);
        await page.locator('.sign-in-card a.sign-in-button').waitFor(wait);
        await check('not-found');
        await page.locator('.sign-in-card a.sign-in-button').click();
        await waitForPath(page, '/sale');
      });

      test('lock screen', async () => {
        const { page, server } = stand;
        try {
          await takeServerDown(page, server);
          await dispatchSignOut(page);
          await page.locator('.session-dialog').waitFor(wait);
          await check('sign-out-offline');
          await page.locator('.session-dialog .is-primary').click();
          await page.locator('.lock-note[role=status]').waitFor(wait);
          await check('lock-offline');
          await pressPin('0000');
          await page.locator('.pin-error').waitFor(wait);
          await check('lock-offline-error');
        } finally {
          await server.control('POST', 'down', { mode: null });
        }
        await page.locator('.lock-card .session-button').waitFor(wait);
        await check('lock-online');
        // A person the till's list does not hold gets the pad of any length, with OK.
        await script('auth.posTerminalUsers', { result: [{ id: 'usr_owner', name: 'Maya Haddad', removable: false }] });
        await reloadAt('.lock-card .pin-ok');
        await check('lock-not-listed');
        await pressPin(demo.cashier.pin);
        await page.locator('.pin-ok').click();
        await page.locator('.lock-screen').waitFor({ state: 'detached', ...wait });
        await server.control('DELETE', 'script');
      });

      test("unpairing and pairing over another register's unsent sales", async () => {
        const { page } = stand;
        await dispatchSignOut(page);
        await waitForPath(page, '/login');
        await page.locator('.unpair-link').click();
        await page.locator('.sign-in-dialog .is-danger').click();
        await waitForPath(page, '/pair');
        await page.locator('.sign-in-notice').waitFor(wait);
        await check('pair-after-unpair');
        await putUnsentSale(page, 'biz_demo', 'reg_second');
        await page.locator('input.pairing-code').fill(demo.boundCode);
        await page.locator('button[type=submit]').click();
        await page.locator('.sign-in-prompt').waitFor(wait);
        await check('pair-other-register');
        await page.locator('.sign-in-prompt button').click();
        await waitForPath(page, '/login');
      });

      test('nothing lay outside the window', () => {
        assert.deepEqual(problems, []);
      });
    });
  }
});
