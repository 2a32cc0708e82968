// Reaching the sale screen from anywhere in the till: on "/sale" the event
// is raised at once; elsewhere the till goes there first and raises it
// 100 ms later, once the screen has mounted its listeners.
import { useLocation, useNavigate } from "@tanstack/react-router";
import { useEffect, useRef } from "react";

export const SALE_PATH = "/sale";
export const REACH_DELAY_MS = 100;

export function useReachSale(): (then: () => void) => void {
  const navigate = useNavigate();
  const path = useLocation({ select: (location) => location.pathname });
  const current = useRef(path);
  current.current = path;
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const timer of pending) clearTimeout(timer);
      pending.clear();
    };
  }, []);
  return (then) => {
    if (current.current === SALE_PATH) {
      then();
      return;
    }
    void navigate({ to: SALE_PATH });
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      then();
    }, REACH_DELAY_MS);
    timers.current.add(timer);
  };
}
