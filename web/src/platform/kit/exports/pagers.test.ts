import { describe, expect, it } from "vitest";
import { collectAll, ExportCancelled, pagesByCursor, pagesByNumber, pagesByOffset, type Progress } from "./pagers";

const ROWS = Array.from({ length: 12 }, (_, i) => i + 1);

describe("fetch-all pagers", () => {
  it("asks by offset of the rows received until a page is empty, or until the total is reached", async () => {
    const offsets: number[] = [];
    const withoutTotal = pagesByOffset(async (offset) => {
      offsets.push(offset);
      return { rows: ROWS.slice(offset, offset + 5) };
    });
    expect(await collectAll(withoutTotal)).toEqual(ROWS);
    expect(offsets).toEqual([0, 5, 10, 12]);

    offsets.length = 0;
    const progress: Progress[] = [];
    // The server sends fewer rows than asked (4, not 5): the next offset follows what came.
    const withTotal = pagesByOffset(async (offset) => {
      offsets.push(offset);
      return { rows: ROWS.slice(offset, offset + 4), total: 12 };
    });
    expect(await collectAll(withTotal, (p) => progress.push(p))).toEqual(ROWS);
    expect(offsets).toEqual([0, 4, 8]);
    expect(progress).toEqual([
      { loaded: 4, total: 12 },
      { loaded: 8, total: 12 },
      { loaded: 12, total: 12 },
    ]);
  });

  it("follows the cursor 5,000 at a time and stops when it ends or stands still", async () => {
    const asked: { cursor: string | null; limit: number }[] = [];
    const pages: Record<string, { rows: number[]; nextCursor: string | null }> = {
      start: { rows: [1, 2], nextCursor: "c1" },
      c1: { rows: [3], nextCursor: "c2" },
      c2: { rows: [4], nextCursor: null },
    };
    const rows = await collectAll(
      pagesByCursor(async (request) => {
        asked.push(request);
        return { ...pages[request.cursor ?? "start"]!, total: 4 };
      }),
    );
    expect(rows).toEqual([1, 2, 3, 4]);
    expect(asked).toEqual([
      { cursor: null, limit: 5000 },
      { cursor: "c1", limit: 5000 },
      { cursor: "c2", limit: 5000 },
    ]);

    let calls = 0;
    const stuck = pagesByCursor(async () => ({ rows: [++calls], nextCursor: "same" }));
    expect(await collectAll(stuck)).toEqual([1, 2]);
  });

  it("asks pages 1, 2, … and reports each page's progress", async () => {
    const progress: Progress[] = [];
    const rows = await collectAll(
      pagesByNumber(async (page, size) => ({ rows: ROWS.slice((page - 1) * size, page * size), total: 12 }), 5),
      (p) => progress.push(p),
    );
    expect(rows).toEqual(ROWS);
    expect(progress.map((p) => p.loaded)).toEqual([5, 10, 12]);
  });

  it("stops between requests once cancelled, and asks nothing more", async () => {
    const controller = new AbortController();
    let calls = 0;
    const batches = pagesByOffset(async (offset) => {
      calls++;
      if (offset === 5) controller.abort();
      return { rows: ROWS.slice(offset, offset + 5) };
    }, controller.signal);
    await expect(collectAll(batches)).rejects.toBeInstanceOf(ExportCancelled);
    expect(calls).toBe(2);
  });
});
