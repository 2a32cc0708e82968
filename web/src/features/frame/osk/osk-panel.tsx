// The on-screen keyboard's panel: the layout chooser, the keys, and the
// focus it follows. Loaded the first time the keyboard opens.
import { useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { useTranslation } from "react-i18next";
import { useModalHost } from "./modal-host";
import { NumericKeypad } from "./numeric-keypad";
import { useOnScreenKeyboard, type KeyboardLayout, type TextLayout } from "./osk-store";
import { backspaceIn, clearIn, isNumericField, pressEnter, targetField, typeInto, type TargetField } from "./osk-target";
import "./osk.css";

export const OSK_INSET_PROPERTY = "--osk-inset";
/** Marks the document while the panel shows, so that dialogs keep above it. */
export const OSK_OPEN_ATTRIBUTE = "data-osk-open";

const LATIN_ROWS = ["qwertyuiop", "asdfghjkl", "zxcvbnm"].map((row) => [...row]);
const ARABIC_ROWS = [
  ["ض", "ص", "ث", "ق", "ف", "غ", "ع", "ه", "خ", "ح", "ج", "د"],
  ["ش", "س", "ي", "ب", "ل", "ا", "ت", "ن", "م", "ك", "ط", "ذ"],
  ["ئ", "ء", "ؤ", "ر", "لا", "ى", "ة", "و", "ز", "ظ", "أ", "إ", "آ"],
];
const DIGIT_ROW = [..."1234567890"];

/** The field with focus, followed as the focus moves; a move between fields never passes through "none". */
function useTarget(): { target: TargetField | null; numeric: boolean; setNumeric: (on: boolean) => void } {
  const [target, setTarget] = useState<TargetField | null>(null);
  const [numeric, setNumeric] = useState(false);
  const previous = useRef<TargetField | null>(null);
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | null = null;
    const read = () => {
      const next = targetField(document.activeElement);
      if (next && next !== previous.current) setNumeric(isNumericField(next));
      previous.current = next;
      setTarget(next);
    };
    const onFocusOut = () => {
      if (timer) clearTimeout(timer);
      timer = setTimeout(read, 0);
    };
    read();
    document.addEventListener("focusin", read);
    document.addEventListener("focusout", onFocusOut);
    return () => {
      if (timer) clearTimeout(timer);
      document.removeEventListener("focusin", read);
      document.removeEventListener("focusout", onFocusOut);
    };
  }, []);
  return { target, numeric, setNumeric };
}

/** Dialogs make room above the panel: its height, kept current, as a document property. */
function useInset(panel: React.RefObject<HTMLDivElement | null>): void {
  useEffect(() => {
    const element = panel.current;
    const root = document.documentElement;
    if (!element) return;
    const write = () => root.style.setProperty(OSK_INSET_PROPERTY, `${element.getBoundingClientRect().height}px`);
    write();
    root.setAttribute(OSK_OPEN_ATTRIBUTE, "");
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(write);
    observer?.observe(element);
    return () => {
      observer?.disconnect();
      root.style.removeProperty(OSK_INSET_PROPERTY);
      root.removeAttribute(OSK_OPEN_ATTRIBUTE);
    };
  }, [panel]);
}

interface KeyActions {
  disabled: boolean;
  type(text: string): void;
  backspace(): void;
  clear(): void;
  enter(): void;
}

function Key({
  label,
  name,
  wide,
  actions,
  onPress,
}: {
  label: string;
  name?: string;
  wide?: string;
  actions: KeyActions;
  onPress: () => void;
}) {
  return (
    <button
      type="button"
      tabIndex={-1}
      className={`osk-key${wide ? ` is-${wide}` : ""}`}
      disabled={actions.disabled}
      aria-label={name}
      onClick={onPress}
    >
      {label}
    </button>
  );
}

