// The trigram table of the catalogue in listing order, by blocks.
//
// Every product with a sort key has a block in `cached_product_blocks`, and
// its entry in the trigram table `cached_products_trigrams` has the rowid
// (block << 40) | the product's rowid. Within a business the blocks never
// fall along the listing order (sort key, then id): the triggers give a row
// written or moved the block of the row before it in the listing (or of the
// one after it when it comes first). So the trigram table answers a search's
// hits block by block in listing order, though in no order within a block,
// and a page of a search needs only the hits up to the end of the block in
// which its last row lies: the trigram lists of common trigrams are walked
// only that far, and only those hits are sorted.
//
// Rows placed one by one pile into the blocks around them (a first crawl
// puts every product in block 0), so after every full write, when a block
// has grown well past BLOCK_ROWS, the store evens them out again into blocks
// of BLOCK_ROWS. The new numbers are above every number the business has,
// given from the end of the listing backwards, a thousand rows a statement:
// every state in between keeps the order, so a search or a delta may run
// between any two statements.
import type { SqlValue } from "./sql";
import { countOf, run, selectRows } from "./sqlite-db";

/**
 * The low bits of a trigram rowid that hold the product's rowid; SQLite gives
 * a new row one more than the largest rowid, which stays far below this.
 */
export const ROW_BITS = 40;
export const ROW_MASK = 2 ** ROW_BITS - 1;
export const BLOCK_ROWS = 256;
/** A block this much larger than BLOCK_ROWS makes the next full write even them out. */
const UNEVEN_ROWS = 4 * BLOCK_ROWS;
/** Rows renumbered a statement: a fraction of a second of work on a busy till. */
const RENUMBER_ROWS = 4 * BLOCK_ROWS;
/** Pages of the trigram table merged a statement, and the most statements one merge takes. */
const MERGE_PAGES = 500;
const MERGE_STEPS = 1000;
/** Numbers spared above the row count, for rows written while blocks are evened out. */
const SPARE_BLOCKS = 64;
/** Blocks stay below this, so that (block + 1) << ROW_BITS stays a positive 64-bit integer. */
const TOP_BLOCK = 2 ** 22;

interface BlockState {
  uneven: number;
  top: number | null;
  n: number;
}

/** Evens out the blocks of a business when one has grown well past BLOCK_ROWS. */
export async function evenBlocks(businessId: string): Promise<void> {
  const [state] = await selectRows<BlockState>(
    "SELECT EXISTS (SELECT 1 FROM cached_product_blocks WHERE business_id = $1 GROUP BY block " +
      `HAVING count(*) > ${UNEVEN_ROWS}) AS uneven, max(block) AS top, count(*) AS n ` +
      "FROM cached_product_blocks WHERE business_id = $1",
    [businessId],
  );
  if (!state || Number(state.uneven) === 0) return;
  const top = Number(state.top ?? 0);
  const highest = top + Math.ceil(Number(state.n) / BLOCK_ROWS) + SPARE_BLOCKS;
  if (highest >= TOP_BLOCK) {
    await renumberAll(businessId);
  } else {
    await renumberFromTheEnd(businessId, top, highest);
  }
  await mergeTrigrams();
}

// The renumbering leaves the trigram table in many small segments with the
// entries it replaced; merged, a walk reads each trigram list in one. The
// merge goes a few hundred pages a statement, not in one, so that a sale's
// writes never wait seconds behind it: a step with nothing left to merge
// changes fewer than two rows. Other writes between the steps only make a
// step look busier, so the steps are bounded too.
async function mergeTrigrams(): Promise<void> {
  const changes = async () => countOf(await selectRows<{ n: number }>("SELECT total_changes() AS n"));
  for (let step = 0; step < MERGE_STEPS; step++) {
    const before = await changes();
    await run(`INSERT INTO cached_products_trigrams (cached_products_trigrams, rank) VALUES ('merge', -${MERGE_PAGES})`);
    if ((await changes()) - before < 2) return;
  }
}

const LISTED = "FROM cached_products AS p WHERE p.business_id = $1 AND p.sort_key IS NOT NULL";

function renumber(numbers: string, rows: string, values: SqlValue[]): Promise<number> {
  return run(
    `UPDATE cached_product_blocks SET block = v.block FROM (SELECT p.rowid AS r, ${numbers} AS block ${rows}) AS v ` +
      "WHERE cached_product_blocks.product_row = v.r AND cached_product_blocks.block <> v.block",
    values,
  );
}

