#!/usr/bin/env node
// The till's promise that a customer's sale is taken once, and that the
// cashier knows it was, tried the hard way: a till on the browser bridge
// rings customers through the sale screen and the payment dialog, in
// stretches online and offline (the stand-in server unreachable), each
// customer buying a product of their own, and its process is killed with
// SIGKILL (the page goes with it) at random instants of a sale and in the
// instant after Complete Payment; each time it is started again in the same
// data folder and the cashier goes on: a customer whose sale the restarted
// till says went through is done, any other is rung again. The outbox then
// drains to the stand-in, killed at moments spread over the whole drain,
// and the run counts each customer's line at the stand-in beside the
// request ids:
//   - lost: a customer whose sale was shown (or told) as paid, not at the stand-in;
//   - doubled: a customer whose product is in two sales, or a request id booked twice;
//   - taken but not shown: at the stand-in once, its receipt never on screen;
//     each must have been told by the restarted till ("The last sale before
//     the till stopped went through") or marked shown as the kill fell;
//   - no two queued sales share a receipt number, and the outbox ends empty.
// It prints the seed, every kill (customer, aim, delay) and the figures, and
// exits 1 when a check fails.
//
//   node tests/e2e/reliability/till-kill.mjs [--sales N] [--seed S] [--kill-chance P] [--drain-kills K] [--block B] [--selling-minutes M]
//
// --sales is the number of customers; --block the customers of each online
// or offline stretch (the last stretch is offline, so the final drain has
// rows). With --selling-minutes the selling stops after that long even when
// fewer customers were served, so that a run on a slow machine still drains
// and checks what it rang. The seed fixes where the kills fall and how long
// after their mark each comes; the page's own pace decides what it was
// doing then, so a failure is replayed by its seed on the same kind of machine.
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
  takeServerDown,
  watchServerRequests,
} from '../flows.mjs';

// Each wait only turns a till that never comes back into a failure: on a
// machine busy with builds and other browsers a restart takes tens of seconds.
const wait = { timeout: 60000 };
/** A kill aimed at a sale falls this long at most after the start of its first step. */
const KILL_WINDOW_MS = 3000;
/** A kill aimed at the payment falls this long at most after Complete Payment was pressed. */
const PAY_KILL_WINDOW_MS = 600;
/**
 * The runner's pace: a run sends at most 25 rows and the next one follows
 * 20 s after it, so a long outbox drains in steps; the wait allows each step
 * twice that, and the drain's kills are shared out over its steps.
 */
