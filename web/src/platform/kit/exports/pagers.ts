// Fetching every row of a list for an export, one request after another:
// by offset until a page comes back empty or the total is reached, by cursor
// in batches of 5,000 until no cursor is left, or by page number. Each
// yields its batches with the progress so far, and stops between requests
// when its signal is aborted.

export interface Progress {
  loaded: number;
  /** The total the server reported, when it reports one. */
  total: number | null;
}

export interface Batch<Row> extends Progress {
  rows: Row[];
}

export const CURSOR_BATCH = 5000;

/** The reason an export stopped because the person cancelled it. */
export class ExportCancelled extends Error {
  constructor() {
    super("export cancelled");
    this.name = "ExportCancelled";
  }
}

export function isExportCancelled(error: unknown): error is ExportCancelled {
  return error instanceof ExportCancelled || (error instanceof DOMException && error.name === "AbortError");
}

function checkSignal(signal: AbortSignal | undefined): void {
  if (signal?.aborted) throw new ExportCancelled();
}

export interface OffsetPage<Row> {
  rows: Row[];
  total?: number | null;
}

/** Pages asked for by the number of rows received so far. */
export async function* pagesByOffset<Row>(
  fetchPage: (offset: number, signal?: AbortSignal) => Promise<OffsetPage<Row>>,
  signal?: AbortSignal,
): AsyncGenerator<Batch<Row>> {
  let loaded = 0;
  for (;;) {
    checkSignal(signal);
    const page = await fetchPage(loaded, signal);
    checkSignal(signal);
    if (page.rows.length === 0) return;
    loaded += page.rows.length;
    const total = page.total ?? null;
    yield { rows: page.rows, loaded, total };
    if (total !== null && loaded >= total) return;
  }
}

export interface CursorPage<Row> {
  rows: Row[];
  nextCursor: string | null | undefined;
  total?: number | null;
}

/** Batches of `limit` rows following the server's cursor. */
export async function* pagesByCursor<Row>(
  fetchBatch: (request: { cursor: string | null; limit: number }, signal?: AbortSignal) => Promise<CursorPage<Row>>,
  signal?: AbortSignal,
  limit = CURSOR_BATCH,
): AsyncGenerator<Batch<Row>> {
  let cursor: string | null = null;
  let loaded = 0;
  for (;;) {
    checkSignal(signal);
    const batch = await fetchBatch({ cursor, limit }, signal);
    checkSignal(signal);
    loaded += batch.rows.length;
    if (batch.rows.length > 0) yield { rows: batch.rows, loaded, total: batch.total ?? null };
    // A cursor that does not move would ask for the same batch for ever.
    if (!batch.nextCursor || batch.nextCursor === cursor) return;
    cursor = batch.nextCursor;
  }
}

export interface NumberedPage<Row> {
  rows: Row[];
  total: number;
}

/** Pages 1, 2, … of `pageSize` rows until the total is reached or a page is empty. */
export async function* pagesByNumber<Row>(
  fetchPage: (page: number, pageSize: number, signal?: AbortSignal) => Promise<NumberedPage<Row>>,
  pageSize: number,
  signal?: AbortSignal,
): AsyncGenerator<Batch<Row>> {
  let loaded = 0;
  for (let page = 1; ; page++) {
    checkSignal(signal);
    const answer = await fetchPage(page, pageSize, signal);
    checkSignal(signal);
    if (answer.rows.length === 0) return;
    loaded += answer.rows.length;
    yield { rows: answer.rows, loaded, total: answer.total };
    if (loaded >= answer.total) return;
  }
}

/** The batches' rows, reporting the progress after each. */
export async function* rowsOf<Row>(batches: AsyncIterable<Batch<Row>>, onProgress?: (progress: Progress) => void): AsyncGenerator<Row[]> {
  for await (const batch of batches) {
    onProgress?.({ loaded: batch.loaded, total: batch.total });
    yield batch.rows;
  }
}

/** Every row, for exports that need them all before they write (a workbook, a printout). */
export async function collectAll<Row>(batches: AsyncIterable<Batch<Row>>, onProgress?: (progress: Progress) => void): Promise<Row[]> {
  const all: Row[] = [];
  for await (const rows of rowsOf(batches, onProgress)) all.push(...rows);
  return all;
}
