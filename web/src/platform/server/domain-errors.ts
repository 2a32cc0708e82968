// The server names some refusals by a domain code; those read better in the
// page's own words than in the server's message.
import { observable } from "@trpc/server/observable";
import type { TRPCLink } from "@trpc/client";
import type { AnyTRPCRouter } from "@trpc/server";
import { i18n } from "../i18n";
import type { ServerErrorData } from "../../domain/lib/call-error";

const LIRA_SCOPES = new Set(["sale", "order"]);

/** The page's text for a known domain code, or null to keep the server's. */
export function domainMessage(data: ServerErrorData | null | undefined): string | null {
  if (!data || data.domainCode !== "LIRA_AMOUNT_TOO_LARGE" || !i18n.isInitialized) return null;
  const params = (data.domainParams ?? {}) as Record<string, unknown>;
  const scope = typeof params.scope === "string" && LIRA_SCOPES.has(params.scope) ? params.scope : "other";
  const what = typeof params.what === "string" ? params.what : "";
  return i18n.t(`server.liraTooLarge.${scope}`, { ns: "admin", what, interpolation: { escapeValue: false } });
}

export function domainErrorLink<TRouter extends AnyTRPCRouter>(): TRPCLink<TRouter> {
  return () =>
    ({ op, next }) =>
      observable((observer) =>
        next(op).subscribe({
          next: (value) => observer.next(value),
          error: (error) => {
            const message = domainMessage(error.data as ServerErrorData | undefined);
            if (message !== null) error.message = message;
            observer.error(error);
          },
          complete: () => observer.complete(),
        }),
      );
}
