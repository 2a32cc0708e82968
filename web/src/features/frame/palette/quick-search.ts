// The palette's searches on the server: products, customers and orders, five
// of each, 300 ms after the last key. A failed search leaves its group empty.
import { useQuery } from "@tanstack/react-query";
import type { ServerClient } from "../../../platform/server/client";
import type { QuickSearchKind } from "./palette-model";

export interface QuickResult {
  type: QuickSearchKind;
  id: string;
  title: string;
  subtitle: string | null;
  path: string;
  secondary?: { labelKey: string; path: string; search: Record<string, string> };
}

export interface ResultShown {
  language: string;
  formatDate: (at: Date) => string;
}

/** A product's name in the interface language, where it has one. */
function productName(product: { name: string; nameAr: string | null; nameFr: string | null }, language: string): string {
  return (language === "ar" ? product.nameAr : language === "fr" ? product.nameFr : null) || product.name;
}

async function search(server: ServerClient, kind: QuickSearchKind, query: string, shown: ResultShown): Promise<QuickResult[]> {
  if (kind === "product") {
    const page = await server.catalog.list.query({ search: query, limit: 5, status: "active" });
    return page.items.map((product) => ({
      type: "product",
      id: product.id,
      title: productName(product, shown.language),
      subtitle: product.variants[0]?.sku ?? null,
      path: `/products/${product.id}`,
      secondary: { labelKey: "palette.transactionHistory", path: `/products/${product.id}`, search: { tab: "ledger" } },
    }));
  }
  if (kind === "customer") {
    const found = await server.customer.search.query({ query, limit: 5 });
    return found.map((customer) => ({
      type: "customer",
      id: customer.id,
      title: customer.name,
      subtitle: customer.phone?.trim() || customer.email?.trim() || null,
      path: `/customers/${customer.id}`,
    }));
  }
  const orders = await server.orders.getAll.query({ search: query, limit: 5 });
  return orders.items.map((order) => ({
    type: "order",
    id: order.id,
    title: order.orderNumber,
    subtitle: `${order.customerName ?? ""} - ${shown.formatDate(new Date(order.createdAt))}`,
    path: `/orders/${order.id}`,
  }));
}

export function useQuickSearch(server: ServerClient, kind: QuickSearchKind, query: string, enabled: boolean, shown: ResultShown) {
  const answer = useQuery({
    queryKey: ["palette-search", kind, query, shown.language],
    queryFn: () => search(server, kind, query, shown),
    enabled,
    retry: false,
    staleTime: 30_000,
  });
  return { results: enabled ? (answer.data ?? []) : [], loading: enabled && answer.isFetching };
}
