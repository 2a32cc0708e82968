// Where the grid's products come from: the server's keyset pages while it is
// reachable, the till's local catalogue in pages of the same size while it
// is not. Both answer the same page shape, so the grid does not care which.
import { useInfiniteQuery, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import type { CatalogueCategory, CatalogueProduct } from "../../../../contract/server";
import { readStoredText, safeLocalStorage, writeStoredText } from "../../domain/lib/storage";
import { toast } from "../../platform/notify/toast-store";
import { offlineStore } from "../../domain/offline/store";
import type { ListingKey } from "../../domain/offline/records";
import { procedureKey } from "../../platform/server/query-client";
import { useConnectivity } from "../../platform/server/use-connectivity";
import { usePage } from "../../platform/session/page-objects";
import { i18n } from "../../platform/i18n";
import { failureText } from "./use-cart";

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
        const page = await store.readCatalogPage({ ...filter, limit, after: (pageParam as ListingKey | null) ?? null });
        // The count comes apart (useCatalogueTotal): an exact count visits every
        // hit, which in a large catalogue takes far longer than the page.
        return { items: page.items as unknown as CatalogueProduct[], next: page.next, total: null };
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

/**
 * The first page of the till's own catalogue for the same query, shown while
 * the server's first page is on its way; a local read that fails shows an
 * empty preview.
 */
const NO_PREVIEW: CatalogueProduct[] = [];

export function useLocalPreview(query: CatalogueQuery, waiting: boolean): CatalogueProduct[] {
  const { businessId, search, category, onlyInStock, limit } = query;
  // Out of reach, the list reads the local catalogue itself.
  const reachable = useConnectivity().status !== "disconnected";
  const wanted = waiting && reachable;
  const preview = useQuery({
    queryKey: ["sale.catalogue", "preview", { businessId, search, category, onlyInStock, limit }],
    enabled: wanted && businessId !== null,
    queryFn: async (): Promise<CatalogueProduct[]> => {
      try {
        const store = await offlineStore();
        const page = await store.readCatalogPage({
          businessId: businessId!,
          search: search || null,
          category,
          onlyInStock,
          limit,
          after: null,
        });
        return page.items as unknown as CatalogueProduct[];
      } catch {
        return [];
      }
    },
    staleTime: 30_000,
  });
  return wanted ? (preview.data ?? NO_PREVIEW) : NO_PREVIEW;
}

/**
 * How many products the grid's question finds: the server's first page says
 * so itself; the till's local catalogue counts them in a read of its own, so
 * the page of products shows without waiting for the count.
 */
export function useCatalogueTotal(query: CatalogueQuery, serverTotal: number | null): number | null {
  const offline = useConnectivity().status === "disconnected";
  const { businessId, search, category, onlyInStock } = query;
  const local = useQuery({
    queryKey: ["sale.catalogue.count", { businessId, search, category, onlyInStock }],
    queryFn: async () => (await offlineStore()).countCatalog({ businessId: businessId!, search: search || null, category, onlyInStock }),
    enabled: offline && businessId !== null,
  });
  if (!offline) return serverTotal;
  if (!businessId) return 0;
  return local.data ?? null;
}

export function useCategories() {
  const { server } = usePage();
  return useQuery({
    queryKey: procedureKey("catalog.categoryList"),
    queryFn: (): Promise<CatalogueCategory[]> => server.catalog.categoryList.query(),
    staleTime: 1_800_000,
  });
}

const pinnedKey = (businessId: string) => `pos:sale:pinnedIds:${businessId}`;

/** The business's pins as this till last heard them, or null when it has none it can read. */
export function readPinnedCopy(storage: Storage | undefined, businessId: string | null): string[] | null {
  if (!businessId) return null;
  const text = readStoredText(storage, pinnedKey(businessId));
  if (text === null) return null;
  try {
    const ids: unknown = JSON.parse(text);
    return Array.isArray(ids) && ids.every((id) => typeof id === "string") ? ids : null;
  } catch {
    return null;
  }
}

function writePinnedCopy(businessId: string | null, ids: string[]): void {
  if (businessId && !writeStoredText(safeLocalStorage(), pinnedKey(businessId), JSON.stringify(ids)))
    console.warn("The pinned products could not be kept on this till; they hold until the screen closes.");
}

/** The pinned ids: the server's list once it answers, the till's copy of it until then. */
function usePinnedIds(businessId: string | null) {
  const { server } = usePage();
  return useQuery({
    queryKey: procedureKey("catalog.pinnedIds"),
    queryFn: async () => {
      const ids = await server.catalog.pinnedIds.query();
      writePinnedCopy(businessId, ids);
      return ids;
    },
    placeholderData: () => readPinnedCopy(safeLocalStorage(), businessId) ?? undefined,
    staleTime: 60_000,
  });
}

export function usePinnedProducts(registerId: string, businessId: string | null) {
  const { server } = usePage();
  const list = usePinnedIds(businessId).data ?? [];
  const products = useQuery({
    queryKey: procedureKey("catalog.list", { pinned: list, registerId }),
    queryFn: () => server.catalog.list.query({ page: 1, limit: list.length, ids: list, includeStock: true, registerId }),
    enabled: list.length > 0,
  });
  const byId = new Map((products.data?.items ?? []).map((p) => [p.id, p]));
  return { ids: list, products: list.map((id) => byId.get(id)).filter((p): p is CatalogueProduct => p !== undefined) };
}

/** Pins or unpins a product for the whole business; the band follows once the server has it. */
export function usePinToggle(businessId: string | null) {
  const { server } = usePage();
  const queries = useQueryClient();
  const mutation = useMutation({
    mutationKey: procedureKey("catalog.setPinned"),
    mutationFn: (input: { productId: string; pinned: boolean }) => server.catalog.setPinned.mutate(input),
    meta: { ownsErrors: true },
    onSuccess: (_answer, { productId, pinned }) => {
      queries.setQueryData<string[]>(procedureKey("catalog.pinnedIds"), (ids = []) => {
        const next = [...ids.filter((id) => id !== productId), ...(pinned ? [productId] : [])];
        writePinnedCopy(businessId, next);
        return next;
      });
      void queries.invalidateQueries({ queryKey: procedureKey("catalog.pinnedIds") });
    },
    onError: (error) => toast.error(i18n.t("sale.catalogue.pinFailed", { ns: "pos" }), failureText(error)),
  });
  return mutation.mutate;
}

export function useDeals() {
  const { server } = usePage();
  return useQuery({
    queryKey: procedureKey("catalog.bundles.sellable"),
    queryFn: () => server.catalog.bundles.sellable.query(),
    staleTime: 60_000,
  });
}
