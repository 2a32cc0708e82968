// The steps a person takes on the till's screens, shared by the browser
// tests: pairing with a code, signing in with a PIN on the pad, and waiting
// for the page to find the server out of reach.
import { waitFor } from './harness.mjs';

export const demo = {
  business: 'Demo Market',
  // The sign-in card's line; the business's name sits in a direction isolate.
  pairedTo: /Paired to \u2068?Demo Market\u2069?/,
  boundCode: 'dema xk7q', // typed as an operator might: lower case, a space
  unboundCode: 'DEMB-RX4W',
  cashier: { id: 'usr_cashier', name: 'Lina Saad', pin: '3917' },
  // The owner may see costs and pin products for the business.
  owner: { id: 'usr_owner', name: 'Maya Haddad', pin: '4826' },
};

// How long a step waits for the page: long enough for a machine whose load
// is many times its cores (a reload to the open-shift panel has taken 12 s
// there); it catches a screen that never comes, it does not time one.
export const screenWait = { timeout: 45000 };
const wait = screenWait;

export function pathOf(page) {
  return new URL(page.url()).pathname;
}

export async function waitForPath(page, path) {
  await page.waitForURL((url) => url.pathname === path, wait);
}

// "/pair": type the code, press "Pair device", land on the till's sign-in.
export async function pairWithCode(page, code) {
  await page.getByRole('heading', { name: 'Pair this device' }).waitFor(wait);
  await page.getByLabel('Pairing code').fill(code);
  await page.getByRole('button', { name: 'Pair device' }).click();
  await waitForPath(page, '/login');
}

// The keys of the on-screen PIN pad, as a cashier presses them.
export async function pressPin(page, pin) {
  for (const digit of pin) await page.getByRole('button', { name: digit, exact: true }).click();
}

// "/login": choose the person's tile, then enter the PIN on the pad.
export async function signInWithTile(page, person) {
  await page.getByText('Select your account').waitFor(wait);
  await page.locator('button', { hasText: person.name }).click();
  await page.getByText('Enter your PIN').waitFor(wait);
  await pressPin(page, person.pin);
}

// Counts, from now on, what the connectivity monitor hears of the server at
// `serverUrl`: readiness probes without an answer (failed), calls of the
// server client without one (otherFailed), and answers of either (answered:
// a plain 200 probe, or any answer to a call).
export function watchServerRequests(page, serverUrl) {
  const origin = new URL(serverUrl).origin;
  const counter = { failed: 0, answered: 0, otherFailed: 0 };
  const kind = (request) => {
    const url = new URL(request.url());
    if (url.origin !== origin) return null;
    if (url.pathname === '/health/ready') return 'probe';
    return url.pathname.startsWith('/trpc/') ? 'call' : null;
  };
  page.on('requestfailed', (request) => {
    const what = kind(request);
    if (what === 'probe') counter.failed += 1;
    else if (what === 'call') counter.otherFailed += 1;
  });
  page.on('response', (response) => {
    const what = kind(response.request());
    if (what === 'call' || (what === 'probe' && response.ok())) counter.answered += 1;
  });
  return counter;
}

export function dispatchSignOut(page) {
  // What the page's own sign-out controls offer.
  return page.evaluate(() => window.__tivraBus.offer('session:sign-out'));
}

// Takes the fake server down (every connection reset) and waits until the
// page has taken it in: the monitor says so after two failed probes, and a
// third is sent only once the page has taken in the second.
export async function takeServerDown(page, server) {
  const probes = watchServerRequests(page, server.url);
  await server.control('POST', 'down', { mode: 'reset' });
  await waitFor(() => probes.failed >= 3, 30000, 'three failed readiness probes');
}

// The till's screen once someone is signed in: the sale page, or, while the
// register has no shift open (as the demo's front register at the start),
// the open-shift panel that takes its place.
export function tillScreen(page) {
  return page.getByRole('heading', { name: /^(Sale|Open Shift)$/ });
}

// A till paired with the demo code of the front register, with the cashier
// (or another person) signed in on the sale page: where the tests of a
// signed-in till start.
export async function pairAndSignIn(page, person = demo.cashier) {
  await waitForPath(page, '/pair');
  await pairWithCode(page, demo.boundCode);
  await signInWithTile(page, person);
  await waitForPath(page, '/sale');
}

