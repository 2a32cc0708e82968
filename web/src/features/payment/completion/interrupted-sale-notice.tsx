// The notice of the sale a stop of the till cut off from its receipt: on the
// first sale screen after a start, the last sale that went through, its
// number and total and "Print receipt", unless its receipt was shown before
// the stop. It stays until the cashier dismisses it, prints, or rings on.
import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { Fragment, useEffect } from "react";
import { useTranslation } from "react-i18next";
import { create } from "zustand";
import type { ShiftSale } from "../../../../../contract/server";
import { displayNumber } from "../../../domain/receipt/receipt-builder";
import { getConnectivity } from "../../../platform/server/connectivity";
import { usePage, type PageObjects } from "../../../platform/session/page-objects";
import { useTillSession } from "../../../platform/session/till-session";
import { amountText } from "../../../domain/till-core";
import { keptOfflineSalesOfShift } from "./kept-receipts";
import { lastSaleOfShift, markReceiptShown, receiptShownLast, receiptWasShown, type LastSale } from "./interrupted-sale";
import type { ReceiptPrintRequest } from "./receipt-print";
import { receiptQuery } from "../../../platform/printing/receipt-sources";

interface NoticeState {
  /** Whether this page has looked already: only its first sale screen follows a start. */
  looked: boolean;
  sale: (LastSale & { registerId: string }) | null;
}

export const useInterruptedSale = create<NoticeState>(() => ({ looked: false, sale: null }));

/** The notice goes, and the sale counts as told, so the next start does not tell it again. */
export function settleInterruptedSale(): void {
  const { sale } = useInterruptedSale.getState();
  if (sale) markReceiptShown(sale.registerId, sale.names);
  useInterruptedSale.setState({ sale: null });
}

/** A sale the till holds no receipt of takes its number and total from the server's. */
async function withServerReceipt(sale: LastSale, queryClient: QueryClient, server: PageObjects["server"]): Promise<LastSale> {
  if (!sale.transactionId || sale.number) return sale;
  try {
    const receipt = await queryClient.fetchQuery(receiptQuery(server, sale.transactionId));
    return { ...sale, number: receipt.transactionNumber, totalUsd: String(receipt.totalUsd) };
  } catch {
    return sale;
  }
}

async function lookForInterruptedSale(registerId: string, shiftId: string, queryClient: QueryClient, server: PageObjects["server"]) {
  const shownBefore = receiptShownLast(registerId);
  const kept = await keptOfflineSalesOfShift(registerId, shiftId);
  let answered: ShiftSale[] | null = null;
  if (getConnectivity().status !== "disconnected") {
    answered = await server.pos.transactions.lastCompletedSale.query({ shiftId }).catch(() => null);
  }
  const last = lastSaleOfShift(answered, kept);
  if (!last || receiptWasShown(last, shownBefore)) return;
  const told = await withServerReceipt(last, queryClient, server);
  // A sale rung and shown while this was looking is no news.
  if (receiptWasShown(told, receiptShownLast(registerId))) return;
  useInterruptedSale.setState({ sale: { ...told, registerId } });
}

/** Looks once per page, as soon as the register's shift is known. */
export function useLookForInterruptedSale(registerId: string): void {
  const { server } = usePage();
  const queryClient = useQueryClient();
  const shiftId = useTillSession((state) => state.shiftId);
  useEffect(() => {
    if (!shiftId || useInterruptedSale.getState().looked) return;
    useInterruptedSale.setState({ looked: true });
    void lookForInterruptedSale(registerId, shiftId, queryClient, server).catch(() => undefined);
  }, [registerId, shiftId, queryClient, server]);
}

export function InterruptedSaleNotice({ registerId, print }: { registerId: string; print: (request: ReceiptPrintRequest) => void }) {
  const { t } = useTranslation("pos");
  const sale = useInterruptedSale((state) => (state.sale?.registerId === registerId ? state.sale : null));
  if (!sale) return null;
  const details = [
    sale.number ? `#${displayNumber(sale.number)}` : null,
    sale.totalUsd !== null ? amountText(sale.totalUsd, "USD") : null,
  ].filter((part): part is string => part !== null);
  const printable = sale.receipt !== null || sale.transactionId !== null;
  return (
    <section className="interrupted-sale" role="alert" aria-labelledby="interrupted-sale-title">
      <h2 id="interrupted-sale-title" className="interrupted-sale-title">
        {t("completion.interrupted.title")}
      </h2>
      {details.length > 0 ? (
        <p className="interrupted-sale-details">
          {/* Each part kept whole in a right-to-left page: a number and an amount read left to right. */}
          {details.map((part, index) => (
            <Fragment key={part}>
              {index > 0 ? " · " : null}
              <bdi>{part}</bdi>
            </Fragment>
          ))}
        </p>
      ) : null}
      <p className="interrupted-sale-hint">{t("completion.interrupted.hint")}</p>
      <div className="till-dialog-actions">
        {printable ? (
          <button
            type="button"
            className="till-button is-primary"
            onClick={() => {
              print({ transactionId: sale.transactionId, receipt: sale.receipt, openDrawer: false });
              settleInterruptedSale();
            }}
          >
            {t("completion.interrupted.print")}
          </button>
        ) : null}
        <button type="button" className="till-button" onClick={settleInterruptedSale}>
          {t("completion.interrupted.dismiss")}
        </button>
      </div>
    </section>
  );
}
