// The collapsed sidebar of the back office's "expand" setting floats open
// over the page while the pointer rests in its slot: a pointer passing over
// it opens nothing, one leaving it for a moment does not close it, touch
// never opens it, and once Escape or a choice has closed it, it waits for
// the pointer to leave and come back. Tab into it opens it at once; the
// focus stays on the same link while the rail turns into the list and back.
import {
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type FocusEvent,
  type KeyboardEvent,
  type MouseEvent,
  type PointerEvent,
  type RefObject,
} from "react";

export const FLOAT_OPEN_MS = 200;
export const FLOAT_CLOSE_MS = 300;

export interface FloatingSlotHandlers {
  onPointerEnter(event: PointerEvent): void;
  onPointerMove(event: PointerEvent): void;
  onPointerLeave(event: PointerEvent): void;
  onFocus(event: FocusEvent): void;
  onBlur(event: FocusEvent): void;
  onKeyDown(event: KeyboardEvent): void;
  onClick(event: MouseEvent): void;
}

export interface FloatingSidebar {
  open: boolean;
  /** Goes on the slot that keeps the collapsed width and holds the floating sidebar. */
  slot: RefObject<HTMLDivElement | null>;
  handlers: FloatingSlotHandlers;
  /** Closes it for a navigation made from it (the search button, the person menu). */
  closeForChoice(): void;
}

/** A link of the sidebar as both forms know it: by its address, else by its group. */
interface LinkKey {
  path: string | null;
  group: string | null;
}

function keyOf(element: Element | null): LinkKey | null {
  const link = element?.closest("[data-nav-path]");
  if (!link) return null;
  return {
    path: link.getAttribute("data-nav-path"),
    group: link.closest("[data-nav-group]")?.getAttribute("data-nav-group") ?? groupAround(link),
  };
}

/** The group an item's link sits in: its group's header carries the key. */
function groupAround(link: Element): string | null {
  return link.closest(".frame-list-group")?.querySelector("[data-nav-group]")?.getAttribute("data-nav-group") ?? null;
}

function findLink(slot: HTMLElement, key: LinkKey): HTMLElement | null {
  const all = [...slot.querySelectorAll<HTMLElement>("[data-nav-path]")];
  return (
    all.find((link) => link.getAttribute("data-nav-path") === key.path) ??
    all.find((link) => key.group !== null && link.getAttribute("data-nav-group") === key.group) ??
    null
  );
}

/** The last key pressed anywhere was Tab: focus arriving now came by the keyboard. */
function useTabbing(): RefObject<boolean> {
  const tabbing = useRef(false);
  useEffect(() => {
    const onKey = (event: globalThis.KeyboardEvent) => void (tabbing.current = event.key === "Tab");
    const onPress = () => void (tabbing.current = false);
    window.addEventListener("keydown", onKey, true);
    window.addEventListener("pointerdown", onPress, true);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      window.removeEventListener("pointerdown", onPress, true);
    };
  }, []);
  return tabbing;
}

/**
 * `enabled`: the sidebar is collapsed in the back office with the "expand"
 * setting. `onOpen` runs each time it opens (the list folds all its groups).
 */
export function useFloatingSidebar(enabled: boolean, onOpen: () => void): FloatingSidebar {
  const [open, setOpen] = useState(false);
  const openNow = useRef(false);
  openNow.current = open;
  const slot = useRef<HTMLDivElement>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const lastPoint = useRef<{ x: number; y: number } | null>(null);
  const inside = useRef(false);
  // Closed by Escape or a choice: the pointer must leave and come back first.
  const waitForReentry = useRef(false);
  const refocus = useRef<LinkKey | null>(null);
  const tabbing = useTabbing();
  const latestOnOpen = useRef(onOpen);
  useEffect(() => {
    latestOnOpen.current = onOpen;
  });

  const clear = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };
  useEffect(() => clear, []);
  const show = (value: boolean) => {
    clear();
    // The focused link is found again in the form that replaces it.
    const focused = slot.current?.contains(document.activeElement) ? keyOf(document.activeElement) : null;
    if (focused) refocus.current = focused;
    if (value) latestOnOpen.current();
    setOpen(value);
  };
  const later = (value: boolean, ms: number) => {
    clear();
    timer.current = setTimeout(() => show(value), ms);
  };
  const closeForChoice = () => {
    waitForReentry.current = inside.current;
    show(false);
  };

  const left = (x: number, y: number) => {
    inside.current = false;
    lastPoint.current = { x, y };
    waitForReentry.current = false;
    if (openNow.current) later(false, FLOAT_CLOSE_MS);
    else clear();
  };
  const latestLeft = useRef(left);
  useEffect(() => {
    latestLeft.current = left;
  });

  useEffect(() => {
    if (!enabled) {
      clear();
      setOpen(false);
      return undefined;
    }
    // The link under the pointer may go with the form it was in, and its
    // slot then hears no leave: a move anywhere else says it has left.
    const onMove = (event: globalThis.PointerEvent) => {
      if (event.pointerType === "touch" || !inside.current) return;
      if (!slot.current?.contains(event.target as Node | null)) latestLeft.current(event.clientX, event.clientY);
    };
    window.addEventListener("pointermove", onMove, true);
    return () => window.removeEventListener("pointermove", onMove, true);
  }, [enabled]);
  useLayoutEffect(() => {
    const key = refocus.current;
    refocus.current = null;
    if (key && slot.current) findLink(slot.current, key)?.focus();
  }, [open]);

  const touch = (event: PointerEvent) => event.pointerType === "touch";
  const handlers: FloatingSlotHandlers = {
    onPointerEnter: (event) => {
      if (!enabled || touch(event)) return;
      inside.current = true;
      // Back within the delay: it stays open.
      if (open) clear();
    },
    onPointerMove: (event) => {
      if (!enabled || touch(event)) return;
      inside.current = true;
      const last = lastPoint.current;
      lastPoint.current = { x: event.clientX, y: event.clientY };
      // The page moving under a resting pointer sends events where it already was.
      if (last && last.x === event.clientX && last.y === event.clientY) return;
      if (waitForReentry.current) return;
      if (open) clear();
      else if (timer.current === null) later(true, FLOAT_OPEN_MS);
    },
    onPointerLeave: (event) => {
      if (enabled && !touch(event)) left(event.clientX, event.clientY);
    },
    onFocus: (event) => {
      if (!enabled || open || slot.current?.contains(event.relatedTarget as Node | null)) return;
      if (tabbing.current) show(true);
    },
    onBlur: (event) => {
      if (!enabled || !open) return;
      const next = event.relatedTarget as Node | null;
      if (slot.current?.contains(next)) return;
      // A press on an empty spot inside drops the focus to nothing: the pointer still holds it open.
      if (next === null && inside.current) return;
      show(false);
    },
    onKeyDown: (event) => {
      if (!enabled || !open || event.key !== "Escape") return;
      event.preventDefault();
      event.stopPropagation();
      waitForReentry.current = inside.current;
      show(false);
    },
    onClick: (event) => {
      if (enabled && open && (event.target as Element).closest("a[href]")) closeForChoice();
    },
  };
  return { open: enabled && open, slot, handlers, closeForChoice };
}