const DRAIN_BATCH = 25;
const DRAIN_STEP_MS = 40000;
/** A kill in the drain falls this long at most after its batch is reached. */
const BATCH_KILL_WINDOW_MS = 2000;
/** How long a restarted till has to tell a sale it took whose receipt never showed. */
const NOTICE_WITHIN_MS = 20000;
/** How long the cashier looks for a notice after a restart that has none to give. */
const NOTICE_GLANCE_MS = 1500;
const NOTICE_TITLE = 'The last sale before the till stopped went through';
const SHOWN_MARK_KEY = 'pos:receipt-shown.reg_front';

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

  /** The queued sales: id, receipt number and the variants on their lines. */
  async outboxSales() {
    const rows = await this.select(
      "SELECT client_request_id AS id, json_extract(payload, '$.transactionNumber') AS number, payload FROM outbox WHERE kind = 'sale'",
    );
    return rows.map((row) => ({ id: row.id, number: row.number, variants: JSON.parse(row.payload).lines.map((line) => line.variantId) }));
  }

  async outboxCount() {
    const [row] = await this.select('SELECT count(*) AS n FROM outbox');
    return Number(row.n);
  }

  /** The names of the sale whose receipt the page marked as shown last. */
  async shownMark() {
    return this.page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? '[]'), SHOWN_MARK_KEY);
  }

  scanField() {
    return this.page.getByRole('searchbox', { name: 'Search or scan a product' });
  }

  notice() {
    return this.page.getByRole('alert', { name: NOTICE_TITLE });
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

  /** The notice's number ("#…") once it shows within `withinMs`, dismissed; null when none showed. */
  async takeNotice(withinMs) {
    const notice = this.notice();
    const showed = await notice
      .waitFor({ timeout: withinMs })
      .then(() => true)
      .catch(() => false);
    if (!showed) return null;
    const number = (await notice.innerText()).match(/#(\S+)/)?.[1] ?? '';
    await notice.getByRole('button', { name: 'Dismiss' }).click(wait);
    await notice.waitFor({ state: 'detached', ...wait });
    return number;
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
 * One customer's sale as a cashier rings it: the product scanned (unless
 * the basket a kill left already holds it), Checkout, Complete Payment
 * (`onPaying` the moment it is pressed), and the receipt, whose number is
 * noted as soon as it shows (`onPaid`), then New Sale.
 */
async function ringSale(till, product, { onPaying, onPaid }) {
  const { page } = till;
  const field = till.scanField();
  await field.waitFor(wait);
  if ((await cartQuantity(page)) === 0) {
    await field.fill(product.barcode);
    await field.press('Enter');
  }
  await waitFor(
    async () => (await cartQuantity(page)) > 0 && (await page.locator('.cart-line-pending').count()) === 0,
    wait.timeout,
    'the scanned product on the cart',
  );
  const dialog = await checkout(page);
  await dialog.getByRole('button', { name: 'Complete Payment' }).click(wait);
  onPaying();
  const receipt = page.getByRole('dialog', { name: 'Receipt' });
  const number = receipt.getByText(/^#\S+$/).first();
  await number.waitFor(wait);
  onPaid((await number.innerText()).slice(1));
  await receipt.getByRole('button', { name: 'New Sale' }).click(wait);
  await receipt.waitFor({ state: 'detached', ...wait });
}

/**
 * Runs `ring` with a kill planned by `aim`: none (null), `{ at: 'sale', afterMs }`
 * from the start, or `{ at: 'pay', afterMs }` from the press of Complete
 * Payment. Answers whether the till was killed (then the sale may have
 * stopped part way, which is what a kill does).
 */
async function withKill(till, aim, ring) {
  let killing = null;
  let timer = null;
  const arm = () => {
    if (timer === null) timer = setTimeout(() => (killing = till.kill()), aim.afterMs);
  };
  if (aim?.at === 'sale') arm();
  try {
    await ring({ onPaying: () => aim?.at === 'pay' && arm() });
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

/**
 * Every sale the stand-in holds, paid online or booked from a replay, with
 * its receipt number and products, and how many it holds per request id.
 */
async function heldAtStandIn(server) {
  const [{ sales: paid }, { sales: replayed, salesByRequest }] = await Promise.all([
    server.control('GET', 'sales'),
    server.control('GET', 'replayed'),
  ]);
  const products = (facts) => facts.lines.map((line) => line.productId);
  return {
    sales: [
      ...paid.map((sale) => ({ way: 'online', number: sale.receipt.transactionNumber, products: products(sale.facts) })),
      ...replayed.map((sale) => ({ way: 'replayed', number: sale.answer.transactionNumber, products: products(sale.facts) })),
    ],
    byRequest: new Map(Object.entries(salesByRequest)),
  };
}

// ---- the run ----

/** The caches an offline sale is made from, filled by the signed-in till while the server answers: the whole catalogue. */
async function waitForWarmCaches(till) {
  await waitFor(
    async () => {
      const [row] = await till.select(
        "SELECT (SELECT count(*) FROM cached_products) AS products, (SELECT row_count FROM cache_meta WHERE entity = 'catalog') AS listed, " +
          '(SELECT count(*) FROM cached_receipt_context) AS receipt, (SELECT count(*) FROM number_state) AS numbers, ' +
          '(SELECT count(*) FROM cached_printer_config) AS printers',
      );
      const crawled = row.listed !== null && Number(row.products) >= Number(row.listed);
      return crawled && [row.products, row.receipt, row.numbers, row.printers].every((n) => Number(n) > 0);
    },
    120000,
    "the till's offline caches to fill",
  );
}

/** One product per customer, each sold by its one barcode, in a piece, without choices to make. */
async function pickProducts(till, count, random) {
  const rows = await till.select('SELECT payload FROM cached_products');
  const fits = rows
    .map((row) => JSON.parse(row.payload))
    .filter((p) => {
      const [variant, ...others] = p.variants ?? [];
      const stock = variant?.availableStock;
      return (
        variant &&
        others.length === 0 &&
        variant.barcode &&
        Number(variant.priceUsd) < 20 &&
        p.productType === 'simple' &&
        !p.hasModifiers &&
        !p.sellsFromRecipe &&
        p.uomAbbreviation === 'pc' &&
        (stock === null || stock === undefined || stock > 5)
      );
    })
    .map((p) => ({ id: p.id, variantId: p.variants[0].id, name: p.name, barcode: p.variants[0].barcode }));
  if (fits.length < count) throw new Error(`only ${fits.length} demo products fit, for ${count} customers`);
  // A seeded shuffle, so each run's customers buy from across the catalogue.
  for (let i = fits.length - 1; i > 0; i--) {
    const j = Math.floor(random() * (i + 1));
    [fits[i], fits[j]] = [fits[j], fits[i]];
  }
  return fits.slice(0, count);
}

/** Online or offline for each customer: stretches of `block`, the last one offline. */
function wayOf(customer, sales, block) {
  const stretches = Math.ceil(sales / block);
  return (stretches - 1 - Math.floor(customer / block)) % 2 === 0 ? 'offline' : 'online';
}

async function bringServerBack(till, server) {
  const probes = watchServerRequests(till.page, server.url);
  await server.control('POST', 'down', { mode: null });
  await waitFor(() => probes.answered >= 1, 30000, 'the till to reach the stand-in again').catch(() => {});
}

/** Where the sale of a customer who bought `product` is now: the stand-in's and the outbox's sales with it. */
async function takenSalesOf(till, server, product) {
  // The outbox first: a row the drain sends meanwhile is then seen in both, never in neither.
  const queued = await till.outboxSales();
  const held = await heldAtStandIn(server);
  return [
    ...held.sales.filter((sale) => sale.products.includes(product.id)).map((sale) => sale.number),
    ...queued.filter((sale) => sale.variants.includes(product.variantId)).map((sale) => sale.number),
  ];
}

export async function runKillTest({ sales, seed, killChance, drainKills, block = null, sellingMinutes = null, log = console.log }) {
  const random = seededRandom(seed);
  const stretch = block ?? Math.max(5, Math.round(sales / 20));
  const figures = {
    seed,
    customers: 0,
    kills: 0,
    drainKills: 0,
    shownPaid: 0,
    told: 0,
    shownAsStopped: 0,
    untold: 0,
    falseNotices: 0,
    online: 0,
    replayed: 0,
    lost: 0,
    doubled: 0,
    requestIds: 0,
    doubledIds: 0,
    numberClashes: 0,
    outboxLeft: null,
  };
  const kills = [];
  // Per customer: the product, and how the cashier learnt the sale went through.
  const customers = [];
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
    const products = await pickProducts(till, sales, random);
    log(
      `seed ${seed}: ${sales} customers in stretches of ${stretch} online and offline, kill chance ${killChance} a sale, ` +
        `${drainKills} kills in the drain`,
    );

    const sellUntil = sellingMinutes === null ? Infinity : Date.now() + sellingMinutes * 60000;
    let serverUp = true;
    let attempt = 0;
    for (let c = 0; c < sales && Date.now() < sellUntil; c++) {
      const way = wayOf(c, sales, stretch);
      if (way === 'offline' && serverUp) await takeServerDown(till.page, server);
      if (way === 'online' && !serverUp) await bringServerBack(till, server);
      serverUp = way === 'online';
      const customer = { product: products[c], way, shown: null, told: null, shownAtKill: null };
      customers.push(customer);
      while (customer.shown === null && customer.told === null && customer.shownAtKill === null) {
        attempt += 1;
        const aim = random() < killChance ? aimOf(random) : null;
        const ring = (hooks) => ringSale(till, customer.product, { ...hooks, onPaid: (number) => (customer.shown = number) });
        if (!(await withKill(till, aim, ring))) continue;
        figures.kills += 1;
        const kill = { customer: c + 1, attempt, way, aim, backMs: null, told: null };
        kills.push(kill);
        const killedAt = Date.now();
        await till.start();
        await till.reachSaleScreen();
        kill.backMs = Date.now() - killedAt;
        // The cashier reads the restarted till: a sale it says went through is not rung again.
        const taken = customer.shown === null ? await takenSalesOf(till, server, customer.product) : [];
        // Killed between the receipt showing and the run reading it: the page marked it as it showed.
        const mark = await till.shownMark();
        customer.shownAtKill = taken.find((number) => mark.some((name) => numberKey(name) === numberKey(number))) ?? null;
        const expected = taken.length > 0 && customer.shownAtKill === null;
        const told = await till.takeNotice(expected ? NOTICE_WITHIN_MS : NOTICE_GLANCE_MS);
        kill.told = told;
        if (told === null) continue;
        if (!expected || !taken.some((number) => numberKey(number) === numberKey(told))) {
          figures.falseNotices += 1;
          log(`  a notice of #${told} after the kill at customer ${c + 1}, whose sale ${customer.shown ? 'showed' : 'is not it'}`);
        } else customer.told = told;
      }
      if (attempt % 50 === 0) log(`  ${c + 1} customers, ${figures.kills} kills, ${Math.round((Date.now() - started) / 1000)} s`);
    }
    figures.customers = customers.length;
    if (customers.length < sales) log(`  the selling time is up: ${customers.length} of ${sales} customers served`);

    const queued = await till.outboxSales();
    figures.numberClashes = countClashes(queued);
    log(`  ${queued.length} queued after ${Math.round((Date.now() - started) / 1000)} s; the stand-in answers again`);
    if (!serverUp) await bringServerBack(till, server);
    const drainLimitMs = 120000 + Math.ceil(queued.length / DRAIN_BATCH) * DRAIN_STEP_MS;
    await killThroughDrain(till, queued.length, drainKills, random, kills, figures, drainLimitMs);
    await waitFor(async () => (await till.outboxCount()) === 0, drainLimitMs, 'the outbox to drain').catch((error) =>
      problems.push(error.message),
    );
    figures.outboxLeft = await till.outboxCount();
    await countAtStandIn(server, customers, figures, problems);
  } catch (error) {
    problems.push(`the run stopped: ${error.stack ?? error}`);
  } finally {
    await till?.stop();
    await browser?.close();
    await server?.stop().catch(() => {});
    removeHome(home);
  }
  report(kills, figures, problems, log);
  return { figures, kills, problems, ok: problems.length === 0 };
}

/** Half the kills at any instant of a sale, half in the instant after Complete Payment. */
function aimOf(random) {
  return random() < 0.5
    ? { at: 'sale', afterMs: Math.floor(random() * KILL_WINDOW_MS) }
    : { at: 'pay', afterMs: Math.floor(random() * PAY_KILL_WINDOW_MS) };
}

function countClashes(queued) {
  const byNumber = new Map();
  for (const sale of queued) byNumber.set(numberKey(sale.number), (byNumber.get(numberKey(sale.number)) ?? 0) + 1);
  return [...byNumber.values()].filter((n) => n > 1).length;
}

/**
 * Kills the till through the whole drain: the kills are shared out over its
 * batches, and each waits until the drain has reached its batch (the rows
 * of the batches before it are sent), then falls at a random instant of
 * that batch's sending, as long as rows are left.
 */
async function killThroughDrain(till, rows, drainKills, random, kills, figures, limitMs) {
  const batches = Math.max(1, Math.ceil(rows / DRAIN_BATCH));
  for (let k = 0; k < drainKills; k++) {
    const batch = Math.floor((k * batches) / drainKills);
    const reached = async () => {
      const left = await till.outboxCount();
      return left === 0 || rows - left >= batch * DRAIN_BATCH;
    };
    await waitFor(reached, limitMs, `the drain to reach batch ${batch + 1}`);
    const afterMs = Math.floor(random() * BATCH_KILL_WINDOW_MS);
    await new Promise((resolve) => setTimeout(resolve, afterMs));
    const left = await till.outboxCount();
    if (left === 0) break;
    await till.kill();
    figures.drainKills += 1;
    const kill = { customer: null, attempt: null, way: 'drain', aim: { at: 'drain', afterMs }, batch, left, backMs: null, told: null };
    kills.push(kill);
    const killedAt = Date.now();
    await till.start();
    kill.backMs = Date.now() - killedAt;
  }
}

/** Each customer's line at the stand-in, and the request ids beside them. */
async function countAtStandIn(server, customers, figures, problems) {
  const held = await heldAtStandIn(server);
  figures.online = held.sales.filter((sale) => sale.way === 'online').length;
  figures.replayed = held.sales.filter((sale) => sale.way === 'replayed').length;
  customers.forEach((customer, index) => {
    const who = `customer ${index + 1} (${customer.way}, "${customer.product.name}")`;
    const sales = held.sales.filter((sale) => sale.products.includes(customer.product.id));
    if (customer.shown !== null) figures.shownPaid += 1;
    if (customer.told !== null) figures.told += 1;
    if (customer.shownAtKill !== null) figures.shownAsStopped += 1;
    const paidAs = customer.shown ?? customer.told ?? customer.shownAtKill;
    if (sales.length === 0 && paidAs !== null) {
      figures.lost += 1;
      problems.push(`${who} was shown or told #${paidAs} as paid; the stand-in holds no sale of it`);
    }
    if (sales.length > 1) {
      figures.doubled += sales.length - 1;
      problems.push(`${who} is in ${sales.length} sales at the stand-in: ${sales.map((sale) => sale.number).join(', ')}`);
    }
    if (sales.length === 1 && paidAs === null) {
      figures.untold += 1;
      problems.push(`${who} was taken as ${sales[0].number} but its receipt never showed and the restarted till did not say so`);
    }
  });
  figures.requestIds = held.byRequest.size;
  for (const [id, times] of held.byRequest) {
    if (times > 1) {
      figures.doubledIds += times - 1;
      problems.push(`request id ${id} is booked ${times} times at the stand-in`);
    }
  }
}

function report(kills, figures, problems, log) {
  for (const kill of kills) {
    const back = kill.backMs === null ? 'not back' : `back ${kill.backMs} ms later`;
    const where =
      kill.way === 'drain'
        ? `in the drain's batch ${kill.batch + 1} with ${kill.left} rows left, ${kill.aim.afterMs} ms in`
        : `at customer ${kill.customer} (${kill.way}, attempt ${kill.attempt}), ${kill.aim.afterMs} ms after ${kill.aim.at === 'pay' ? 'Complete Payment' : 'the sale began'}`;
    log(`  kill ${where}, ${back}${kill.told ? `, told of #${kill.told}` : ''}`);
  }
  const f = figures;
  log(
    `kills ${f.kills + f.drainKills} (${f.kills} selling, ${f.drainKills} draining); customers ${f.customers}: ` +
      `shown paid ${f.shownPaid}, taken but not shown ${f.told + f.shownAsStopped + f.untold} ` +
      `(told after the restart ${f.told}, marked shown as the kill fell ${f.shownAsStopped}, untold ${f.untold}), ` +
      `lost ${f.lost}, doubled ${f.doubled}; notices of no such sale ${f.falseNotices}`,
  );
  log(
    `at the stand-in ${f.online + f.replayed} sales (${f.online} paid online, ${f.replayed} replayed) under ${f.requestIds} request ids, ` +
      `ids booked twice ${f.doubledIds}, number clashes ${f.numberClashes}, outbox left ${f.outboxLeft}`,
  );
  if (f.outboxLeft !== 0) problems.push(`the outbox still holds ${f.outboxLeft} rows`);
  if (f.numberClashes) problems.push(`${f.numberClashes} receipt numbers are on two queued sales`);
  for (const problem of problems) log(`FAULT: ${problem}`);
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  const { values } = parseArgs({
    options: {
      sales: { type: 'string', default: '1000' },
      seed: { type: 'string' },
      'kill-chance': { type: 'string', default: '0.1' },
      'drain-kills': { type: 'string', default: '3' },
      block: { type: 'string' },
      'selling-minutes': { type: 'string' },
    },
  });
  const seed = values.seed === undefined ? Math.floor(Math.random() * 2 ** 31) : Number(values.seed);
  const result = await runKillTest({
    sales: Number(values.sales),
    seed,
    killChance: Number(values['kill-chance']),
    drainKills: Number(values['drain-kills']),
    block: values.block === undefined ? null : Number(values.block),
    sellingMinutes: values['selling-minutes'] === undefined ? null : Number(values['selling-minutes']),
  });
  process.exit(result.ok ? 0 : 1);
}
