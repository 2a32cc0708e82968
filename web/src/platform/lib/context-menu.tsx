// A right-click menu, shared by the sale screen and the side navigation: its
// entries at the pointer (or under the element for the keyboard's menu key),
// moved by the arrow keys, closed by Escape, a choice or a press outside it.
import { useEffect, useRef, useState, type MouseEvent as ReactMouseEvent, type KeyboardEvent as ReactKeyboardEvent } from "react";
import "./context-menu.css";

export interface MenuEntry {
  label: string;
  run: () => void;
  disabled?: boolean;
}

export interface MenuAt {
  x: number;
  y: number;
  entries: MenuEntry[];
}

/** Where to open the menu for a right click, or for the menu key on a focused element. */
export function menuPoint(event: ReactMouseEvent | ReactKeyboardEvent): { x: number; y: number } {
  if ("clientX" in event && (event.clientX !== 0 || event.clientY !== 0)) return { x: event.clientX, y: event.clientY };
  return underElement(event.currentTarget as HTMLElement);
}

const rightToLeft = () => document.documentElement.dir === "rtl";

/** Under an element, from its start: where the keyboard opens its menu. */
export function underElement(element: Element): { x: number; y: number } {
  const box = element.getBoundingClientRect();
  return { x: rightToLeft() ? box.right - 8 : box.left + 8, y: box.bottom };
}

/**
 * The menu key, or Shift+F10 where `shiftF10` is given. The till's screens
 * leave Shift+F10 out: there it pays in cash without a receipt.
 */
export function isMenuKey(event: { key: string; shiftKey: boolean }, { shiftF10 }: { shiftF10: boolean }): boolean {
  return event.key === "ContextMenu" || (shiftF10 && event.shiftKey && event.key === "F10");
}

/** One open menu at a time for a screen part; `open` is given to the elements that have one. */
export function useContextMenu() {
  const [menu, setMenu] = useState<MenuAt | null>(null);
  return { menu, open: setMenu, close: () => setMenu(null) };
}

export interface ContextMenuProps {
  menu: MenuAt;
  label: string;
  onClose: () => void;
  /** Where the focus goes back to after Escape or a choice; left where it lands without one. */
  returnFocusTo?: HTMLElement | null;
}

export function ContextMenu({ menu, label, onClose, returnFocusTo = null }: ContextMenuProps) {
  const ref = useRef<HTMLUListElement>(null);
  const closeBack = () => {
    onClose();
    returnFocusTo?.focus();
  };
  const latestClose = useRef(onClose);
  useEffect(() => {
    latestClose.current = onClose;
  });
  useEffect(() => {
    // With nothing to choose the menu itself takes the focus, so that Escape still closes it.
    (ref.current?.querySelector<HTMLButtonElement>("button:not(:disabled)") ?? ref.current)?.focus();
    const outside = (event: PointerEvent) => {
      if (!ref.current?.contains(event.target as Node)) latestClose.current();
    };
    const away = () => latestClose.current();
    document.addEventListener("pointerdown", outside, true);
    window.addEventListener("blur", away);
    window.addEventListener("resize", away);
    return () => {
      document.removeEventListener("pointerdown", outside, true);
      window.removeEventListener("blur", away);
      window.removeEventListener("resize", away);
    };
  }, [menu]);
  const onKeyDown = (event: ReactKeyboardEvent<HTMLUListElement>) => {
    const buttons = [...event.currentTarget.querySelectorAll<HTMLButtonElement>("button:not(:disabled)")];
    const at = buttons.indexOf(document.activeElement as HTMLButtonElement);
    const step = { ArrowDown: 1, ArrowUp: -1 }[event.key];
    if (step !== undefined && buttons.length > 0) {
      event.preventDefault();
      buttons[(at + step + buttons.length) % buttons.length]!.focus();
    } else if (event.key === "Escape" || event.key === "Tab") {
      event.preventDefault();
      event.stopPropagation();
      if (event.key === "Escape") closeBack();
      else onClose();
    }
  };
  // Kept inside the window: a menu opened near the end or the bottom edge
  // opens the other way. It runs from the pointer towards the end of the line.
  const fromStart = rightToLeft() ? window.innerWidth - menu.x : menu.x;
  const start = Math.max(0, Math.min(fromStart, window.innerWidth - 240));
  const top = Math.min(menu.y, window.innerHeight - menu.entries.length * 40 - 16);
  return (
    <ul
      ref={ref}
      className="context-menu"
      role="menu"
      aria-label={label}
      tabIndex={-1}
      style={{ [rightToLeft() ? "right" : "left"]: start, top: Math.max(0, top) }}
      onKeyDown={onKeyDown}
    >
      {menu.entries.map((entry) => (
        <li key={entry.label} role="none">
          <button
            type="button"
            role="menuitem"
            disabled={entry.disabled}
            onClick={() => {
              closeBack();
              entry.run();
            }}
          >
            {entry.label}
          </button>
        </li>
      ))}
    </ul>
  );
}
