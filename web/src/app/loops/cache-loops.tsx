// The selling frame's cache loops as a component, bound to the page's server,
// the connectivity monitor and the paired terminal: the catalogue, sale-snapshot
// and customer syncs. Each runs while the frame is shown and starts again when
// its business or register changes. It draws nothing. (The warm-up runs with
// the page context: page-loops.ts.)
import { useEffect } from "react";
import { hasPermission } from "../../domain/account/permissions";
import { getConnectivity, onStatusChange } from "../../platform/server/connectivity";
import { usePage } from "../../platform/session/page-objects";
import { useTillSession } from "../../platform/session/till-session";
import { invalidateCatalogueIndex } from "../../domain/offline/catalogue-index";
import { catalogueSync } from "../../domain/offline/catalogue-sync";
import { customerCacheAvailable } from "../../domain/offline/customers/customer-cache";
import { customerCacheSync } from "../../domain/offline/customers/customer-sync";
import { numberStateKey } from "../../domain/offline/numbering";
import { saleSnapshotSync } from "../../domain/offline/sale-snapshot-sync";
import { offlineStore } from "../../domain/offline/store";
import type { WarmupTill } from "../../domain/offline/warmup";

const isConnected = () => getConnectivity().status === "connected";

/** The business and register the till works for: the terminal's own register, else the one chosen at the till. */
function useTill(): WarmupTill & { hydrated: boolean } {
  const { terminal, hydrated } = usePage().terminal.use();
  const chosenRegister = useTillSession((state) => state.registerId);
  return {
    hydrated,
    businessId: terminal?.businessId ?? null,
    registerId: terminal?.registerId ?? chosenRegister,
    registerKey: numberStateKey(terminal),
    ownRegister: Boolean(terminal?.registerId),
  };
}

/** Mount in the selling frame: keeps the cached catalogue, the sale snapshot and the customers fresh. */
export function SellingCacheLoops() {
  const { server, session } = usePage();
  const { businessId, registerId } = useTill();
  useEffect(() => {
    if (!businessId || !registerId) return undefined;
    return catalogueSync(businessId, registerId, {
      store: offlineStore,
      server: {
        changesSince: (input) => server.catalog.changesSince.query(input),
        list: (input) => server.catalog.list.query(input),
      },
      invalidateIndex: invalidateCatalogueIndex,
      onStatusChange,
      isConnected,
    });
  }, [businessId, registerId, server]);
  useEffect(() => {
    if (!businessId) return undefined;
    return saleSnapshotSync(businessId, {
      fetchSnapshot: (input) => server.pos.offline.snapshot.query(input),
      isConnected,
    });
  }, [businessId, server]);
  useEffect(() => {
    if (!businessId) return undefined;
    return customerCacheSync(businessId, {
      available: customerCacheAvailable,
      table: () => import("../../domain/offline/customers/customer-table"),
      server: {
        changesSince: (input) => server.customer.offline.changesSince.query(input),
        page: (input) => server.customer.offline.page.query(input),
      },
      onStatusChange,
      isConnected,
      permitted: () => hasPermission(session.getState().user, "pos.customer.view"),
    });
  }, [businessId, server, session]);
  return null;
}
