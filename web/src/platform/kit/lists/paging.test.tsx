import { describe, expect, it, vi } from "vitest";
import type { ReactNode } from "react";
import { act, renderHook, waitFor } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { offsetPage, useKeysetList, type KeysetAnswer } from "./paging";

describe("offset paging", () => {
  it.each([
    [
      { page: 1, perPage: 20, total: 93 },
      { page: 1, pageCount: 5, offset: 0, from: 1, to: 20, hasPrevious: false, hasNext: true },
    ],
    [
      { page: 5, perPage: 20, total: 93 },
      { page: 5, offset: 80, from: 81, to: 93, hasNext: false },
    ],
    // Rows gone from the last page: the new last page, not an empty one.
    [
      { page: 7, perPage: 20, total: 41 },
      { page: 3, pageCount: 3, offset: 40, from: 41, to: 41 },
    ],
    [
      { page: 1, perPage: 10, total: 0 },
      { page: 1, pageCount: 1, from: 0, to: 0, hasNext: false },
    ],
    [
      { page: 0, perPage: 10, total: 5 },
      { page: 1, offset: 0 },
    ],
    // Before the first answer the page asked for is kept.
    [
      { page: 3, perPage: 10, total: undefined },
      { page: 3, offset: 20, hasNext: true },
    ],
  ])("%j", (input, expected) => {
    expect(offsetPage(input)).toMatchObject(expected);
  });
});

function wrapper({ children }: { children: ReactNode }) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return <QueryClientProvider client={client}>{children}</QueryClientProvider>;
}

describe("keyset paging", () => {
  it("adds each batch after the last and stops when the server gives no cursor", async () => {
    const pages: Record<string, KeysetAnswer<number>> = {
      first: { items: [1, 2], nextCursor: "c2" },
      c2: { items: [3, 4], nextCursor: "c3" },
      c3: { items: [5], nextCursor: null },
    };
    const fetchPage = vi.fn(async (cursor: string | undefined) => pages[cursor ?? "first"]!);
    const { result } = renderHook(() => useKeysetList({ queryKey: ["test.list"], fetchPage }), { wrapper });
    await waitFor(() => expect(result.current.items).toEqual([1, 2]));
    act(() => result.current.loadMore());
    await waitFor(() => expect(result.current.items).toEqual([1, 2, 3, 4]));
    act(() => result.current.loadMore());
    await waitFor(() => expect(result.current.items).toEqual([1, 2, 3, 4, 5]));
    expect(result.current.hasMore).toBe(false);
    expect(fetchPage.mock.calls.map(([cursor]) => cursor)).toEqual([undefined, "c2", "c3"]);
  });

  it("ends a list whose server gives back a cursor it gave before", async () => {
    const fetchPage = vi.fn(async (cursor: string | undefined) => ({ items: [cursor ?? "start"], nextCursor: "again" }));
    const { result } = renderHook(() => useKeysetList({ queryKey: ["test.loop"], fetchPage }), { wrapper });
    await waitFor(() => expect(result.current.hasMore).toBe(true));
    act(() => result.current.loadMore());
    await waitFor(() => expect(result.current.items).toEqual(["start", "again"]));
    expect(result.current.hasMore).toBe(false);
  });
});
