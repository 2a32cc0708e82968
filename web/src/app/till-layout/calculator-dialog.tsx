// The till's calculator: typed or tapped, evaluated by till-core's own
// grammar, with the answer in the other currency where it comes to
// something. Loaded the first time it opens.
import { Modal } from "@mantine/core";
import "@mantine/core/styles/Overlay.css";
import "@mantine/core/styles/CloseButton.css";
import "@mantine/core/styles/ModalBase.css";
import "@mantine/core/styles/Modal.css";
import { Check, Copy } from "lucide-react";
import { useEffect, useState, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { localeFormat } from "../../platform/format/locale-format";
import { ComponentLibrary } from "../../platform/theme/component-library";
import { calculatorConversions, calculatorKey, evaluateExpression, showsResult } from "../../domain/till-core/calculator";
import "../../platform/theme/till-layout.css";

const KEYPAD = ["C", "⌫", "%", "÷", "7", "8", "9", "×", "4", "5", "6", "−", "1", "2", "3", "+", "00", "0", ".", "="];
const COPIED_MS = 2000;

export interface CalculatorDialogProps {
  opened: boolean;
  onClose: () => void;
  /** Lira per dollar of the order on screen, when lira is offered; else null. */
  liraRate: number | null;
}

function keypadPress(label: string): string {
  if (label === "C") return "Delete";
  if (label === "=") return "Enter";
  return label;
}

function Conversions({ value, rate }: { value: string; rate: number }) {
  const format = localeFormat();
  const usd = (amount: string) => format.formatUsdFromString(amount);
  const lira = (amount: string) => format.formatCurrencyFromString(amount, "LBP", 0);
  return (
    <div className="calculator-conversions">
      {calculatorConversions(value, rate).map((line) => (
        <div key={line.from} dir="ltr">
          {/* Each amount in its own isolate: a lira amount formatted in Arabic must not reorder the line. */}
          <bdi>{line.from === "USD" ? usd(line.amount) : lira(line.amount)}</bdi> ={" "}
          <bdi>{line.from === "USD" ? lira(line.converted) : usd(line.converted)}</bdi>
        </div>
      ))}
    </div>
  );
}

export function CalculatorDialog({ opened, onClose, liraRate }: CalculatorDialogProps) {
  const { t } = useTranslation("pos");
  const [expression, setExpression] = useState("");
  const [copied, setCopied] = useState(false);
  const answer = evaluateExpression(expression);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);

  const press = (key: string) => setExpression((current) => calculatorKey(current, { key }).expression);
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "Escape" || event.key === "Tab") return;
    const next = calculatorKey(expression, event);
    if (!next.handled) return;
    // Keys the calculator took are not the till's shortcuts.
    event.preventDefault();
    setExpression(next.expression);
  };
  const copy = () => {
    if (!answer) return;
    void navigator.clipboard?.writeText(answer.value).then(
      () => setCopied(true),
      () => undefined,
    );
  };

  return (
    <ComponentLibrary>
      <Modal.Root opened={opened} onClose={onClose} centered size="sm">
        <Modal.Overlay />
        <Modal.Content className="calculator">
          {/* The content's own onKeyDown is not passed on by the library: keys are heard inside it. */}
          <div onKeyDown={onKeyDown}>
            <Modal.Header>
              <Modal.Title>{t("tillLayout.calculator.title")}</Modal.Title>
              <Modal.CloseButton aria-label={t("tillLayout.calculator.close")} />
            </Modal.Header>
            <Modal.Body>
              <p className="calculator-hint">{t("tillLayout.calculator.hint")}</p>
              <div className="calculator-screen" dir="ltr">
                <output className="calculator-expression" aria-label={t("tillLayout.calculator.expression")}>
                  {expression || "0"}
                </output>
                <output className="calculator-result" aria-label={t("tillLayout.calculator.result")}>
                  {showsResult(expression, answer) ? `= ${answer!.shown}` : "\u00a0"}
                </output>
              </div>
              {answer && liraRate !== null ? <Conversions value={answer.value} rate={liraRate} /> : null}
              <button type="button" className="calculator-copy" disabled={!answer} onClick={copy}>
                {copied ? <Check size={16} aria-hidden="true" /> : <Copy size={16} aria-hidden="true" />}
                {copied ? t("tillLayout.calculator.copied") : t("tillLayout.calculator.copy")}
              </button>
              <div className="calculator-keypad" dir="ltr">
                {KEYPAD.map((label) => (
                  <button
                    key={label}
                    type="button"
                    className={`calculator-key${label === "=" ? " is-equals" : ""}`}
                    aria-label={
                      label === "⌫" ? t("tillLayout.calculator.backspace") : label === "C" ? t("tillLayout.calculator.clear") : undefined
                    }
                    onClick={() => press(keypadPress(label))}
                  >
                    {label}
                  </button>
                ))}
              </div>
            </Modal.Body>
          </div>
        </Modal.Content>
      </Modal.Root>
    </ComponentLibrary>
  );
}