function TextKeys({ layout, actions }: { layout: TextLayout; actions: KeyActions }) {
  const { t } = useTranslation("pos");
  const [shift, setShift] = useState(false);
  const type = (text: string) => {
    actions.type(shift ? text.toUpperCase() : text);
    setShift(false);
  };
  // Shift lasts for one key, whichever key that is.
  const once = (action: () => void) => () => {
    action();
    setShift(false);
  };
  const rows = layout === "latin" ? LATIN_ROWS : ARABIC_ROWS;
  const letterRow = (row: string[]) =>
    row.map((key) => <Key key={key} label={shift ? key.toUpperCase() : key} actions={actions} onPress={() => type(key)} />);
  const last = rows[rows.length - 1]!;
  return (
    <div className="osk-text" dir={layout === "arabic" ? "rtl" : "ltr"}>
      <div className="osk-row">
        {DIGIT_ROW.map((digit) => (
          <Key key={digit} label={digit} actions={actions} onPress={() => type(digit)} />
        ))}
      </div>
      {rows.slice(0, -1).map((row, i) => (
        <div className="osk-row" key={i}>
          {letterRow(row)}
        </div>
      ))}
      <div className="osk-row">
        {layout === "latin" ? (
          <button
            type="button"
            tabIndex={-1}
            className={`osk-key is-wide${shift ? " is-on" : ""}`}
            disabled={actions.disabled}
            aria-pressed={shift}
            onClick={() => setShift((on) => !on)}
          >
            {t("osk.shift")}
          </button>
        ) : null}
        {letterRow(last)}
        <Key label="⌫" name={t("osk.backspace")} wide="wide" actions={actions} onPress={once(actions.backspace)} />
      </div>
      <div className="osk-row">
        <Key label={t("osk.clear")} wide="wide" actions={actions} onPress={once(actions.clear)} />
        {[layout === "arabic" ? "،" : ",", "@"].map((key) => (
          <Key key={key} label={key} actions={actions} onPress={() => type(key)} />
        ))}
        <Key label={t("osk.space")} wide="space" actions={actions} onPress={() => type(" ")} />
        {["-", "."].map((key) => (
          <Key key={key} label={key} actions={actions} onPress={() => type(key)} />
        ))}
        <Key label={t("osk.enter")} wide="wide" actions={actions} onPress={once(actions.enter)} />
      </div>
    </div>
  );
}

function NumericKeys({ actions }: { actions: KeyActions }) {
  const { t } = useTranslation("pos");
  return (
    <div className="osk-numeric">
      <NumericKeypad onKey={actions.type} onBackspace={actions.backspace} disabled={actions.disabled} tabbable={false} />
      <div className="osk-numeric-side">
        <Key label={t("osk.clear")} actions={actions} onPress={actions.clear} />
        <Key label={t("osk.enter")} wide="tall" actions={actions} onPress={actions.enter} />
      </div>
    </div>
  );
}

function LayoutChooser({ shown, choose }: { shown: KeyboardLayout; choose: (layout: KeyboardLayout) => void }) {
  const { t } = useTranslation("pos");
  const options: { layout: KeyboardLayout; label: string }[] = [
    { layout: "numeric", label: "123" },
    { layout: "latin", label: "ABC" },
    { layout: "arabic", label: "عربي" },
  ];
  return (
    <div role="radiogroup" aria-label={t("osk.layout")} className="osk-layouts">
      {options.map(({ layout, label }) => (
        <button
          key={layout}
          type="button"
          role="radio"
          tabIndex={-1}
          aria-checked={shown === layout}
          className={`osk-layout${shown === layout ? " is-on" : ""}`}
          onClick={() => choose(layout)}
        >
          {label}
        </button>
      ))}
    </div>
  );
}

export function OnScreenKeyboardPanel() {
  const host = useModalHost();
  // A new home is a new panel: it reads the focused field afresh there.
  return createPortal(<Panel key={host ? "dialog" : "page"} />, host ?? document.body);
}

function Panel() {
  const { t } = useTranslation("pos");
  const textLayout = useOnScreenKeyboard((state) => state.textLayout);
  const setTextLayout = useOnScreenKeyboard((state) => state.setTextLayout);
  const setOpen = useOnScreenKeyboard((state) => state.setOpen);
  const { target, numeric, setNumeric } = useTarget();
  const panel = useRef<HTMLDivElement>(null);
  useInset(panel);
  const shown: KeyboardLayout = numeric ? "numeric" : textLayout;
  const choose = (layout: KeyboardLayout) => {
    setNumeric(layout === "numeric");
    if (layout !== "numeric") setTextLayout(layout);
  };
  const actions: KeyActions = {
    disabled: target === null,
    type: (text) => target && typeInto(target, text),
    backspace: () => target && backspaceIn(target),
    clear: () => target && clearIn(target),
    enter: () => target && pressEnter(target),
  };
  return (
    <div
      ref={panel}
      className="osk-panel"
      role="group"
      aria-label={t("osk.title")}
      // A press on the panel must leave the focus in the field it types into.
      onMouseDown={(event) => event.preventDefault()}
    >
      <div className="osk-header">
        <LayoutChooser shown={shown} choose={choose} />
        <span className="osk-hint">{target ? "" : t("osk.noTarget")}</span>
        <button type="button" tabIndex={-1} className="osk-hide" onClick={() => setOpen(false)}>
          {t("osk.hide")}
        </button>
      </div>
      {shown === "numeric" ? <NumericKeys actions={actions} /> : <TextKeys layout={shown} actions={actions} />}
    </div>
  );
}
