// The PLU field beside the search-or-scan field: a number typed from the
// shelf label or the scales' list, added with Enter or "Add". Its line under
// it says what became of the code.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { FieldMessage } from "./sale-flow";

export function PluField({ message, onSubmit }: { message: FieldMessage | null; onSubmit: (code: string) => Promise<boolean> }) {
  const { t } = useTranslation("pos");
  const [code, setCode] = useState("");
  const [busy, setBusy] = useState(false);
  const submit = async () => {
    if (busy) return;
    setBusy(true);
    // The field keeps a refused code so the cashier can mend it; a code taken empties it.
    if (await onSubmit(code)) setCode("");
    setBusy(false);
  };
  return (
    <form
      className="sale-plu"
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
    >
      <input
        className="sale-plu-field"
        inputMode="numeric"
        autoComplete="off"
        placeholder={t("sale.plu.placeholder")}
        aria-label={t("sale.plu.label")}
        aria-invalid={message?.tone === "error"}
        value={code}
        onChange={(event) => setCode(event.target.value)}
      />
      <button type="submit" className="sale-plu-add" disabled={busy || code.trim() === ""}>
        {t("sale.plu.add")}
      </button>
      {message ? (
        <p className={`sale-scan-message sale-scan-${message.tone}`} role={message.tone === "error" ? "alert" : "status"}>
          {message.text}
        </p>
      ) : null}
    </form>
  );
}
