// The durable store's one database handle, its statement helpers, and the
// page's own transactions. The handle is opened on first use and kept; a
// failed open is forgotten, so the next call opens again.
//
// A transaction the page holds spans several bridge calls on the till's one
// connection. While it is open every other call of the page waits, and it
// begins only once the calls already sent have answered, so that no write of
// another module lands inside it and is rolled back with it. The till holds
// the calls of other pages while it is open; the page never rolls back a
// transaction it did not open.
import { load, type SqlDatabase, type SqlValue } from "./sql";

/** At most this many rows go into one multi-row statement. */
export const BATCH_ROWS = 200;

let opening: Promise<SqlDatabase> | null = null;

export function offlineDatabase(): Promise<SqlDatabase> {
  if (!opening) {
    opening = load();
    opening.catch(() => {
      opening = null;
    });
  }
  return opening;
}

export function chunks<T>(items: readonly T[], size: number): T[][] {
  const out: T[][] = [];
  for (let i = 0; i < items.length; i += size) out.push(items.slice(i, i + size));
  return out;
}

/** "($1, $2, $3), ($4, $5, $6)" for rows of `width` values, numbered from `first`. */
export function rowPlaceholders(rows: number, width: number, first = 1): string {
  const groups: string[] = [];
  for (let row = 0; row < rows; row++) {
    const cells: string[] = [];
    for (let column = 0; column < width; column++) cells.push(`$${first + row * width + column}`);
    groups.push(`(${cells.join(", ")})`);
  }
  return groups.join(", ");
}

/** "$3, $4, $5" for a list of `count` values, numbered from `first`. */
export function listPlaceholders(count: number, first = 1): string {
  return Array.from({ length: count }, (_, i) => `$${first + i}`).join(", ");
}

let openTransaction: Promise<unknown> | null = null;
const inFlight = new Set<Promise<unknown>>();

const settled = (call: Promise<unknown>) =>
  call.then(
    () => undefined,
    () => undefined,
  );

/** Sends a call once no transaction is open, and keeps it in flight until it answers. */
async function outsideTransaction<T>(call: (db: SqlDatabase) => Promise<T>): Promise<T> {
  const db = await offlineDatabase();
  while (openTransaction) await settled(openTransaction);
  const sent = call(db);
  inFlight.add(sent);
  void settled(sent).then(() => inFlight.delete(sent));
  return sent;
}

export function selectRows<Row>(query: string, values: readonly SqlValue[] = []): Promise<Row[]> {
  return outsideTransaction((db) => db.select<Row>(query, values));
}

export async function run(query: string, values: readonly SqlValue[] = []): Promise<number> {
  return (await outsideTransaction((db) => db.execute(query, values))).rowsAffected;
}

/** The statements of one transaction; the plain helpers would wait for it to end. */
export interface Transaction {
  run(query: string, values?: readonly SqlValue[]): Promise<number>;
  select<Row>(query: string, values?: readonly SqlValue[]): Promise<Row[]>;
}

// A transaction found open is never this page's (it runs one at a time):
// the till ends one that a vanished page left, and one of another page is
// that page's to end, so BEGIN's failure is the caller's.
function begin(db: SqlDatabase): Promise<unknown> {
  return db.execute("BEGIN IMMEDIATE");
}

/**
 * Runs `work` in one transaction: it commits when `work` answers and rolls
 * back when `work` or the commit fails, so that its writes land all or none.
 */
export async function inTransaction<T>(work: (tx: Transaction) => Promise<T>): Promise<T> {
  const db = await offlineDatabase();
  for (;;) {
    while (openTransaction) await settled(openTransaction);
    if (inFlight.size === 0) break;
    await Promise.all([...inFlight].map(settled));
  }
  const tx: Transaction = {
    run: async (query, values = []) => (await db.execute(query, values)).rowsAffected,
    select: (query, values = []) => db.select(query, values),
  };
  const body = (async () => {
    await begin(db);
    try {
      const result = await work(tx);
      await db.execute("COMMIT");
      return result;
    } catch (error) {
      await db.execute("ROLLBACK").catch(() => undefined);
      throw error;
    }
  })();
  openTransaction = body;
  try {
    return await body;
  } finally {
    if (openTransaction === body) openTransaction = null;
  }
}

/** Runs one multi-row statement per batch: `head` VALUES (…), (…) `tail`. */
export async function insertBatches(head: string, tail: string, rows: readonly (readonly SqlValue[])[], width: number): Promise<void> {
  for (const batch of chunks(rows, BATCH_ROWS)) {
    await run(`${head} VALUES ${rowPlaceholders(batch.length, width)} ${tail}`.trim(), batch.flat());
  }
}

export function parseJson<T = unknown>(text: unknown): T | null {
  if (typeof text !== "string") return null;
  try {
    return JSON.parse(text) as T;
  } catch {
    return null;
  }
}

export function countOf(rows: { n?: unknown }[]): number {
  return Number(rows[0]?.n ?? 0) || 0;
}
