// A product as the choosers show it: the server's record, else the till's
// local catalogue's while the server does not answer.
import { useQuery } from "@tanstack/react-query";
import type { ProductDetails } from "../../../../../contract/server";
import { offlineStore } from "../../../domain/offline/store";
import { procedureKey } from "../../../platform/server/query-client";
import { usePage } from "../../../platform/session/page-objects";

/** The product from the server, else from the till's local catalogue while the server does not answer. */
export function useProduct(productId: string, registerId: string, businessId: string | null) {
  const { server } = usePage();
  return useQuery({
    queryKey: procedureKey("catalog.get", { idOrSlug: productId, registerId }),
    queryFn: async (): Promise<ProductDetails | null> => {
      try {
        return await server.catalog.get.query({ idOrSlug: productId, registerId });
      } catch (error) {
        if (!businessId) throw error;
        const local = await (await offlineStore()).getProduct(businessId, productId);
        if (!local) throw error;
        return local as unknown as ProductDetails;
      }
    },
  });
}
