// The catalogue's width on the sale screen: its share of the width, kept per
// till and person, moved by the handle between catalogue and cart, and
// whether the catalogue is hidden. A value the device cannot store holds in
// memory for as long as the screen is open.
import { useRef, useState, type PointerEvent } from "react";
import { useTranslation } from "react-i18next";
import { readStoredText, safeLocalStorage, writeStoredText } from "../../domain/lib/storage";
import { CATALOGUE_PERCENT, cataloguePercentKey, clampCataloguePercent, percentAfterKey, percentAtPointer } from "../../domain/till-core";

const HIDDEN_KEY = "pos:sale:leftCollapsed";

function store(key: string, value: string): void {
  if (!writeStoredText(safeLocalStorage(), key, value)) console.warn(`The sale screen could not keep ${key} on this device.`);
}

export function useCatalogueWidth(terminalId: string | null, userId: string | null) {
  const key = cataloguePercentKey(terminalId, userId);
  const [percent, setPercentState] = useState(() => clampCataloguePercent(readStoredText(safeLocalStorage(), key)));
  const [hidden, setHiddenState] = useState(() => readStoredText(safeLocalStorage(), HIDDEN_KEY) === "1");
  const setPercent = (next: number) => {
    setPercentState(next);
    store(key, String(next));
  };
  const setHidden = (next: boolean) => {
    setHiddenState(next);
    store(HIDDEN_KEY, next ? "1" : "0");
  };
  return { percent, setPercent, hidden, setHidden };
}

export function ResizeHandle({ percent, onChange }: { percent: number; onChange: (percent: number) => void }) {
  const { t } = useTranslation("pos");
  const dragging = useRef(false);
  const rtl = () => document.documentElement.dir === "rtl";
  const follow = (event: PointerEvent<HTMLDivElement>) => {
    const parent = event.currentTarget.parentElement;
    if (!dragging.current || !parent) return;
    const box = parent.getBoundingClientRect();
    onChange(percentAtPointer(event.clientX, { left: box.left, width: box.width }, rtl()));
  };
  return (
    <div
      className="sale-resize"
      role="separator"
      aria-orientation="vertical"
      aria-label={t("sale.layout.resize")}
      aria-valuemin={CATALOGUE_PERCENT.min}
      aria-valuemax={CATALOGUE_PERCENT.max}
      aria-valuenow={percent}
      title={t("sale.layout.resizeHint")}
      tabIndex={0}
      onPointerDown={(event) => {
        dragging.current = true;
        event.currentTarget.setPointerCapture?.(event.pointerId);
      }}
      onPointerMove={follow}
      onPointerUp={(event) => {
        dragging.current = false;
        event.currentTarget.releasePointerCapture?.(event.pointerId);
      }}
      onDoubleClick={() => onChange(CATALOGUE_PERCENT.initial)}
      onKeyDown={(event) => {
        const next = percentAfterKey(percent, event.key, rtl());
        if (next === null) return;
        event.preventDefault();
        onChange(next);
      }}
    />
  );
}
