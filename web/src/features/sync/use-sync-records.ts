// Loading the sync page's rows: whether the store is durable, every outbox
// row and the last 30 days of history of the till's registers, and the rows
// set aside from a previous business. Read again every 30 s, after every
// change of the store and after each action; a failed read keeps the rows
// already shown and says so.
import { useCallback, useEffect, useRef, useState } from "react";
import type { OutboxEntry } from "../../domain/offline/records";
import { syncLists, type SyncLists } from "./sync-rows";
import type { SyncSources } from "./sync-sources";

export const RELOAD_EVERY_MS = 30_000;
export const HISTORY_SHOWN_MS = 720 * 3_600_000;

export interface SyncRecords {
  durable: boolean | null;
  lists: SyncLists | null;
  setAside: OutboxEntry[];
  readFailed: boolean;
  reload(): void;
}

export interface SyncScope {
  businessId: string | null;
  terminalRegisterId: string | null;
  selectedRegisterId: string | null;
}

async function readAll(sources: SyncSources, scope: SyncScope) {
  const durable = await sources.storeIsDurable();
  const setAside = await sources.readSetAside();
  if (!scope.businessId) return { durable, lists: syncLists([], []), setAside };
  const registers = await sources.registers(scope.businessId, scope.terminalRegisterId, scope.selectedRegisterId);
  const [outbox, history] = await Promise.all([
    sources.readOutbox(scope.businessId, registers),
    sources.readHistory(scope.businessId, registers, sources.now() - HISTORY_SHOWN_MS),
  ]);
  return { durable, lists: syncLists(outbox, history), setAside };
}

export function useSyncRecords(sources: SyncSources, scope: SyncScope): SyncRecords {
  const [state, setState] = useState<Omit<SyncRecords, "reload">>({ durable: null, lists: null, setAside: [], readFailed: false });
  const { businessId, terminalRegisterId, selectedRegisterId } = scope;
  // Only the newest read may set the rows: an older one that ends later would show stale rows.
  const latest = useRef({ read: 0 });
  const reload = useCallback(() => {
    const read = ++latest.current.read;
    readAll(sources, { businessId, terminalRegisterId, selectedRegisterId }).then(
      (found) => read === latest.current.read && setState({ ...found, readFailed: false }),
      () => read === latest.current.read && setState((shown) => ({ ...shown, readFailed: true })),
    );
  }, [sources, businessId, terminalRegisterId, selectedRegisterId]);
  useEffect(() => {
    const reads = latest.current;
    reload();
    const stopListening = sources.onChange(reload);
    const timer = setInterval(reload, RELOAD_EVERY_MS);
    return () => {
      reads.read++;
      stopListening();
      clearInterval(timer);
    };
  }, [sources, reload]);
  return { ...state, reload };
}
