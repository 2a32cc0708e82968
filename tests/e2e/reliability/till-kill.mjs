#!/usr/bin/env node
// The till's promise that a paid sale is never lost, tried the hard way: a
// till on the browser bridge sells offline through the sale screen and the
// payment dialog while the stand-in server is unreachable, and its process
// is killed with SIGKILL (the page goes with it) at random instants; each
// time it is started again in the same data folder and the cashier goes on.
// Then the stand-in answers again, the till drains its outbox (killed a few
// more times on the way), and the run checks:
//   - every sale the page showed as paid is in the till's outbox before the
//     drain, and at the stand-in exactly once after it (0 lost, 0 duplicated);
//   - no two queued sales share a receipt number;
//   - the outbox is empty at the end.
// It prints the seed, every kill (sale, phase, delay) and the figures, and
// exits 1 when a check fails.
//
//   node tests/e2e/reliability/till-kill.mjs [--sales N] [--seed S] [--kill-chance P] [--drain-kills K] [--selling-minutes M]
//
// With --selling-minutes the selling stops after that long even when fewer
// sales were paid, so that a run on a slow machine still drains and checks
// what it rang.
// The seed fixes where the kills fall among the sales and how long after a
// sale's start each comes; the page's own pace decides what it was doing
// then, so a failure is replayed by its seed on the same kind of machine.
import { parseArgs } from 'node:util';
import { pathToFileURL } from 'node:url';
import { freePort, launchBrowser, makeHome, openPage, removeHome, startFakeServer, startTill, waitFor } from '../harness.mjs';
import {
  demo,
  openShiftOnStand,
  pairAndSignIn,
  pressPin,
  settleAfterPinSignIn,
  signInWithTile,
  standCaller,
  takeServerDown,
} from '../flows.mjs';

// Each wait only turns a till that never comes back into a failure: on a
// machine busy with builds and other browsers a restart takes tens of seconds.
const wait = { timeout: 60000 };
/** A kill falls this long at most after the start of a sale's first step. */
const KILL_WINDOW_MS = 3000;
/**
 * The runner's pace: a run sends at most 25 rows and the next one follows
 * 20 s after it, so a long outbox drains in steps; the wait allows each step
 * twice that.
 */
const DRAIN_BATCH = 25;
const DRAIN_STEP_MS = 40000;

/** A small seeded generator (mulberry32): the same seed, the same kills. */
export function seededRandom(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// ---- the till, its page and its database ----

/** A till on a fixed bridge port, so that its page's origin (and storage) survives a restart. */
class TillUnderTest {
  constructor(home, bridgePort, serverUrl, browser) {
    Object.assign(this, { home, bridgePort, browser, env: { TIVRA_API_URL: serverUrl } });
    this.till = null;
    this.page = null;
  }

  async start() {
    this.till = await startTill(this.home, { port: this.bridgePort, env: this.env, withinMs: wait.timeout });
    this.page = await openPage(this.browser, this.till.info.url);
    await this.page.setViewportSize({ width: 1280, height: 800 });
  }

  /** SIGKILL of the till's process; the page dies with it. */
  async kill() {
    const { till, page } = this;
    this.till = null;
    this.page = null;
    till.process.kill('SIGKILL');
    await till.exited;
    await page.close().catch(() => {});
  }

  async stop() {
    await this.page?.close().catch(() => {});
    await this.till?.stop().catch(() => {});
  }

  /** Rows of the offline database, read through the page's SQL bridge. */
  select(query, values = []) {
    return this.page.evaluate(
      async ([q, v]) => {
        const shell = window.__TIVRA__;
        const db = await shell.invoke('plugin:sql|load', { db: 'sqlite:tivra-offline.db' });
        return shell.invoke('plugin:sql|select', { db, query: q, values: v });
      },
      [query, values],
    );
  }

  /** The queued sales: id and receipt number of each. */
  async outboxSales() {
    const rows = await this.select(
      "SELECT client_request_id AS id, json_extract(payload, '$.transactionNumber') AS number FROM outbox WHERE kind = 'sale'",
    );
    return rows.map((row) => ({ id: row.id, number: row.number }));
  }

  async outboxCount() {
    const [row] = await this.select('SELECT count(*) AS n FROM outbox');
    return Number(row.n);
  }

  scanField() {
    return this.page.getByRole('searchbox', { name: 'Search or scan a product' });
  }

  /** After a restart: the sale screen, through the PIN sign-in or the lock screen when the till shows one. */
  async reachSaleScreen() {
    const { page } = this;
    const field = this.scanField();
    const lock = page.getByText('Screen is locked');
    const signIn = page.getByText('Select your account');
    await field.or(lock).or(signIn).first().waitFor(wait);
    if (await signIn.isVisible()) await signInWithTile(page, demo.cashier);
    if (await lock.isVisible()) {
      await pressPin(page, demo.cashier.pin);
      await lock.waitFor({ state: 'detached', ...wait });
    }
    await field.waitFor(wait);
  }
}

// The number on the receipt ("#PRV-…") and in the queued sale ("POS-…") differ by their prefix only.
const numberKey = (number) => String(number ?? '').replace(/^#?[A-Z]+-/, '');

/** The quantities on the cart's lines, added up. */
function cartQuantity(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll('.cart-lines .cart-quantity-value')].reduce((sum, shown) => sum + Number(shown.textContent), 0),
  );
}

