// The shift the till works on and what the till shows for it. The server's
// current shift of the register, asked every 30 seconds, is the one in force
// once it has answered (also when it says there is none); until then the
// stored one. Its id and opener are written back to the till's session.
import { useQuery } from "@tanstack/react-query";
import { useEffect } from "react";
import type { DrawerPolicy, Shift } from "../../../../contract/server";
import { readStoredText, safeSessionStorage, writeStoredText } from "../../domain/lib/storage";
import { useTillSettings } from "../../platform/offline/till-settings-state";
import { procedureKey } from "../../platform/server/query-client";
import { usePage } from "../../platform/session/page-objects";
import { holdShift, useTillSession } from "../../platform/session/till-session";
import { currentShiftKey } from "../../platform/server/current-shift";
import { shiftInForce } from "../../domain/till-core/shift";

export const SHIFT_POLL_MS = 30_000;
export const DRAWER_POLICY_FRESH_MS = 60_000;

export interface TillShift {
  /** The server's answer, once it has given one. */
  shift: Shift | null;
  answered: boolean;
  shiftId: string | null;
  open: boolean;
}

export function useTillShift(registerId: string | null): TillShift {
  const { server } = usePage();
  const storedId = useTillSession((state) => state.shiftId);
  const current = useQuery({
    queryKey: currentShiftKey(registerId ?? ""),
    queryFn: () => server.pos.shifts.getCurrent.query({ registerId: registerId! }),
    enabled: registerId !== null,
    refetchInterval: SHIFT_POLL_MS,
  });
  const answered = current.isSuccess;
  const shift = answered ? current.data : null;
  const shiftId = shiftInForce(answered ? shift : undefined, storedId);
  const cashierId = shift?.cashierId ?? null;
  useEffect(() => {
    if (!answered) return;
    holdShift(shiftId, cashierId);
  }, [answered, shiftId, cashierId]);
  return { shift, answered, shiftId, open: shiftId !== null };
}

/**
 * The register's drawer policy. Until the server has answered, and while it
 * cannot, the policy the till last cached for the paired business stands in:
 * a till that is offline at a shop where each person keeps their own drawer
 * must not offer to ring on a colleague's.
 */
export function useDrawerPolicy(enabled: boolean): DrawerPolicy {
  const { server, terminal } = usePage();
  const businessId = terminal.use().terminal?.businessId ?? null;
  const cached = useTillSettings((state) =>
    businessId !== null && state.businessId === businessId ? (state.settings?.drawerPolicy ?? null) : null,
  );
  const policy = useQuery({
    queryKey: procedureKey("business.drawerPolicy.get"),
    queryFn: () => server.business.drawerPolicy.get.query(),
    enabled,
    staleTime: DRAWER_POLICY_FRESH_MS,
    retry: false,
  });
  return policy.data?.policy ?? cached ?? "shared";
}

const continuedKey = (userId: string) => `pos:shift-continued:${userId}`;

/** The shift this person chose to continue on in this window. */
export function continuedShift(userId: string): string | null {
  return readStoredText(safeSessionStorage(), continuedKey(userId));
}

export function continueOnShift(userId: string, shiftId: string): void {
  writeStoredText(safeSessionStorage(), continuedKey(userId), shiftId);
}

export type TillGate = "screen" | "open-shift" | "shift-in-use";

export interface GateInput {
  path: string;
  shift: TillShift;
  userId: string;
  isDriver: boolean;
  /** The person chose "Skip for now" on the open-shift panel. */
  skipped: boolean;
  policy: DrawerPolicy;
  continuedShiftId: string | null;
}

const OPEN_WITHOUT_SHIFT = ["/transactions", "/reports"];

/** What replaces the till screen: the open-shift panel, the notice of a colleague's shift, or nothing. */
export function tillGate({ path, shift, userId, isDriver, skipped, policy, continuedShiftId }: GateInput): TillGate {
  const exempt = OPEN_WITHOUT_SHIFT.some((base) => path === base || path.startsWith(`${base}/`));
  if (isDriver || exempt) return "screen";
  if (!shift.open) return skipped ? "screen" : "open-shift";
  const colleagues = shift.shift !== null && shift.shift.cashierId !== userId ? shift.shift : null;
  if (!colleagues) return "screen";
  return policy === "shared" && continuedShiftId === colleagues.id ? "screen" : "shift-in-use";
}
