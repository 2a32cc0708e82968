// The language a bill prints in: the till's receipt language, as the server
// last told it or as the till's cached receipt context holds it, whichever
// was heard last. It is known once either has answered, when the till holds
// no receipt context for the register, when the server's answer failed, or
// after a short wait; till then a press of "Print Bill" waits.
import { useQuery } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import type { Locale } from "../../../../../contract/server";
import { isLanguage } from "../../../domain/lib/languages";
import { getReceiptContextCached } from "../../../domain/offline/settings-caches";
import { procedureKey } from "../../../platform/server/query-client";
import { usePage } from "../../../platform/session/page-objects";

/** How long the bill waits for the till's receipt language before it prints in the page's own. */
export const BILL_LANGUAGE_WAIT_MS = 3000;

/** A receipt language and when the till heard it (ms). */
export interface HeardLanguage {
  language: Locale | null;
  at: number;
}

const localeOf = (value: unknown): Locale | null => (typeof value === "string" && isLanguage(value) ? value : null);

/** The language heard last; one that names no language leaves the other. */
export function newerLanguage(...heard: (HeardLanguage | null)[]): Locale | null {
  let newest: HeardLanguage | null = null;
  for (const h of heard) if (h?.language && (!newest || h.at > newest.at)) newest = h;
  return newest?.language ?? null;
}

export function useBillLanguage(registerId: string): { known: boolean; language: Locale | null } {
  const { server, terminal } = usePage();
  const businessId = terminal.use().terminal?.businessId ?? null;
  const answer = useQuery({
    queryKey: procedureKey("pos.receiptTemplate.language"),
    queryFn: () => server.pos.receiptTemplate.language.query(),
    staleTime: 0,
    retry: false,
  });
  const cached = useQuery({
    queryKey: ["completion", "receipt-context-language", businessId, registerId],
    queryFn: async (): Promise<HeardLanguage | null> => {
      const record = await getReceiptContextCached(businessId!, registerId);
      if (!record) return null;
      return { language: localeOf((record.context as { language?: unknown } | null)?.language), at: record.syncedAt };
    },
    enabled: businessId !== null,
    staleTime: 0,
    retry: false,
  });
  const [waitedLongEnough, setWaited] = useState(false);
  useEffect(() => {
    const timer = window.setTimeout(() => setWaited(true), BILL_LANGUAGE_WAIT_MS);
    return () => window.clearTimeout(timer);
  }, []);
  const fromServer = answer.data ? { language: localeOf(answer.data.forThisTill), at: answer.dataUpdatedAt } : null;
  // A cache that cannot be read counts as holding nothing.
  const cacheRead = cached.isSuccess || cached.isError || businessId === null;
  return {
    known: !answer.isPending || cacheRead || waitedLongEnough,
    language: newerLanguage(fromServer, cached.data ?? null),
  };
}
