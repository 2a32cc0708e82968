// The in-page events by which the till layout, which owns the keyboard,
// reaches the sale screen and its dialogs: window events raised and heard
// only inside the page. Their names are the till's table of events.
import { useEffect, useRef } from "react";
import { TILL_EVENTS } from "../../domain/till-core/shortcuts";

export type TillEventName = (typeof TILL_EVENTS)[keyof typeof TILL_EVENTS];

/** What each event carries; the others carry nothing. */
export interface TillEventDetails {
  "pos:open-payment": { mode: "pay" | "pay-no-receipt" | "quick" | "quick-no-receipt" };
  "pos:apply-discount": { itemIds: string[] | null };
  "pos:navigate": { path: string };
  "pos:scanned-code": { code: string; claimed: boolean };
}

export type TillEventDetail<N extends TillEventName> = N extends keyof TillEventDetails ? TillEventDetails[N] : undefined;

export function raiseTillEvent<N extends TillEventName>(
  name: N,
  ...detail: TillEventDetail<N> extends undefined ? [] : [TillEventDetail<N>]
): void {
  window.dispatchEvent(new CustomEvent(name, { detail: detail[0] }));
}

/** Hears one event while the component is mounted; the handler may change between renders. */
export function useTillEvent<N extends TillEventName>(name: N, handler: (detail: TillEventDetail<N>) => void): void {
  const latest = useRef(handler);
  useEffect(() => {
    latest.current = handler;
  });
  useEffect(() => {
    const listener = (event: Event) => latest.current((event as CustomEvent).detail as TillEventDetail<N>);
    window.addEventListener(name, listener);
    return () => window.removeEventListener(name, listener);
  }, [name]);
}
