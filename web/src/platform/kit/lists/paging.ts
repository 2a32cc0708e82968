// The two ways a list is paged. Offset paging asks for a numbered page of a
// fixed size and shows where it stands among the total; keyset paging
// ("load more") asks for the rows after the last cursor the server gave and
// stops when it gives none.
//
//   const at = offsetPage({ page: search.page, perPage: 20, total: answer?.total });
//   server.x.list.query({ offset: at.offset, limit: at.limit })
//
//   const rows = useKeysetList({ queryKey, fetchPage: (cursor) => server.y.list.query({ cursor, limit: 40 }) });
//   rows.items, rows.hasMore, rows.loadMore()
import { useInfiniteQuery, type QueryKey } from "@tanstack/react-query";

export const PER_PAGE_CHOICES = [10, 20, 50] as const;
export const DEFAULT_PER_PAGE = 20;

export interface OffsetPage {
  /** The page shown, from 1, never past the last page once the total is known. */
  page: number;
  pageCount: number;
  offset: number;
  limit: number;
  /** The first and last row shown, from 1 (0 and 0 for an empty list). */
  from: number;
  to: number;
  hasPrevious: boolean;
  hasNext: boolean;
}

export function offsetPage({ page, perPage, total }: { page: number; perPage: number; total?: number | null }): OffsetPage {
  const size = Math.max(1, Math.floor(perPage));
  const known = typeof total === "number" && total >= 0;
  const pageCount = known ? Math.max(1, Math.ceil(total / size)) : Math.max(1, page);
  // Rows removed from the last page (a delete, a narrower filter) leave the
  // person on the new last page rather than on an empty one.
  const shown = Math.min(Math.max(1, Math.floor(page) || 1), known ? pageCount : Number.MAX_SAFE_INTEGER);
  const offset = (shown - 1) * size;
  const to = known ? Math.min(total, offset + size) : offset + size;
  return {
    page: shown,
    pageCount,
    offset,
    limit: size,
    from: known && total === 0 ? 0 : offset + 1,
    to,
    hasPrevious: shown > 1,
    hasNext: known ? shown < pageCount : true,
  };
}

/** One answer of a keyset list: its rows and the cursor of the next, if any. */
export interface KeysetAnswer<Row> {
  items: Row[];
  nextCursor?: string | null;
}

export interface KeysetList<Row> {
  items: Row[];
  hasMore: boolean;
  loadingMore: boolean;
  loadMore(): void;
  isPending: boolean;
  error: unknown;
  refetch(): void;
}

export function useKeysetList<Row>({
  queryKey,
  fetchPage,
  enabled = true,
}: {
  queryKey: QueryKey;
  fetchPage: (cursor: string | undefined) => Promise<KeysetAnswer<Row>>;
  enabled?: boolean;
}): KeysetList<Row> {
  const query = useInfiniteQuery({
    queryKey,
    queryFn: ({ pageParam }) => fetchPage(pageParam),
    initialPageParam: undefined as string | undefined,
    // An empty cursor or one the server already gave ends the list: a server
    // that repeats itself must not make "load more" loop.
    getNextPageParam: (last, pages) => {
      const next = last.nextCursor ?? undefined;
      if (!next || last.items.length === 0) return undefined;
      return pages.slice(0, -1).some((page) => page.nextCursor === next) ? undefined : next;
    },
    enabled,
  });
  return {
    items: query.data?.pages.flatMap((page) => page.items) ?? [],
    hasMore: query.hasNextPage,
    loadingMore: query.isFetchingNextPage,
    loadMore: () => {
      if (query.hasNextPage && !query.isFetchingNextPage) void query.fetchNextPage();
    },
    isPending: query.isPending,
    error: query.error,
    refetch: () => void query.refetch(),
  };
}
