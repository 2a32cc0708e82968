// The unpaid bill of the order on screen ("Bill", or "Table {{name}}"),
// "NOT PAID — this is not a receipt": its rows with deals grouped, its
// totals with the lira rounding, printed in the till's receipt language on
// the receipt printer, or through the web view's print from a monospace copy.
// Loaded the first time a bill is asked for.
import { Modal } from "@mantine/core";
import "@mantine/core/styles/Overlay.css";
import "@mantine/core/styles/CloseButton.css";
import "@mantine/core/styles/ModalBase.css";
import "@mantine/core/styles/Modal.css";
import { useMutation } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { Cart } from "../../../../../contract/server";
import { i18n } from "../../../platform/i18n";
import { usePrintHook } from "../../../platform/printing/print-hook";
import { procedureKey } from "../../../platform/server/query-client";
import { usePage } from "../../../platform/session/page-objects";
import { ComponentLibrary } from "../../../platform/theme/component-library";
import { usePaymentSettings } from "../payment-settings";
import { amountText, billRows, billTotals, type BillRow, type BillTotals } from "../../../domain/till-core";
import { useBillLanguage } from "./bill-language";
import { useBusinessInfo, useReceiptTemplate } from "../../../platform/printing/receipt-sources";
import "../../../platform/theme/till-layout.css";
import "./completion.css";

export interface BillDialogProps {
  cart: Cart;
  registerId: string;
  onClose: () => void;
}

function BillBody({ rows, totals, lang }: { rows: BillRow[]; totals: BillTotals; lang: string }) {
  const t = i18n.getFixedT(lang, "pos");
  const cur = totals.currency;
  return (
    <>
      <ul className="bill-rows">
        {rows.map((row) => (
          <li key={row.key}>
            <span className="bill-row-name">
              {row.name}
              {row.kind === "item" ? <small> {row.sku}</small> : null}
              {row.kind === "item" && row.quantity ? ` x ${row.quantity}` : null}
              {row.kind === "deal" ? <small className="bill-row-contents">{row.contents.join(", ")}</small> : null}
            </span>
            <span>{amountText(row.gross, cur)}</span>
          </li>
        ))}
      </ul>
      <dl className="receipt-totals">
        <div>
          <dt>{t("completion.bill.subtotal")}</dt>
          <dd>{amountText(totals.subtotal, cur)}</dd>
        </div>
        {totals.discount ? (
          <div>
            <dt>{t("completion.bill.discountTotal")}</dt>
            <dd>{amountText(totals.discount, cur, "-")}</dd>
          </div>
        ) : null}
        {totals.fee ? (
          <div>
            <dt>{t("completion.bill.deliveryFee")}</dt>
            <dd>
              {totals.fee.kind === "free"
                ? t("completion.bill.freeOver", { amount: amountText(totals.fee.over, cur) })
                : amountText(totals.fee.amount, cur)}
            </dd>
          </div>
        ) : null}
        {totals.rounding ? (
          <div>
            <dt>{t("completion.bill.rounding")}</dt>
            <dd>{amountText(totals.rounding, "LBP", "auto")}</dd>
          </div>
        ) : null}
        <div className="receipt-total">
          <dt>{t("completion.bill.total")}</dt>
          <dd data-bill-total>{amountText(totals.total, cur)}</dd>
        </div>
        {totals.other ? (
          <div>
            <dt>{totals.other.currency}</dt>
            <dd>{amountText(totals.other.amount, totals.other.currency)}</dd>
          </div>
        ) : null}
      </dl>
    </>
  );
}