// Presses Checkout until the payment dialog opens. Pressed while a change of
// the cart is still on its way to the server, Checkout says "Still updating"
// and opens nothing, and the cashier presses it again, as here.
export async function openPayment(page, ms = screenWait.timeout) {
  const dialog = page.getByRole('dialog', { name: 'Payment' });
  const checkout = page.getByRole('button', { name: 'Checkout' });
  const end = Date.now() + ms;
  for (;;) {
    if (await dialog.isVisible()) return dialog;
    if (Date.now() > end) throw new Error(`the payment dialog did not open within ${ms} ms of pressing Checkout`);
    await checkout.click({ timeout: Math.max(1000, end - Date.now()) });
    await dialog.waitFor({ timeout: 2000 }).catch(() => {});
  }
}

// Runs SQL on the till's offline database through the page's bridge:
// `kind` is the bridge's command ("select" or "execute").
export function offlineSql(page, kind, query, values = []) {
  return page.evaluate(
    async ([command, text, bound]) => {
      const shell = window.__TIVRA__;
      const db = await shell.invoke('plugin:sql|load', { db: 'sqlite:tivra-offline.db' });
      return shell.invoke(`plugin:sql|${command}`, { db, query: text, values: bound });
    },
    [kind, query, values],
  );
}

// A sale of `businessId` on `registerId` that has not reached the server,
// written into the till's offline database as the outbox keeps it.
export function putUnsentSale(page, businessId, registerId) {
  return page.evaluate(
    async ([business, register]) => {
      const shell = window.__TIVRA__;
      const db = await shell.invoke('plugin:sql|load', { db: 'sqlite:tivra-offline.db' });
      const now = Date.now();
      await shell.invoke('plugin:sql|execute', {
        db,
        query:
          'INSERT INTO outbox (client_request_id, business_id, register_id, kind, version, rung_at, status, attempts, ' +
          'next_attempt_at, last_error, payload) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)',
        values: [crypto.randomUUID(), business, register, 'sale', 1, now, 'pending', 0, now, null, '{}'],
      });
    },
    [businessId, registerId],
  );
}

// Calls the stand-in's procedures from the test itself, the way the page
// sends them, as `person` signed in on the demo terminal of the front
// register: for the set-up a test needs before the page shows it (an open
// shift, a person's language).
export async function standCaller(server, person = demo.cashier) {
  const terminal = { 'x-pos-terminal-id': 'term_front', 'x-pos-terminal-secret': 'demo-terminal-secret-front' };
  const encoded = (input) => JSON.stringify({ 0: { json: input } });
  const answer = async (response, name) => {
    const [reply] = await response.json();
    if (reply.error) throw new Error(`${name} failed: ${reply.error.json.message}`);
    return reply.result.data.json;
  };
  const mutate = async (name, input, headers = {}) =>
    answer(
      await fetch(`${server.url}/trpc/${name}?batch=1`, {
        method: 'POST',
        headers: { ...terminal, 'content-type': 'application/json', ...headers },
        body: encoded(input),
      }),
      name,
    );
  const signedIn = await mutate('auth.posTerminalPinLogin', { accountId: person.id, pin: person.pin });
  const auth = { authorization: `Bearer ${signedIn.accessToken}` };
  return {
    mutate: (name, input) => mutate(name, input, auth),
    query: async (name, input) =>
      answer(
        await fetch(`${server.url}/trpc/${name}?batch=1&input=${encodeURIComponent(encoded(input))}`, {
          headers: { ...terminal, ...auth },
        }),
        name,
      ),
  };
}

// Opens a shift on the front register for the person (the cashier unless
// another is named), as the open-shift panel would; answers their caller.
export async function openShiftOnStand(server, person = demo.cashier) {
  const caller = await standCaller(server, person);
  await caller.mutate('pos.shifts.open', { registerId: 'reg_front', cashierId: person.id, openingCash: 100 });
  return caller;
}