async function renumberFromTheEnd(businessId: string, top: number, highest: number): Promise<void> {
  let before: { sort_key: string; id: string } | null = null;
  let next = highest;
  const below = (values: SqlValue[]) => {
    if (before === null) return "";
    values.push(before.sort_key, before.id);
    return ` AND (p.sort_key, p.id) < ($${values.length - 1}, $${values.length})`;
  };
  while (next > top) {
    const edgeValues: SqlValue[] = [businessId];
    const [edge] = await selectRows<{ sort_key: string; id: string }>(
      `SELECT p.sort_key, p.id ${LISTED}${below(edgeValues)} ORDER BY p.sort_key DESC, p.id DESC LIMIT 1 OFFSET ${RENUMBER_ROWS - 1}`,
      edgeValues,
    );
    const values: SqlValue[] = [businessId, next];
    let range = below(values);
    if (edge) {
      values.push(edge.sort_key, edge.id);
      range += ` AND (p.sort_key, p.id) >= ($${values.length - 1}, $${values.length})`;
    }
    // Rows written since the edge was found may make the range longer; its
    // first rows then share the lowest new number, which keeps the order.
    await renumber(
      `max(${top + 1}, $2 - (row_number() OVER (ORDER BY p.sort_key DESC, p.id DESC) - 1) / ${BLOCK_ROWS})`,
      `${LISTED}${range}`,
      values,
    );
    if (!edge) return;
    before = edge;
    next -= RENUMBER_ROWS / BLOCK_ROWS;
  }
}

/** Numbers every block of the business again from 0, in one statement. */
function renumberAll(businessId: string): Promise<number> {
  return renumber(`(row_number() OVER (ORDER BY p.sort_key, p.id) - 1) / ${BLOCK_ROWS}`, LISTED, [businessId]);
}

/**
 * The common tables `first` and `page` of a search's page: `page` holds the
 * rowids, listing keys and ids (`r`, `s`, `i`) of at most `limit` rows.
 * `phrase` is the placeholder of the trigram query; `where` the terms on the
 * product `c`; `after` the placeholders of the page's listing key, when it
 * has one. The first `limit` hits that pass are taken in the trigram
 * table's order; the page's rows are among them and the hits after them to
 * the end of the block the last of them lies in, which are walked next.
 */
export function blockPage(phrase: string, where: string, after: [string, string] | null, limit: number): string {
  // Rows after the page's key lie in the block of the last row at or before
  // it, or later.
  const from =
    after === null
      ? ""
      : " AND h.rowid >= coalesce((SELECT b.block FROM cached_products AS a CROSS JOIN cached_product_blocks AS b " +
        `ON b.product_row = a.rowid WHERE a.business_id = $1 AND (a.sort_key, a.id) <= (${after[0]}, ${after[1]}) ` +
        `ORDER BY a.sort_key DESC, a.id DESC LIMIT 1), 0) << ${ROW_BITS}`;
  const walk = (bound: string, tail: string) =>
    `SELECT h.rowid AS k, c.rowid AS r, c.sort_key AS s, c.id AS i FROM cached_products_trigrams AS h ` +
    `CROSS JOIN cached_products AS c ON c.rowid = h.rowid & ${ROW_MASK} ` +
    `WHERE h.cached_products_trigrams MATCH ${phrase}${bound} AND +c.business_id = $1${where} ${tail}`;
  const last = "(SELECT max(k) FROM first)";
  const rest = walk(` AND h.rowid > ${last} AND h.rowid < ((${last} >> ${ROW_BITS}) + 1) << ${ROW_BITS}`, "");
  return (
    `first AS MATERIALIZED (${walk(from, `ORDER BY h.rowid LIMIT ${limit}`)}), ` +
    `page AS (SELECT r, s, i FROM first UNION ALL SELECT r, s, i FROM (${rest}) ORDER BY s, i LIMIT ${limit})`
  );
}

/** Above this many hits a count walks the listing instead of testing each hit. */
export const COUNTED_HITS = 20_000;

/** A search's count: its hits tested, as the product `c` with `where`, or `walk` when there are too many. */
export function blockCount(phrase: string, where: string, walk: string): string {
  const many = `(SELECT count(*) FROM (SELECT 1 FROM cached_products_trigrams WHERE cached_products_trigrams MATCH ${phrase} LIMIT ${COUNTED_HITS + 1})) > ${COUNTED_HITS}`;
  const tested =
    `SELECT count(*) FROM cached_products_trigrams AS h CROSS JOIN cached_products AS c ON c.rowid = h.rowid & ${ROW_MASK} ` +
    `WHERE h.cached_products_trigrams MATCH ${phrase} AND +c.business_id = $1${where}`;
  return `SELECT CASE WHEN ${many} THEN (${walk}) ELSE (${tested}) END AS n`;
}
