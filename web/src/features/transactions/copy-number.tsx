// A transaction's number in monospace with a button that copies it; a
// clipboard the page may not write says how to copy it by hand.
import { Copy } from "lucide-react";
import { useTranslation } from "react-i18next";
import { toast } from "../../platform/notify/toast-store";

export async function copyNumber(number: string, said: { copied: string; failed: string }): Promise<void> {
  try {
    await navigator.clipboard.writeText(number);
    toast.success(said.copied);
  } catch {
    toast.error(said.failed);
  }
}

export function useCopyNumber() {
  const { t } = useTranslation("pos");
  return (number: string) => void copyNumber(number, { copied: t("transactions.copied"), failed: t("transactions.copyFailed") });
}

export function CopyNumber({ number }: { number: string }) {
  const { t } = useTranslation("pos");
  const copy = useCopyNumber();
  return (
    <span className="tx-number">
      <bdi>{number}</bdi>
      <button
        type="button"
        className="tx-copy"
        aria-label={t("transactions.copyNumber")}
        title={t("transactions.copyNumber")}
        onClick={() => copy(number)}
      >
        <Copy size={14} aria-hidden="true" />
      </button>
    </span>
  );
}
