// "Receipt": the completed sale's receipt on screen, with "Print" and "New
// Sale" (P and Enter). The print it makes by itself as it opens, when the
// printer configuration asks for it, is started by whoever opens it
// (receipt-print.ts), so the paper does not wait for this dialog to load
// and draw. Loaded the first time a sale shows it.
import { Modal } from "@mantine/core";
import "@mantine/core/styles/Overlay.css";
import "@mantine/core/styles/CloseButton.css";
import "@mantine/core/styles/ModalBase.css";
import "@mantine/core/styles/Modal.css";
import { useQuery } from "@tanstack/react-query";
import { useCallback, useEffect, useMemo, useRef } from "react";
import { useTranslation } from "react-i18next";
import { receiptTemplateForTill, usePrintHook, type ReceiptRecord } from "../../../platform/printing/print-hook";
import { usePage } from "../../../platform/session/page-objects";
import { ComponentLibrary } from "../../../platform/theme/component-library";
import { ReceiptPreview } from "./receipt-preview";
import { receiptQuery, templateOf, useBusinessInfo, useReceiptTemplate } from "../../../platform/printing/receipt-sources";
import "./completion.css";

export interface ReceiptDialogProps {
  transactionId: string;
  /** The receipt built on the till for a sale rung offline. */
  localReceipt: ReceiptRecord | null;
  /** Once the sale shows: its receipt, or that the receipt was not found; with the receipt's number. */
  onShown?: (number: string | null) => void;
  onNewSale: () => void;
}

function typingIn(target: EventTarget | null): boolean {
  return (
    target instanceof HTMLInputElement ||
    target instanceof HTMLTextAreaElement ||
    (target instanceof HTMLElement && target.isContentEditable)
  );
}

export function ReceiptDialog({ transactionId, localReceipt, onShown, onNewSale }: ReceiptDialogProps) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const hook = usePrintHook();
  const fetched = useQuery({ ...receiptQuery(server, transactionId), enabled: localReceipt === null });
  const template = useReceiptTemplate(localReceipt === null);
  const business = useBusinessInfo();
  const receipt = localReceipt ?? fetched.data ?? null;
  const loading = localReceipt === null && fetched.isPending;

  const receiptTemplate = useMemo(
    () => templateOf(receipt, localReceipt ? null : (template.data ?? null)),
    [receipt, localReceipt, template.data],
  );
  const shownTemplate = useMemo(() => receiptTemplateForTill(receiptTemplate), [receiptTemplate]);

  const print = useCallback(() => {
    if (!receipt) return;
    void hook.printReceipt(receipt, business.data?.name ?? null, business.data?.logoUrl ?? null, receiptTemplate, {
      openDrawer: true,
    });
  }, [business.data, hook, receipt, receiptTemplate]);

  // Told once the cashier sees the sale went through, not before: a stop before then leaves it to be told after the start.
  const shownNumber = loading ? undefined : (receipt?.transactionNumber ?? null);
  const told = useRef(onShown);
  told.current = onShown;
  useEffect(() => {
    if (shownNumber !== undefined) told.current?.(shownNumber);
  }, [shownNumber]);

  const latest = useRef({ print, onNewSale, canPrint: false });
  latest.current = { print, onNewSale, canPrint: receipt !== null && !hook.isPrinting };
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.ctrlKey || event.metaKey || event.altKey || typingIn(event.target)) return;
      if (event.key === "p" || event.key === "P") {
        event.preventDefault();
        if (latest.current.canPrint) latest.current.print();
      } else if (event.key === "Enter") {
        event.preventDefault();
        latest.current.onNewSale();
      }
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, []);

  return (
    <ComponentLibrary>
      <Modal.Root opened onClose={onNewSale} centered size="sm">
        <Modal.Overlay />
        <Modal.Content aria-describedby="receipt-dialog-description">
          <Modal.Header>
            <Modal.Title>{t("completion.receipt.title")}</Modal.Title>
            <Modal.CloseButton aria-label={t("completion.close")} />
          </Modal.Header>
          <Modal.Body>
            <p id="receipt-dialog-description" className="visually-hidden">
              {t("completion.receipt.description")}
            </p>
            {loading ? <div className="receipt-skeleton" aria-busy="true" /> : null}
            {!loading && receipt ? (
              <div className="receipt-printable">
                <ReceiptPreview receipt={receipt} businessName={business.data?.name ?? null} template={shownTemplate} />
              </div>
            ) : null}
            {!loading && !receipt ? <p role="status">{t("completion.receipt.notFound")}</p> : null}
            <p className="receipt-hint">{t("completion.receipt.hint")}</p>
            <div className="till-dialog-actions">
              <button type="button" className="till-button" disabled={!receipt || hook.isPrinting} onClick={print}>
                {t("completion.receipt.print")}
              </button>
              <button type="button" className="till-button is-primary" onClick={onNewSale} data-autofocus>
                {t("completion.receipt.newSale")}
              </button>
            </div>
          </Modal.Body>
        </Modal.Content>
      </Modal.Root>
    </ComponentLibrary>
  );
}
