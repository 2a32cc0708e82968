// Where the grid's products come from: the server's keyset pages while it is
// reachable, the till's local catalogue in pages of the same size while it
// is not. Both answer the same page shape, so the grid does not care which.
import { useInfiniteQuery, useQuery } from "@tanstack/react-query";
import type { CatalogueCategory, CatalogueProduct } from "../../../contract/server";
import { offlineStore } from "../offline/store";
import type { ListingKey } from "../offline/records";
import { procedureKey } from "../server/query-client";
import { useConnectivity } from "../server/use-connectivity";
import { usePage } from "../session/page-objects";

export interface CatalogueQuery {
  registerId: string;
  businessId: string | null;
  search: string;
  category: string | null;
  onlyInStock: boolean;
  limit: number;
}

interface Page {
  items: CatalogueProduct[];
  next: string | ListingKey | null;
  total: number | null;
}

export function useCatalogueProducts(query: CatalogueQuery) {
  const { server } = usePage();
  const offline = useConnectivity().status === "disconnected";
  const { registerId, businessId, search, category, onlyInStock, limit } = query;
  return useInfiniteQuery({
    queryKey: ["sale.catalogue", offline ? "local" : "server", { registerId, businessId, search, category, onlyInStock, limit }],
    initialPageParam: null as string | ListingKey | null,
    getNextPageParam: (last: Page) => last.next,
    queryFn: async ({ pageParam }): Promise<Page> => {
      if (offline) {
        if (!businessId) return { items: [], next: null, total: 0 };
        const store = await offlineStore();
        const filter = { businessId, search: search || null, category, onlyInStock };
        const [page, total] = await Promise.all([
          store.readCatalogPage({ ...filter, limit, after: (pageParam as ListingKey | null) ?? null }),
          pageParam ? Promise.resolve(null) : store.countCatalog(filter),
        ]);
        return { items: page.items as unknown as CatalogueProduct[], next: page.next, total };
      }
      const page = await server.catalog.list.query({
        paging: "keyset",
        limit,
        search: search || undefined,
        category,
        includeStock: true,
        onlyInStock,
        status: "active",
        registerId,
        classifications: ["sellable", "finished_good"],
        cursor: (pageParam as string | null) ?? null,
      });
      return { items: page.items, next: page.nextCursor, total: page.total };
    },
  });
}

export function useCategories() {
  const { server } = usePage();
  return useQuery({
    queryKey: procedureKey("catalog.categoryList"),
    queryFn: (): Promise<CatalogueCategory[]> => server.catalog.categoryList.query(),
    staleTime: 1_800_000,
  });
}

export function usePinnedProducts(registerId: string) {
  const { server } = usePage();
  const ids = useQuery({
    queryKey: procedureKey("catalog.pinnedIds"),
    queryFn: () => server.catalog.pinnedIds.query(),
    staleTime: 60_000,
  });
  const list = ids.data ?? [];
  const products = useQuery({
    queryKey: procedureKey("catalog.list", { pinned: list, registerId }),
    queryFn: () => server.catalog.list.query({ page: 1, limit: list.length, ids: list, includeStock: true, registerId }),
    enabled: list.length > 0,
  });
  const byId = new Map((products.data?.items ?? []).map((p) => [p.id, p]));
  return list.map((id) => byId.get(id)).filter((p): p is CatalogueProduct => p !== undefined);
}

export function useDeals() {
  const { server } = usePage();
  return useQuery({
    queryKey: procedureKey("catalog.bundles.sellable"),
    queryFn: () => server.catalog.bundles.sellable.query(),
    staleTime: 60_000,
  });
}
