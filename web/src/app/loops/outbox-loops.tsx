// The outbox runner and the outbox report as a component, bound to the page's
// server, the connectivity monitor and the paired terminal. Mounted in the
// signed-in frame on the till only; each starts again when the business or
// the register changes, and the runner runs again as soon as the session is
// renewed (rows refused for a lapsed session wait for that). It draws nothing.
import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { useEffect } from "react";
import { usePage } from "../../platform/session/page-objects";
import { useTillSession } from "../../platform/session/till-session";
import type { OutboxKind } from "../../domain/offline/records";
import { isTransportFailure, onOutboxRowSent, onSyncHistoryFailure } from "../../domain/offline/outbox/drain";
import { outboxRegisters } from "../../domain/offline/outbox/registers";
import { kickOutboxRunners, startOutboxReport, startOutboxRunner } from "../../domain/offline/outbox/runner";

const firstPart = (key: readonly unknown[]) => (typeof key[0] === "string" ? key[0] : "");

/** Marks the cached server lists that a replayed row changes as stale. */
function markStale(queryClient: QueryClient, kind: OutboxKind): void {
  const changed = kind === "sale" ? /^pos\.transactions\./ : /^pos\.shifts\..*drawer/i;
  void queryClient.invalidateQueries({ predicate: (query) => changed.test(firstPart(query.queryKey)) });
}

export function OutboxLoops() {
  const queryClient = useQueryClient();
  const { server, terminal: paired, errors, session } = usePage();
  const { terminal, hydrated } = paired.use();
  const chosen = useTillSession((state) => state.registerId);
  const businessId = terminal?.businessId ?? null;
  const ownRegister = terminal?.registerId ?? null;

  useEffect(() => onOutboxRowSent((kind) => markStale(queryClient, kind)), [queryClient]);
  useEffect(() => onSyncHistoryFailure((kind, message) => errors.report(kind, message)), [errors]);
  useEffect(
    () =>
      session.subscribe((state, previous) => {
        if (state.token !== null && state.token !== previous.token) kickOutboxRunners();
      }),
    [session],
  );

  useEffect(() => {
    if (!hydrated || !businessId) return undefined;
    const registers = () => outboxRegisters(businessId, ownRegister, chosen);
    const stopRunner = startOutboxRunner({
      businessId,
      registers,
      send: (input) => server.pos.replayQueuedSale.mutate(input),
      sendDrawerEvent: (input) => server.pos.shifts.replayDrawerEvent.mutate(input),
      isTransportFailure,
    });
    const stopReport = startOutboxReport({
      businessId,
      registers,
      report: (input) => server.pos.terminals.reportOutbox.mutate(input),
    });
    return () => {
      stopRunner();
      stopReport();
    };
  }, [hydrated, businessId, ownRegister, chosen, server]);
  return null;
}
