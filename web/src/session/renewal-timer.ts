// Renews the session a minute before its access token expires. Each new token
// sets the timer afresh; a token without an expiry sets none.
import { readTokenPayload } from "./token";

export const RENEW_BEFORE_EXPIRY_MS = 60_000;

/** Milliseconds until the renewal is due, or null when the token never expires. */
export function renewalDelay(token: string | null, now: number): number | null {
  const exp = readTokenPayload(token)?.exp;
  if (exp === undefined) return null;
  return Math.max(0, exp * 1000 - now - RENEW_BEFORE_EXPIRY_MS);
}

export interface RenewalTimer {
  follow(token: string | null): void;
  stop(): void;
}

export function createRenewalTimer(renew: () => Promise<unknown>, now: () => number = Date.now): RenewalTimer {
  let timer: ReturnType<typeof setTimeout> | null = null;
  let followed: string | null = null;
  const stop = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
    followed = null;
  };
  return {
    follow(token) {
      if (token === followed) return;
      stop();
      const delay = renewalDelay(token, now());
      if (token === null || delay === null) return;
      followed = token;
      timer = setTimeout(() => {
        timer = null;
        // A successful renewal stores a new token, which sets the next timer.
        void renew().catch(() => undefined);
      }, delay);
    },
    stop,
  };
}