/**
 * Checkout and the payment dialog. While a change of the cart is still on
 * its way the till answers "Still updating the order. Pay in a moment" and
 * opens nothing; the cashier presses again, as it asks.
 */
async function checkout(page) {
  const dialog = page.getByRole('dialog', { name: 'Payment' });
  const stillUpdating = page.locator('.toast', { hasText: 'Still updating the order' });
  for (let press = 1; ; press++) {
    await page.getByRole('button', { name: 'Checkout' }).click(wait);
    await dialog.or(stillUpdating).first().waitFor(wait);
    if (await dialog.isVisible()) return dialog;
    if (press === 10) throw new Error('the order was still updating after 10 presses of Checkout');
    // Gone before the next press, so that the next one's answer is seen afresh; it may go by itself first.
    await stillUpdating
      .first()
      .getByRole('button', { name: 'Dismiss' })
      .click({ timeout: 5000 })
      .catch(() => {});
    await stillUpdating.first().waitFor({ state: 'detached', ...wait });
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
}

/**
 * One sale as a cashier rings it: scan, Checkout, Complete Payment, and the
 * receipt, whose number is noted as soon as it shows (`onPaid`), then New Sale.
 * After a kill the basket may already hold lines, drawn a moment after the
 * scan field: the scan is done once the cart shows more than before and
 * nothing is on its way.
 */
async function ringSale(till, product, onPaid) {
  const { page } = till;
  const field = till.scanField();
  await field.waitFor(wait);
  const before = await cartQuantity(page);
  await field.fill(product.barcode);
  await field.press('Enter');
  await waitFor(
    async () => (await cartQuantity(page)) > before && (await page.locator('.cart-line-pending').count()) === 0,
    wait.timeout,
    'the scanned product on the cart',
  );
  const dialog = await checkout(page);
  await dialog.getByRole('button', { name: 'Complete Payment' }).click(wait);
  const receipt = page.getByRole('dialog', { name: 'Receipt' });
  const number = receipt.getByText(/^#\S+$/).first();
  await number.waitFor(wait);
  onPaid(await number.innerText());
  await receipt.getByRole('button', { name: 'New Sale' }).click(wait);
  await receipt.waitFor({ state: 'detached', ...wait });
}

/**
 * Runs `work` and, when `killAfterMs` is a number, kills the till that long
 * after it began; answers whether the till was killed (then `work` may have
 * failed part way, which is what a kill does).
 */
async function withKill(till, killAfterMs, work) {
  let killing = null;
  const timer = killAfterMs === null ? null : setTimeout(() => (killing = till.kill()), killAfterMs);
  try {
    await work();
  } catch (error) {
    if (!killing) throw error;
  } finally {
    clearTimeout(timer);
  }
  if (!killing) return false;
  await killing;
  return true;
}

// ---- the stand-in's side ----

/** How many sales the stand-in holds per till request id (paid online or booked from a replay). */
async function bookedAtStandIn(server) {
  const { salesByRequest } = await server.control('GET', 'replayed');
  return new Map(Object.entries(salesByRequest));
}

// ---- the run ----

async function pickProduct(server) {
  const caller = await standCaller(server);
  const { items } = await caller.query('catalog.list', { paging: 'keyset', limit: 100, status: 'active', category: 'Dairy & Eggs' });
  const product = items.find((p) => p.variants.length === 1 && p.variants[0].barcode && Number(p.variants[0].priceUsd) < 20);
  if (!product) throw new Error('no demo product with a barcode under $20');
  return { name: product.name, barcode: product.variants[0].barcode };
}

/** The caches an offline sale is made from, filled by the signed-in till while the server answers. */
async function waitForWarmCaches(till) {
  await waitFor(
    async () => {
      const [row] = await till.select(
        'SELECT (SELECT count(*) FROM cached_products) AS products, (SELECT count(*) FROM cached_receipt_context) AS receipt, ' +
          '(SELECT count(*) FROM number_state) AS numbers, (SELECT count(*) FROM cached_printer_config) AS printers',
      );
      return [row.products, row.receipt, row.numbers, row.printers].every((n) => Number(n) > 0);
    },
    60000,
    "the till's offline caches to fill",
  );
}

export async function runKillTest({ sales, seed, killChance, drainKills, sellingMinutes = null, log = console.log }) {
  const random = seededRandom(seed);
  const figures = {
    seed,
    sales: 0,
    kills: 0,
    drainKills: 0,
    rungUnseen: 0,
    booked: 0,
    lost: 0,
    duplicated: 0,
    numberClashes: 0,
    outboxLeft: null,
  };
  const kills = [];
  const paid = [];
  const problems = [];
  const home = makeHome();
  const started = Date.now();
  let server = null;
  let browser = null;
  let till = null;
  try {
    server = await startFakeServer(await freePort());
    browser = await launchBrowser();
    till = new TillUnderTest(home, await freePort(), server.url, browser);
    await till.start();
    await openShiftOnStand(server);
    await pairAndSignIn(till.page);
    await settleAfterPinSignIn(till.page);
    await waitForWarmCaches(till);
    const product = await pickProduct(server);
    await takeServerDown(till.page, server);
    log(`seed ${seed}: ${sales} offline sales of "${product.name}", kill chance ${killChance} a sale, ${drainKills} kills in the drain`);

    const sellUntil = sellingMinutes === null ? Infinity : Date.now() + sellingMinutes * 60000;
    let attempt = 0;
    while (paid.length < sales && Date.now() < sellUntil) {
      attempt += 1;
      const killAfterMs = random() < killChance ? Math.floor(random() * KILL_WINDOW_MS) : null;
      if (await withKill(till, killAfterMs, () => ringSale(till, product, (number) => paid.push(number)))) {
        figures.kills += 1;
        const kill = { sale: paid.length + 1, attempt, phase: 'selling', afterMs: killAfterMs, backMs: null };
        kills.push(kill);
        const killedAt = Date.now();
        await till.start();
        await till.reachSaleScreen();
        kill.backMs = Date.now() - killedAt;
      }
      if (attempt % 50 === 0) log(`  ${paid.length} paid, ${figures.kills} kills, ${Math.round((Date.now() - started) / 1000)} s`);
    }
    figures.sales = paid.length;
    if (paid.length < sales) log(`  the selling time is up: ${paid.length} of ${sales} sales paid`);

    const queued = await till.outboxSales();
    const queuedByNumber = new Map();
    for (const sale of queued) {
      const key = numberKey(sale.number);
      queuedByNumber.set(key, (queuedByNumber.get(key) ?? 0) + 1);
    }
    figures.numberClashes = [...queuedByNumber.values()].filter((n) => n > 1).length;
    const missingBeforeDrain = paid.filter((number) => !queuedByNumber.has(numberKey(number)));
    if (missingBeforeDrain.length > 0) problems.push(`paid but not in the outbox: ${missingBeforeDrain.join(', ')}`);
    figures.rungUnseen = queued.length - paid.length;

    log(`  ${queued.length} queued after ${Math.round((Date.now() - started) / 1000)} s; the stand-in answers again`);
    // The server answers again; the drain is cut short by kills at random moments.
    await server.control('POST', 'down', { mode: null });
    for (let k = 0; k < drainKills; k++) {
      const afterMs = Math.floor(random() * 8000);
      await new Promise((resolve) => setTimeout(resolve, afterMs));
      if ((await till.outboxCount()) === 0) break;
      await till.kill();
      figures.drainKills += 1;
      const kill = { sale: null, attempt: null, phase: 'drain', afterMs, backMs: null };
      kills.push(kill);
      const killedAt = Date.now();
      await till.start();
      kill.backMs = Date.now() - killedAt;
    }
    const drainLimitMs = 120000 + Math.ceil(queued.length / DRAIN_BATCH) * DRAIN_STEP_MS;
    await waitFor(async () => (await till.outboxCount()) === 0, drainLimitMs, 'the outbox to drain').catch((error) =>
      problems.push(error.message),
    );
    figures.outboxLeft = await till.outboxCount();

    const booked = await bookedAtStandIn(server);
    for (const sale of queued) {
      const times = booked.get(sale.id) ?? 0;
      if (times === 0) figures.lost += 1;
      if (times > 1) figures.duplicated += times - 1;
      if (times !== 1) problems.push(`queued sale ${sale.number} (${sale.id}) is at the stand-in ${times} times`);
    }
    figures.lost += missingBeforeDrain.length;
    figures.booked = [...booked.values()].reduce((sum, n) => sum + n, 0);
    if (figures.booked !== queued.length) problems.push(`the stand-in holds ${figures.booked} sales for ${queued.length} queued`);
  } catch (error) {
    problems.push(`the run stopped: ${error.stack ?? error}`);
  } finally {
    await till?.stop();
    await browser?.close();
    await server?.stop().catch(() => {});
    removeHome(home);
  }
  for (const kill of kills) {
    const back = kill.backMs === null ? 'not back' : `back ${kill.backMs} ms later`;
    log(
      `  kill ${kill.phase === 'drain' ? 'in the drain' : `at sale ${kill.sale} (attempt ${kill.attempt})`}, ${kill.afterMs} ms in, ${back}`,
    );
  }
  log(
    `kills ${figures.kills + figures.drainKills} (${figures.kills} selling, ${figures.drainKills} draining), ` +
      `sales ${figures.sales} paid (+${figures.rungUnseen} rung whose receipt a kill hid), ` +
      `booked at the stand-in ${figures.booked}, lost ${figures.lost}, duplicated ${figures.duplicated}, number clashes ${figures.numberClashes}, outbox left ${figures.outboxLeft}`,
  );
  if (figures.outboxLeft !== 0) problems.push(`the outbox still holds ${figures.outboxLeft} rows`);
  if (figures.lost || figures.duplicated || figures.numberClashes) problems.push('sales were lost, duplicated or numbered twice');
  for (const problem of problems) log(`FAULT: ${problem}`);
  return { figures, kills, problems, ok: problems.length === 0 };
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  const { values } = parseArgs({
    options: {
      sales: { type: 'string', default: '1000' },
      seed: { type: 'string' },
      'kill-chance': { type: 'string', default: '0.1' },
      'drain-kills': { type: 'string', default: '3' },
      'selling-minutes': { type: 'string' },
    },
  });
  const seed = values.seed === undefined ? Math.floor(Math.random() * 2 ** 31) : Number(values.seed);
  const result = await runKillTest({
    sales: Number(values.sales),
    seed,
    killChance: Number(values['kill-chance']),
    drainKills: Number(values['drain-kills']),
    sellingMinutes: values['selling-minutes'] === undefined ? null : Number(values['selling-minutes']),
  });
  process.exit(result.ok ? 0 : 1);
}
