// The PIN pad of the sign-in screens and the lock screen: dots for the typed
// digits, an on-screen keypad, and the keyboard's digits when no field has focus.
import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import "./pin-pad.css";

export const MIN_FREE_PIN = 4;
export const MAX_FREE_PIN = 6;

export interface PinPadProps {
  /** The person's PIN length: the pad then submits by itself on the last digit. */
  length?: number;
  onSubmit: (pin: string) => void;
  /** A sign-in is in flight: every key is ignored and the dots pulse. */
  busy?: boolean;
  error?: string | null;
}

/** Keys typed elsewhere on the page must not leak into the PIN. */
export function isTypingTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable || target.getAttribute("contenteditable") === "true") return true;
  return target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement;
}

function knownLength(length: number | undefined): number | null {
  return typeof length === "number" && Number.isInteger(length) && length > 0 ? length : null;
}

export function PinPad({ length, onSubmit, busy = false, error = null }: PinPadProps) {
  const { t } = useTranslation("auth");
  const fixed = knownLength(length);
  const max = fixed ?? MAX_FREE_PIN;
  const [digits, setDigits] = useState("");
  // Keys arrive faster than renders; the ref holds the digits typed so far.
  const typed = useRef("");
  const live = useRef({ busy, onSubmit, fixed, max });
  live.current = { busy, onSubmit, fixed, max };

  const change = useCallback((next: string) => {
    typed.current = next;
    setDigits(next);
  }, []);

  const submit = useCallback(() => {
    const { busy: inFlight, fixed: size, onSubmit: send } = live.current;
    const pin = typed.current;
    if (inFlight) return;
    if (size !== null ? pin.length !== size : pin.length < MIN_FREE_PIN) return;
    send(pin);
  }, []);

  const press = useCallback(
    (digit: string) => {
      const { busy: inFlight, fixed: size, max: most } = live.current;
      if (inFlight || typed.current.length >= most) return;
      change(typed.current + digit);
      if (size !== null && typed.current.length === size) submit();
    },
    [change, submit],
  );

  const removeLast = useCallback(() => {
    if (!live.current.busy) change(typed.current.slice(0, -1));
  }, [change]);
  const clear = useCallback(() => {
    if (!live.current.busy) change("");
  }, [change]);

  // A new refusal, or the end of a refused attempt, starts the PIN afresh.
  const wasBusy = useRef(busy);
  useEffect(() => {
    if (error) change("");
  }, [error, change]);
  useEffect(() => {
    if (wasBusy.current && !busy && error) change("");
    wasBusy.current = busy;
  }, [busy, error, change]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || event.ctrlKey || event.metaKey || event.altKey) return;
      if (isTypingTarget(event.target)) return;
      if (/^[0-9]$/.test(event.key)) press(event.key);
      else if (event.key === "Backspace") removeLast();
      else if (event.key === "Escape") clear();
      else if (event.key === "Enter") submit();
      else return;
      event.preventDefault();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [press, removeLast, clear, submit]);

  const dots = fixed ?? Math.max(MIN_FREE_PIN, digits.length);
  return (
    <div className="pin-pad">
      <div
        className={busy ? "pin-dots is-busy" : "pin-dots"}
        aria-label={t("signIn.pinPad.entered", { typed: digits.length })}
        role="status"
      >
        {Array.from({ length: dots }, (_, index) => (
          <span key={index} className={`pin-dot pin-dot-${index % 6}${index < digits.length ? " is-filled" : ""}`} />
        ))}
      </div>
      {error ? (
        <p className="pin-error" role="alert">
          {error}
        </p>
      ) : null}
      {/* Digits keep their telephone order in every language. */}
      <div className="pin-keys" dir="ltr">
        {["1", "2", "3", "4", "5", "6", "7", "8", "9"].map((digit) => (
          <button key={digit} type="button" className="pin-key" disabled={busy} onClick={() => press(digit)}>
            {digit}
          </button>
        ))}
        <button type="button" className="pin-key" disabled={busy} aria-label={t("signIn.pinPad.clear")} onClick={clear}>
          C
        </button>
        <button type="button" className="pin-key" disabled={busy} onClick={() => press("0")}>
          0
        </button>
        <button type="button" className="pin-key" disabled={busy} aria-label={t("signIn.pinPad.backspace")} onClick={removeLast}>
          ⌫
        </button>
      </div>
      {fixed === null ? (
        <button type="button" className="pin-ok" disabled={busy || digits.length < MIN_FREE_PIN} onClick={submit}>
          {t("signIn.pinPad.ok")}
        </button>
      ) : null}
    </div>
  );
}
