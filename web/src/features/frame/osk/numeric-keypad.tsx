// The numeric keypad of the on-screen keyboard, the PIN pad and the sale
// screen's number dialogs: three columns, left to right in every language.
import { Delete } from "lucide-react";
import { useTranslation } from "react-i18next";
import "./osk.css";

export interface NumericKeypadProps {
  /** Called with the key's text: a digit or ".". */
  onKey: (text: string) => void;
  onBackspace: () => void;
  onClear?: () => void;
  /** "clear" puts a Clear key bottom-left; anything else a decimal point. */
  bottomLeft?: "clear" | "point";
  disabled?: boolean;
  size?: "fill" | "square";
  /** False takes the keys out of the tab order. */
  tabbable?: boolean;
}

const DIGITS = ["1", "2", "3", "4", "5", "6", "7", "8", "9"];

export function NumericKeypad({
  onKey,
  onBackspace,
  onClear,
  bottomLeft = "point",
  disabled = false,
  size = "fill",
  tabbable = true,
}: NumericKeypadProps) {
  const { t } = useTranslation("pos");
  const common = { type: "button" as const, disabled, tabIndex: tabbable ? undefined : -1, className: "osk-key" };
  return (
    <div className={`numeric-keypad is-${size}`} dir="ltr">
      {DIGITS.map((digit) => (
        <button key={digit} {...common} onClick={() => onKey(digit)}>
          {digit}
        </button>
      ))}
      {bottomLeft === "clear" ? (
        <button {...common} aria-label={t("osk.clear")} onClick={() => onClear?.()}>
          C
        </button>
      ) : (
        <button {...common} onClick={() => onKey(".")}>
          .
        </button>
      )}
      <button {...common} onClick={() => onKey("0")}>
        0
      </button>
      <button {...common} aria-label={t("osk.backspace")} onClick={onBackspace}>
        <Delete size={20} aria-hidden="true" />
      </button>
    </div>
  );
}
