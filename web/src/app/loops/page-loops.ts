// The loops that run behind the pages, started at the first sign-in (loops-on-sign-in.ts)
// and not by a screen being drawn: the print station, the warm-up of the
// till's cached settings, and on the till the outbox runner and its report.
// Each follows who is signed in and which till and register this is: it
// starts when a person signs in, starts again when its business or register
// changes, and stops when the person leaves.
import type { QueryClient } from "@tanstack/react-query";
import { getConnectivity } from "../../platform/server/connectivity";
import { signedInUser } from "../../platform/session/session-store";
import { printStationLoop } from "../../platform/printing/print-station";
import { chosenRegister, onTillSessionChange } from "../../platform/session/till-session";
import { isDesktop } from "../../platform/shell/platform";
import { onTerminalIdentityChange, terminalIdentityState } from "../../platform/terminal/identity";
import { numberStateKey } from "../../domain/offline/numbering";
import type { OutboxKind } from "../../domain/offline/records";
import { isTransportFailure, onOutboxRowSent, onSyncHistoryFailure } from "../../domain/offline/outbox/drain";
import { outboxRegisters } from "../../domain/offline/outbox/registers";
import { kickOutboxRunners, startOutboxReport, startOutboxRunner } from "../../domain/offline/outbox/runner";
import { followTillIdentity, startWarmup } from "../../domain/offline/warmup";
import { getTenderSettingsCached } from "../../domain/offline/settings-caches";
import { offlineStore } from "../../domain/offline/store";
import type { PageContext } from "../page-context";
import { followBusinessFormat, followWarmupTimeZone } from "./business-format";
import { followSettingsQueries } from "./settings-queries";

/** What the loops start from, read again at every change of person, till or register. */
interface LoopFacts {
  personId: string | null;
  desktop: boolean;
  /** The stored terminal has been read. */
  hydrated: boolean;
  businessId: string | null;
  /** The terminal's own register, if it is bound to one. */
  ownRegister: string | null;
  /** The register chosen at the till. */
  chosen: string | null;
  registerKey: string | null;
}

type Stop = () => void;

/** A loop: the key its run is for (null: not now) and how to start a run for it. */
interface Loop {
  key(facts: LoopFacts): string | null;
  start(facts: LoopFacts): Stop;
}

function readFacts(): LoopFacts {
  const { terminal, hydrated } = terminalIdentityState();
  return {
    personId: signedInUser()?.id ?? null,
    desktop: isDesktop(),
    hydrated,
    businessId: terminal?.businessId ?? null,
    ownRegister: terminal?.registerId ?? null,
    chosen: chosenRegister(),
    registerKey: numberStateKey(terminal),
  };
}

const firstPart = (key: readonly unknown[]) => (typeof key[0] === "string" ? key[0] : "");

/** Marks the cached server lists that a replayed row changes as stale. */
function markStale(queryClient: QueryClient, kind: OutboxKind): void {
  const changed = kind === "sale" ? /^pos\.transactions\./ : /^pos\.shifts\..*drawer/i;
  void queryClient.invalidateQueries({ predicate: (query) => changed.test(firstPart(query.queryKey)) });
}

/** What this till cached of the business's currencies and time zone. */
async function cachedBusinessFormat(businessId: string | null, registerKey: string | null) {
  if (!businessId) return { currency: null, timeZone: null };
  const [tender, numbers] = await Promise.all([
    getTenderSettingsCached(businessId),
    registerKey ? offlineStore().then((store) => store.getCurrentNumberState(businessId, registerKey)) : null,
  ]);
  return { currency: tender?.settings.currencyConfig ?? null, timeZone: numbers?.timeZone ?? null };
}

const isConnected = () => getConnectivity().status === "connected";

