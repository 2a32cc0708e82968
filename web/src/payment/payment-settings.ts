// The tender settings the payment dialog works with: the methods offered,
// the notes of the quick-tender buttons and the shop's cash rounding. Each
// is the server's answer, else the till's cached tender settings, else the
// till's default. The rounding is read afresh each time the dialog opens.
import { useQuery } from "@tanstack/react-query";
import { useBusinessFormat } from "../format/currency-config";
import { getTenderSettingsCached } from "../offline/settings-caches";
import { procedureKey } from "../server/query-client";
import { usePage } from "../session/page-objects";
import { type CashRoundingConfig, type PaymentMethod, DEFAULT_CASH_ROUNDING, liraFeaturesOffered } from "../till-core";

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

export function usePaymentSettings(businessId: string | null): PaymentSettings {
  const { server } = usePage();
  const rounding = useQuery({
    queryKey: procedureKey("business.cashRounding.get"),
    queryFn: () => server.business.cashRounding.get.query(),
    staleTime: 0,
    refetchOnMount: "always",
  });
  const methods = useQuery({
    queryKey: procedureKey("business.paymentMethods.get"),
    queryFn: () => server.business.paymentMethods.get.query(),
    staleTime: 300_000,
  });
  const denominations = useQuery({
    queryKey: procedureKey("business.denominations.get"),
    queryFn: () => server.business.denominations.get.query(),
    staleTime: 600_000,
  });
  const cached = useQuery({
    queryKey: ["payment", "cached-tender-settings", businessId],
    queryFn: () => getTenderSettingsCached(businessId!),
    enabled: businessId !== null,
    staleTime: Infinity,
  });
  const currency = useBusinessFormat((state) => state.currency);
  const fallback = cached.data?.settings ?? null;
  const roundingKnown = rounding.data ?? fallback?.cashRounding ?? null;
  const methodList = methods.data ?? fallback?.paymentMethods ?? null;
  const notes = (denominations.data?.value ?? fallback?.denominations ?? null)?.filter((n) => n > 0) ?? [];
  return {
    methods: methodList ? offered(methodList) : ALL_METHODS,
    denominations: [...(notes.length > 0 ? notes : DEFAULT_DENOMINATIONS)].sort((a, b) => a - b),
    rounding: roundingKnown ?? DEFAULT_CASH_ROUNDING,
    roundingFetching: rounding.isFetching,
    liraOffered: liraFeaturesOffered(currency, roundingKnown !== null),
    refetchRounding: () => void rounding.refetch(),
  };
}
