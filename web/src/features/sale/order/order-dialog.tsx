// The dialog frame the order's pickers share: the component library's modal
// with its styles, centred, closed by Escape or its close button.
import { Modal } from "@mantine/core";
import "@mantine/core/styles/Paper.css";
import "@mantine/core/styles/Overlay.css";
import "@mantine/core/styles/CloseButton.css";
import "@mantine/core/styles/ModalBase.css";
import "@mantine/core/styles/Modal.css";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { ComponentLibrary } from "../../../platform/theme/component-library";
import "./order.css";

export function OrderDialog({ title, onClose, children }: { title: string; onClose: () => void; children: ReactNode }) {
  const { t } = useTranslation("pos");
  return (
    <ComponentLibrary>
      <Modal opened onClose={onClose} title={title} centered closeButtonProps={{ "aria-label": t("order.close") }}>
        <div className="order-dialog">{children}</div>
      </Modal>
    </ComponentLibrary>
  );
}

/** The search field of a picker, labelled by its placeholder and focused as the picker opens. */
export function PickerSearch({
  label,
  value,
  onChange,
  onEnter,
}: {
  label: string;
  value: string;
  onChange: (value: string) => void;
  onEnter?: () => void;
}) {
  return (
    <input
      className="order-input"
      type="search"
      aria-label={label}
      placeholder={label}
      value={value}
      onChange={(event) => onChange(event.target.value)}
      onKeyDown={(event) => {
        if (event.key === "Enter") onEnter?.();
      }}
      autoFocus
    />
  );
}
