// A small panel that opens from a button: closed by Escape, by a press
// outside it, or by its own actions. The top bar's indicators and the
// person menu open through it.
import { useEffect, useId, useRef, useState, type ReactNode } from "react";

export interface PopoverProps {
  /** Draws the button; `toggle` opens or closes the panel. */
  trigger(props: { open: boolean; toggle(): void; panelId: string }): ReactNode;
  children(close: () => void): ReactNode;
  /** The panel's side: below the button (default) or above it. */
  placement?: "below" | "above";
  label: string;
  align?: "start" | "end";
}

export function Popover({ trigger, children, placement = "below", label, align = "end" }: PopoverProps) {
  const [open, setOpen] = useState(false);
  const panelId = useId();
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.stopPropagation();
        setOpen(false);
      }
    };
    const onPress = (event: PointerEvent) => {
      if (box.current && !box.current.contains(event.target as Node)) setOpen(false);
    };
    window.addEventListener("keydown", onKey, true);
    document.addEventListener("pointerdown", onPress);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      document.removeEventListener("pointerdown", onPress);
    };
  }, [open]);
  const close = () => setOpen(false);
  return (
    <div className="frame-popover" ref={box}>
      {trigger({ open, toggle: () => setOpen((was) => !was), panelId })}
      {open ? (
        <div id={panelId} role="dialog" aria-label={label} className={`frame-popover-panel is-${placement} is-${align}`}>
          {children(close)}
        </div>
      ) : null}
    </div>
  );
}
