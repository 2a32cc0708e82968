// "Discard this order?": the confirmation before the order on screen is
// voided (Ctrl+Backspace), with its line count and dollar total. Confirming
// clears the cart in the till's queue and returns to the sale screen.
// Loaded the first time it opens.
import { Modal } from "@mantine/core";
import "@mantine/core/styles/Overlay.css";
import "@mantine/core/styles/CloseButton.css";
import "@mantine/core/styles/ModalBase.css";
import "@mantine/core/styles/Modal.css";
import { useTranslation } from "react-i18next";
import { localeFormat } from "../../platform/format/locale-format";
import { ComponentLibrary } from "../../platform/theme/component-library";
import "../../platform/theme/till-layout.css";

export interface VoidOrderDialogProps {
  opened: boolean;
  lineCount: number;
  /** The order's total in dollars, as decimal text. */
  totalUsd: string;
  busy: boolean;
  onKeep: () => void;
  onDiscard: () => void;
}

export function VoidOrderDialog({ opened, lineCount, totalUsd, busy, onKeep, onDiscard }: VoidOrderDialogProps) {
  const { t } = useTranslation("pos");
  const total = localeFormat().formatUsdFromString(totalUsd);
  return (
    <ComponentLibrary>
      <Modal.Root opened={opened} onClose={onKeep} centered size="md">
        <Modal.Overlay />
        <Modal.Content>
          <Modal.Header>
            <Modal.Title>{t("tillLayout.void.title")}</Modal.Title>
          </Modal.Header>
          <Modal.Body>
            <p>{t("tillLayout.void.body", { count: lineCount, total })}</p>
            <div className="till-dialog-actions">
              <button type="button" className="till-button" onClick={onKeep} data-autofocus>
                {t("tillLayout.void.keep")}
              </button>
              <button type="button" className="till-button is-danger" disabled={busy} onClick={onDiscard}>
                {t("tillLayout.void.discard")}
              </button>
            </div>
          </Modal.Body>
        </Modal.Content>
      </Modal.Root>
    </ComponentLibrary>
  );
}