export function BillDialog({ cart, registerId, onClose }: BillDialogProps) {
  const { t, i18n: page } = useTranslation("pos");
  const { server, terminal } = usePage();
  const hook = usePrintHook();
  const template = useReceiptTemplate();
  const business = useBusinessInfo();
  // The shop's cash rounding, as the payment takes the lira total.
  const tender = usePaymentSettings(terminal.use().terminal?.businessId ?? null);
  const language = useBillLanguage(registerId);
  const [waiting, setWaiting] = useState(false);
  const [printing, setPrinting] = useState(false);
  // A second press while the first is printing is the same bill: it prints once.
  const inFlight = useRef(false);
  const closed = useRef(false);
  useEffect(() => () => void (closed.current = true), []);
  const recordPrint = useMutation({
    mutationKey: procedureKey("pos.cart.recordBillPrint"),
    mutationFn: () => server.pos.cart.recordBillPrint.mutate({ registerId }),
    meta: { background: true },
  });

  const rate = cart.exchangeRateUsdToLbp;
  const liraPriced = cart.priceCurrency === "LBP" && rate > 0;
  const rows = billRows(cart.items, liraPriced);
  const totals = billTotals(cart, tender.rounding, tender.liraOffered && rate > 0);
  const billLanguage = language.language ?? page.language;
  const title = cart.tableName ? t("completion.bill.table", { name: cart.tableName }) : t("completion.bill.title");
  const billT = i18n.getFixedT(billLanguage, "pos");
  const printedTitle = cart.tableName ? billT("completion.bill.table", { name: cart.tableName }) : billT("completion.bill.title");

  const print = async () => {
    if (inFlight.current) return;
    inFlight.current = true;
    setPrinting(true);
    try {
      await printOnce();
    } finally {
      inFlight.current = false;
      if (!closed.current) setPrinting(false);
    }
  };

  const printOnce = async () => {
    recordPrint.mutate();
    await i18n.loadLanguages(billLanguage);
    if (!hook.isThermalAvailable) {
      await hook.printPage();
      return;
    }
    await hook.printBill(
      {
        items: cart.items.map((item) => ({
          productName: item.productName,
          variantSku: item.variantSku,
          quantity: item.quantity,
          unitPriceUsd: Number(item.unitPriceUsd),
          unitPriceLbp: item.unitPriceLbp === null ? null : Number(item.unitPriceLbp),
          discountAmount: Number(item.discountAmount),
          discountAmountLbp: item.discountAmountLbp === null ? null : Number(item.discountAmountLbp),
          uomAbbreviation: item.uomAbbreviation,
          variantAttributes: item.variantAttributes,
          bundleGroupId: item.bundleGroupId,
          bundleName: item.bundleName,
        })),
        subtotalUsd: Number(cart.subtotalUsd),
        discountTotalUsd: Number(cart.discountTotalUsd),
        deliveryFeeUsd: Number(cart.deliveryFeeUsd),
        totalUsd: Number(totals.totalUsd),
        totalLbp: Number(totals.totalLbp),
        priceCurrency: cart.priceCurrency,
        ...(liraPriced ? { discountTotalLbp: Number(cart.discountTotalLbp), deliveryFeeLbp: Number(cart.deliveryFeeLbp) } : {}),
        tableName: cart.tableName,
        orderType: cart.orderType,
        exchangeRate: rate,
        notice: billT("completion.bill.notice"),
        language: billLanguage,
      },
      template.data ?? null,
      { businessName: business.data?.name ?? null },
    );
  };

  // A press before the language is known waits for it, unless the dialog was closed meanwhile.
  const latestPrint = useRef(print);
  latestPrint.current = print;
  useEffect(() => {
    if (!waiting || !language.known) return;
    setWaiting(false);
    if (!closed.current) void latestPrint.current();
  }, [waiting, language.known]);

  const busy = waiting || printing || hook.isPrinting;
  return (
    <ComponentLibrary>
      <Modal.Root opened onClose={onClose} centered size="sm">
        <Modal.Overlay />
        <Modal.Content>
          <Modal.Header>
            <Modal.Title>{title}</Modal.Title>
            <Modal.CloseButton aria-label={t("completion.close")} />
          </Modal.Header>
          <Modal.Body>
            <p className="bill-notice">{t("completion.bill.notice")}</p>
            <div className="receipt-preview">
              <BillBody rows={rows} totals={totals} lang={page.language} />
            </div>
            <div className="bill-printable" dir={i18n.dir(billLanguage)} lang={billLanguage}>
              <p>{printedTitle}</p>
              <p>{billT("completion.bill.notice")}</p>
              <BillBody rows={rows} totals={totals} lang={billLanguage} />
            </div>
            <div className="till-dialog-actions">
              <button type="button" className="till-button" onClick={onClose}>
                {t("completion.close")}
              </button>
              <button
                type="button"
                className="till-button is-primary"
                aria-busy={busy}
                disabled={busy || rows.length === 0}
                onClick={() => (language.known ? void print() : setWaiting(true))}
                data-autofocus
              >
                {t("completion.bill.print")}
              </button>
            </div>
          </Modal.Body>
        </Modal.Content>
      </Modal.Root>
    </ComponentLibrary>
  );
}
