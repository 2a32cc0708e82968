// The tender settings the payment dialog works with: the methods offered,
// the notes of the quick-tender buttons and the shop's cash rounding. Each
// is the server's answer, else the till's cached tender settings, else the
// till's default. The rounding is read afresh each time the dialog opens.
// Out of reach, and from the first moment offline on, the cached settings
// come first, as the offline sale uses them; nothing is asked of a server
// that cannot answer, and nothing waits for it.
import { useQuery } from "@tanstack/react-query";
import { useBusinessFormat } from "../../platform/format/currency-config";
import { getTenderSettingsCached } from "../../domain/offline/settings-caches";
import type { TenderSettings } from "../../domain/offline/tender-settings";
import { useTillSettings } from "../../platform/offline/till-settings-state";
import { procedureKey } from "../../platform/server/query-client";
import { useConnectivity } from "../../platform/server/use-connectivity";
import { usePage } from "../../platform/session/page-objects";
import { type CashRoundingConfig, type PaymentMethod, DEFAULT_CASH_ROUNDING } from "../../../../contract/rules/cash-rounding";
import { liraFeaturesOffered } from "../../../../contract/rules/currency";
import { denominationsQuery } from "../../platform/server/queries";

export interface OfferedMethod {
  method: PaymentMethod;
  label: string | null;
}

export interface PaymentSettings {
  methods: OfferedMethod[];
  /** Ascending. */
  denominations: number[];
  rounding: CashRoundingConfig;
  roundingFetching: boolean;
  liraOffered: boolean;
  /** Asks the server for the rounding again (after a refused payment that carried it). */
  refetchRounding: () => void;
}

export const DEFAULT_DENOMINATIONS = [100, 50, 20, 10, 5, 1];
const ALL_METHODS: OfferedMethod[] = [
  { method: "cash", label: null },
  { method: "card", label: null },
  { method: "cod", label: null },
];
const KNOWN_METHODS: readonly string[] = ["cash", "card", "cod"];

function offered(list: readonly { method: string; enabled: boolean; label?: string }[]): OfferedMethod[] {
  return list
    .filter((m) => m.enabled && KNOWN_METHODS.includes(m.method))
    .map((m) => ({ method: m.method as PaymentMethod, label: m.label?.trim() || null }));
}

/**
 * The till's cached tender settings of the business, and whether they come
 * before the server's answers: the loaded till state at once, else read
 * from the store.
 */
function useCachedTenderSettings(businessId: string | null, reachable: boolean) {
  const state = useTillSettings();
  const loaded = businessId !== null && state.businessId === businessId ? state : null;
  const read = useQuery({
    queryKey: ["payment", "cached-tender-settings", businessId],
    queryFn: () => getTenderSettingsCached(businessId!),
    enabled: businessId !== null && !loaded?.settings,
    staleTime: Infinity,
  });
  const settings: TenderSettings | null = loaded?.settings ?? read.data?.settings ?? null;
  return { settings, first: !reachable || (loaded?.wasOffline ?? false) };
}

export function usePaymentSettings(businessId: string | null): PaymentSettings {
  const { server } = usePage();
  const reachable = useConnectivity().status !== "disconnected";
  const rounding = useQuery({
    queryKey: procedureKey("business.cashRounding.get"),
    queryFn: () => server.business.cashRounding.get.query(),
    enabled: reachable,
    staleTime: 0,
    refetchOnMount: "always",
    retry: false,
  });
  const methods = useQuery({
    queryKey: procedureKey("business.paymentMethods.get"),
    queryFn: () => server.business.paymentMethods.get.query(),
    enabled: reachable,
    staleTime: 300_000,
  });
  const denominations = useQuery({
    ...denominationsQuery(server),
    enabled: reachable,
    staleTime: 600_000,
  });
  const cached = useCachedTenderSettings(businessId, reachable);
  const currency = useBusinessFormat((state) => state.currency);
  const pick = <T>(answered: T | null | undefined, stored: T | null | undefined): T | null =>
    (cached.first ? (stored ?? answered) : (answered ?? stored)) ?? null;
  const roundingKnown = pick(rounding.data, cached.settings?.cashRounding);
  const methodList = pick(methods.data, cached.settings?.paymentMethods);
  const notes = pick(denominations.data?.value, cached.settings?.denominations)?.filter((n) => n > 0) ?? [];
  return {
    methods: methodList ? offered(methodList) : ALL_METHODS,
    denominations: [...(notes.length > 0 ? notes : DEFAULT_DENOMINATIONS)].sort((a, b) => a - b),
    rounding: roundingKnown ?? DEFAULT_CASH_ROUNDING,
    // A read the server cannot answer is not waited for.
    roundingFetching: reachable && rounding.isFetching,
    liraOffered: liraFeaturesOffered(currency, roundingKnown !== null),
    refetchRounding: () => {
      if (reachable) void rounding.refetch();
    },
  };
}
