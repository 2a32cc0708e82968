// The credit a pending return leaves for the next sale on this register: read
// while someone is signed in on a shift (and again when a sale or a shift
// change invalidates it), it becomes the till session's exchange credit.
import { useQuery } from "@tanstack/react-query";
import { useEffect } from "react";
import type { PendingExchange } from "../../../contract/server";
import { procedureKey } from "../server/query-client";
import { usePage } from "../session/page-objects";
import { useTillSession, type ExchangeCredit } from "../session/till-session";

const MONEY = /^\d+(\.\d+)?$/;

/** The credit of a pending return, or none when the answer has no readable amount. */
export function creditOf(pending: PendingExchange | null): ExchangeCredit | null {
  if (!pending) return null;
  const amount = String(pending.refundAmountUsd).trim();
  if (!MONEY.test(amount)) return null;
  const lira = pending.creditLbp === null ? null : String(pending.creditLbp).trim();
  return {
    amount,
    amountLbp: lira !== null && MONEY.test(lira) ? lira : null,
    returnNumber: pending.returnNumber,
    originalTransactionId: pending.originalTransactionId,
    returnId: pending.id,
  };
}

export function usePendingExchange(registerId: string, shiftId: string | null): void {
  const { server } = usePage();
  const pending = useQuery({
    queryKey: procedureKey("pos.returns.getPending", { registerId }),
    queryFn: () => server.pos.returns.getPending.query({ registerId }),
    enabled: shiftId !== null,
  });
  const { data } = pending;
  useEffect(() => {
    // An answer that says something new sets the credit; the same answer again leaves a cancelled credit cancelled.
    if (data !== undefined) useTillSession.setState({ exchangeCredit: creditOf(data) });
  }, [data]);
}