function pageLoops(context: PageContext): Loop[] {
  const { server, session, terminal, errors, queryClient } = context;
  const signedIn = (facts: LoopFacts) => facts.personId !== null;
  const onTill = (facts: LoopFacts) => facts.desktop && signedIn(facts);
  return [
    {
      key: (facts) => (onTill(facts) ? `person ${facts.personId}` : null),
      start: () => printStationLoop(server, () => terminal.current()?.terminalId ?? null),
    },
    {
      key: (facts) => (signedIn(facts) ? "signed in" : null),
      start: () => followSettingsQueries(queryClient),
    },
    {
      key: (facts) => {
        if (!signedIn(facts) || !facts.hydrated) return null;
        return JSON.stringify([facts.businessId, facts.ownRegister ?? facts.chosen, facts.registerKey, facts.ownRegister !== null]);
      },
      start: (facts) => {
        const till = {
          businessId: facts.businessId,
          registerId: facts.ownRegister ?? facts.chosen,
          registerKey: facts.registerKey,
          ownRegister: facts.ownRegister !== null,
        };
        void followTillIdentity(till);
        return startWarmup({
          till: () => till,
          fetchWarmup: (input) => server.pos.warmup.query(input).then(followWarmupTimeZone),
          isConnected,
          cashierSignedIn: () => signedInUser() !== null,
          // The server's open orders are its held ones and the one on screen, which the refresh passes over.
          listHeldOrders: (registerId) => server.pos.cart.listOpen.query({ registerId }),
        });
      },
    },
    {
      key: (facts) => (signedIn(facts) && facts.hydrated ? JSON.stringify(["format", facts.businessId, facts.registerKey]) : null),
      start: ({ businessId, registerKey }) =>
        followBusinessFormat({
          queryClient,
          fetchCurrencyConfig: () => server.business.currencyConfig.get.query(),
          cached: () => cachedBusinessFormat(businessId, registerKey),
        }),
    },
    {
      key: (facts) => (onTill(facts) ? "till" : null),
      start: () => {
        const stops = [
          onOutboxRowSent((kind) => markStale(queryClient, kind)),
          onSyncHistoryFailure((kind, message) => errors.report(kind, message)),
          // Rows refused for a lapsed session wait for its renewal.
          session.subscribe((state, previous) => {
            if (state.token !== null && state.token !== previous.token) kickOutboxRunners();
          }),
        ];
        return () => stops.forEach((stop) => stop());
      },
    },
    {
      key: (facts) => {
        if (!onTill(facts) || !facts.hydrated || !facts.businessId) return null;
        return JSON.stringify([facts.businessId, facts.ownRegister, facts.chosen]);
      },
      start: ({ businessId, ownRegister, chosen }) => startOutboxSending(context, businessId!, ownRegister, chosen),
    },
  ];
}

function startOutboxSending(context: PageContext, businessId: string, ownRegister: string | null, chosen: string | null): Stop {
  const { server } = context;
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
}

/** Starts the page's loops; the answer stops them all, and they no longer follow anything. */
export function startPageLoops(context: PageContext): Stop {
  const runs = pageLoops(context).map((loop) => ({ loop, key: null as string | null, stop: null as Stop | null }));
  const follow = () => {
    const facts = readFacts();
    for (const run of runs) {
      const key = run.loop.key(facts);
      if (key === run.key) continue;
      run.stop?.();
      run.key = key;
      run.stop = key === null ? null : run.loop.start(facts);
    }
  };
  // A sign-in or a sign-out changes several stores one after the other; the
  // loops follow once they have all changed, not each step between.
  let followPending = false;
  let stopped = false;
  const followSoon = () => {
    if (followPending) return;
    followPending = true;
    queueMicrotask(() => {
      followPending = false;
      if (!stopped) follow();
    });
  };
  const stopFollowing = [context.session.subscribe(followSoon), onTillSessionChange(followSoon), onTerminalIdentityChange(followSoon)];
  follow();
  return () => {
    stopped = true;
    stopFollowing.forEach((stop) => stop());
    for (const run of runs) run.stop?.();
    runs.forEach((run) => Object.assign(run, { key: null, stop: null }));
  };
}
