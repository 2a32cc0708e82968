// The durable store's one database handle and its statement helpers. The
// handle is opened on first use and kept; a failed open is forgotten, so the
// next call opens again.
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

export async function selectRows<Row>(query: string, values: readonly SqlValue[] = []): Promise<Row[]> {
  const db = await offlineDatabase();
  return db.select<Row>(query, values);
}

export async function run(query: string, values: readonly SqlValue[] = []): Promise<number> {
  const db = await offlineDatabase();
  return (await db.execute(query, values)).rowsAffected;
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
