// Open after the pointer or focus has stayed a moment, close a moment after
// it has gone: so that a pointer passing over the rail opens nothing, and one
// crossing the gap between a trigger and its flyout does not close it.
import { useEffect, useRef, useState } from "react";

export interface HoverIntent {
  open: boolean;
  /** The pointer or focus arrived: open after the delay, or stay open. */
  arrive(): void;
  /** It left: close after the delay, or open nothing. */
  leave(): void;
  /** Opens or closes at once, dropping what was waiting. */
  set(open: boolean): void;
}

export function useHoverIntent(openAfterMs: number, closeAfterMs: number): HoverIntent {
  const [open, setOpen] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const clear = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };
  useEffect(() => clear, []);
  const later = (value: boolean, ms: number) => {
    clear();
    timer.current = setTimeout(() => {
      timer.current = null;
      setOpen(value);
    }, ms);
  };
  return {
    open,
    // While closed, a pending timer can only be the opening one: it keeps running.
    arrive: () => (open ? clear() : timer.current === null && later(true, openAfterMs)),
    leave: () => (open ? later(false, closeAfterMs) : clear()),
    set: (value) => {
      clear();
      setOpen(value);
    },
  };
}
