// The context menu of a back-office page's name in the sidebar (panel, list
// and flyouts): "Unpin" for a pinned page, "Pin to top" while there is room,
// else a disabled entry that says the pins are full. Opened by a right click,
// the menu key or Shift+F10.
import { useRef, useState, type KeyboardEvent, type MouseEvent, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { ContextMenu, isMenuKey, menuPoint, underElement, type MenuAt, type MenuEntry } from "../../platform/lib/context-menu";
import { MAX_PINS, useSidebar } from "./sidebar-store";

/** The menu's one entry for a page, by the pins in force. */
export function pinMenuEntry(
  path: string,
  pinnedPaths: readonly string[],
  t: (key: string, values?: Record<string, unknown>) => string,
): MenuEntry {
  const sidebar = () => useSidebar.getState();
  if (pinnedPaths.includes(path)) return { label: t("frame.pin.unpin"), run: () => sidebar().unpinPath(path) };
  if (pinnedPaths.length < MAX_PINS) return { label: t("frame.pin.pin"), run: () => void sidebar().pinPath(path) };
  return { label: t("frame.pin.full", { max: MAX_PINS }), run: () => undefined, disabled: true };
}

interface PinMenuProps {
  path: string;
  /** The page's name: the menu's name for assistive technology. */
  name: string;
  className?: string;
  children: ReactNode;
}

/** A list entry that carries the pin menu; the menu opens inside it, so that a flyout or the floating sidebar stays open under it. */
export function PinMenuItem({ path, name, className, children }: PinMenuProps) {
  const { t } = useTranslation("pos");
  const [menu, setMenu] = useState<MenuAt | null>(null);
  const item = useRef<HTMLLIElement>(null);
  const trigger = useRef<HTMLElement | null>(null);
  const open = (event: MouseEvent | KeyboardEvent, at: { x: number; y: number }) => {
    trigger.current = (event.target as Element).closest<HTMLElement>("a, button") ?? item.current;
    setMenu({ ...at, entries: [pinMenuEntry(path, useSidebar.getState().pinnedPaths, t)] });
  };
  return (
    <li
      ref={item}
      className={className}
      data-context-menu=""
      onContextMenu={(event) => {
        event.preventDefault();
        open(event, menuPoint(event));
      }}
      onKeyDown={(event) => {
        if (menu || !isMenuKey(event, { shiftF10: true })) return;
        event.preventDefault();
        event.stopPropagation();
        open(event, underElement(event.target as Element));
      }}
    >
      {children}
      {menu ? <ContextMenu menu={menu} label={name} onClose={() => setMenu(null)} returnFocusTo={trigger.current} /> : null}
    </li>
  );
}
