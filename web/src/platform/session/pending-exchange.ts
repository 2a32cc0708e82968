// The register's pending exchange, read while a shift is open: the credit a
// return left for the next sale lives on the server, so a till that reloads,
// or another person on the register, picks it up from there. The session's
// exchange credit follows each new answer; an answer equal to the last one
// leaves it alone, so a credit set aside on the screen stays aside until the
// server says something new.
import { useQuery } from "@tanstack/react-query";
import { useEffect } from "react";
import type { PendingExchange } from "../../../../contract/server";
import { procedureKey } from "../server/query-client";
import { usePage } from "./page-objects";
import { useTillSession, type ExchangeCredit } from "./till-session";

export function pendingExchangeKey(registerId: string): readonly unknown[] {
  return procedureKey("pos.returns.getPending", { registerId });
}

/** The exchange credit a pending exchange leaves; null for none or one whose amount is not a number. */
export function exchangeCreditOf(pending: PendingExchange | null): ExchangeCredit | null {
  if (!pending) return null;
  const amount = String(pending.refundAmountUsd).trim();
  if (!/^\d+(\.\d+)?$/.test(amount)) return null;
  const lira = pending.creditLbp === null ? null : String(pending.creditLbp).trim();
  return {
    amount,
    amountLbp: lira !== null && /^\d+(\.\d+)?$/.test(lira) ? lira : null,
    returnNumber: pending.returnNumber,
    originalTransactionId: pending.originalTransactionId,
    returnId: pending.id,
  };
}

/** Keeps the session's exchange credit on the register's pending exchange while a shift and a person are there. */
export function usePendingExchange(registerId: string, shiftId: string | null): void {
  const { server, session } = usePage();
  const signedIn = session((state) => state.user !== null);
  const pending = useQuery({
    // The shift is part of the question: a shift change asks again.
    queryKey: [...pendingExchangeKey(registerId), shiftId],
    queryFn: () => server.pos.returns.getPending.query({ registerId }),
    enabled: signedIn && shiftId !== null,
  });
  const answer = pending.isSuccess ? pending.data : undefined;
  useEffect(() => {
    if (answer === undefined) return;
    useTillSession.setState({ exchangeCredit: exchangeCreditOf(answer) });
  }, [answer]);
}
