// Renews the session a minute before its access token expires. Each new token
// sets the timer afresh; a token without an expiry sets none. A renewal that
// did not bring a new token (the server was out of reach, say) is tried again
// a little later for as long as the same token is held.
import { readTokenPayload } from "./token";

export const RENEW_BEFORE_EXPIRY_MS = 60_000;
export const RENEWAL_RETRY_MS = 30_000;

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
  const renewIn = (token: string, delay: number) => {
    timer = setTimeout(() => {
      timer = null;
      // A successful renewal stores a new token, which sets the next timer.
      void renew()
        .catch(() => undefined)
        .then(() => {
          if (followed === token && timer === null) renewIn(token, RENEWAL_RETRY_MS);
        });
    }, delay);
  };
  return {
    follow(token) {
      if (token === followed) return;
      stop();
      const delay = renewalDelay(token, now());
      if (token === null || delay === null) return;
      followed = token;
      renewIn(token, delay);
    },
    stop,
  };
}