// After a PIN sign-in the till keeps the PIN for offline unlock and for the
// recovery tool; a till that checked before they were kept locks the screen
// once, and the cashier types the PIN again. Waits for both to be kept and
// the page to be at rest, then unlocks when it locked.
/**
 * The start of most till tours: the window at 1280x800, the front register's
 * shift open on the stand-in, the demo cashier paired and signed in, and the
 * page at rest after the sign-in. Answers the cashier's caller of the stand-in.
 */
export async function signInWithOpenShift(stand) {
  await stand.page.setViewportSize({ width: 1280, height: 800 });
  const caller = await openShiftOnStand(stand.server);
  await pairAndSignIn(stand.page);
  await settleAfterPinSignIn(stand.page);
  return caller;
}

export async function settleAfterPinSignIn(page, person = demo.cashier) {
  // Keeping them takes a PBKDF2 each on a blocking worker: as long as a screen may take to come.
  await waitFor(async () => (await invokePage(page, 'offline_unlock_status')).value, wait.timeout, 'the PIN to be kept for offline unlock');
  await waitFor(
    async () => (await invokePage(page, 'recovery_verifier_status')).value?.fresh,
    wait.timeout,
    'the recovery verifier to be kept',
  );
  // The frame's freshness check can answer after both are kept (see the
  // report of the sale screen's branch): the lock is given a moment to come.
  const lock = page.getByText('Screen is locked');
  const locked = await lock.waitFor({ timeout: 3000 }).then(
    () => true,
    () => false,
  );
  if (locked) {
    await pressPin(page, person.pin);
    await lock.waitFor({ state: 'detached', timeout: 15000 });
  }
}

function invokePage(page, cmd) {
  return page.evaluate(
    (c) =>
      window.__TIVRA__.invoke(c, {}).then(
        (value) => ({ value }),
        () => ({ value: null }),
      ),
    cmd,
  );
}

// A barcode scanner's burst: the code's keys 5 ms apart by their own time
// stamps, then Enter, as the keyboard driver hands them to the page. The
// page may take them later (it may be drawing); their stamps stay the
// scanner's, as a real scanner's do. The keys are handed over all at once,
// in order, not one round trip to the browser after another: on a loaded
// machine those trips alone outlast the scan listener's reset, which runs
// on the clock and not on the stamps. The Enter is stamped now, so a time
// from it starts when the burst was sent.
export async function scanBurst(page, code, gapMs = 5) {
  const cdp = await page.context().newCDPSession(page);
  const keys = [...code].map((ch) => ({
    key: ch,
    code: /\d/.test(ch) ? `Digit${ch}` : `Key${ch.toUpperCase()}`,
    text: ch,
    windowsVirtualKeyCode: ch.toUpperCase().charCodeAt(0),
  }));
  keys.push({ key: 'Enter', code: 'Enter', text: '\r', windowsVirtualKeyCode: 13 });
  const start = Date.now() / 1000 - ((keys.length - 1) * gapMs) / 1000;
  const sent = keys.flatMap((key, i) => {
    const timestamp = start + (i * gapMs) / 1000;
    const up = { type: 'keyUp', timestamp, key: key.key, code: key.code, windowsVirtualKeyCode: key.windowsVirtualKeyCode };
    return [cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', timestamp, ...key }), cdp.send('Input.dispatchKeyEvent', up)];
  });
  await Promise.all(sent);
  await cdp.detach();
}

/**
 * Makes `language` the device's language for the page's next load. The page's
 * language store writes its own copy back at every change until it unloads
 * (an account answer after a sign-in is one), so the page being left is kept
 * from writing over the one set here.
 */
export async function setDeviceLanguage(page, language) {
  await page.evaluate((lang) => {
    localStorage.setItem('pos_locale', JSON.stringify({ state: { locale: lang }, version: 0 }));
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function keepLanguage(key, value) {
      if (key !== 'pos_locale') setItem.call(this, key, value);
    };
  }, language);
}

/** Reloads the page into `language` and waits until the document speaks it. */
export async function reloadInLanguage(page, language) {
  await setDeviceLanguage(page, language);
  await page.reload(wait);
  await page.waitForFunction((lang) => document.documentElement.lang === lang, language, wait);
}
