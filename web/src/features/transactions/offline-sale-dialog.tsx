// A sale this till rang offline, opened from the till's list: its numbers,
// whether it reached the server, what that means for it, and the receipt
// the till kept, drawn as on paper and printed again on the receipt printer.
import { useTranslation } from "react-i18next";
import type { OfflineHistoryEntry } from "../../domain/offline/history";
import { ChooserDialog } from "../../platform/dialogs/chooser-dialog";
import { localeFormat } from "../../platform/format/locale-format";
import { useReceiptReprint } from "./receipt-reprint";

export function OfflineSaleDialog({ entry, onClose }: { entry: OfflineHistoryEntry; onClose: () => void }) {
  const { t } = useTranslation("pos");
  const fmt = localeFormat();
  const { reprint, busy } = useReceiptReprint();
  const receipt = entry.receipt;
  return (
    <ChooserDialog
      title={entry.transactionNumber}
      description={t(entry.state === "sent" ? "transactions.offline.sent" : "transactions.offline.unsent")}
      onClose={onClose}
      footer={
        <>
          <button type="button" className="chooser-secondary" onClick={onClose}>
            {t("transactions.detail.close")}
          </button>
          <button
            type="button"
            className="chooser-primary"
            disabled={!receipt || busy}
            onClick={() => receipt && void reprint({ kept: receipt })}
          >
            {t("transactions.offline.reprint")}
          </button>
        </>
      }
    >
      <dl className="tx-detail-list">
        <div className="tx-detail-row">
          <dt>{t("transactions.offline.provisional")}</dt>
          <dd>
            <bdi>{entry.transactionNumber}</bdi>
          </dd>
        </div>
        {entry.invoiceNumber ? (
          <div className="tx-detail-row">
            <dt>{t("transactions.offline.invoice")}</dt>
            <dd>
              <bdi>{entry.invoiceNumber}</bdi>
            </dd>
          </div>
        ) : null}
        <div className="tx-detail-row">
          <dt>{t("transactions.offline.rungAt")}</dt>
          <dd>{fmt.formatDateTime(entry.rungAt)}</dd>
        </div>
      </dl>
      <p className="chooser-hint">{t(entry.state === "sent" ? "transactions.offline.sentHint" : "transactions.offline.unsentHint")}</p>
      {receipt ? (
        <div className="tx-paper" aria-label={t("transactions.offline.receipt")}>
          {receipt.businessName ? <p className="tx-paper-title">{receipt.businessName}</p> : null}
          <p>
            <bdi>{receipt.transactionNumber}</bdi> · {fmt.formatDateTime(receipt.date)}
          </p>
          <ul>
            {receipt.items.map((item, at) => (
              <li key={at}>
                <span>
                  {item.quantity} × <bdi>{item.productName}</bdi>
                </span>
                <span>{fmt.formatUsd(item.lineTotalUsd)}</span>
              </li>
            ))}
          </ul>
          <p className="tx-paper-total">
            <span>{t("transactions.detail.totalUsd")}</span>
            <span>{fmt.formatUsd(receipt.totalUsd)}</span>
          </p>
        </div>
      ) : (
        <p className="chooser-hint">{t("transactions.offline.noReceipt")}</p>
      )}
    </ChooserDialog>
  );
}
