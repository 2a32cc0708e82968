// The register's current shift, read every 30 seconds while a register is
// chosen. Each answer is written back to the till's session: the shift in
// force and who opened it, so that a restart or another screen knows it at
// once, before the server answers again.
import { useQuery } from "@tanstack/react-query";
import { useEffect } from "react";
import type { Shift } from "../../../contract/server";
import { procedureKey } from "../server/query-client";
import { usePage } from "../session/page-objects";
import { useTillSession } from "../session/till-session";
import { shiftInForce } from "../till-core/shift";

export const CURRENT_SHIFT_EVERY_MS = 30_000;

export function currentShiftKey(registerId: string): readonly unknown[] {
  return procedureKey("pos.shifts.getCurrent", { registerId });
}

export interface CurrentShift {
  /** The shift in force, or null when the register has none. */
  shiftId: string | null;
  /** The server's answer; undefined until it has answered. */
  shift: Shift | null | undefined;
  answered: boolean;
}

export function useCurrentShift(registerId: string | null): CurrentShift {
  const { server } = usePage();
  const stored = useTillSession((state) => state.shiftId);
  const query = useQuery({
    queryKey: currentShiftKey(registerId ?? ""),
    queryFn: () => server.pos.shifts.getCurrent.query({ registerId: registerId! }),
    enabled: registerId !== null,
    refetchInterval: CURRENT_SHIFT_EVERY_MS,
  });
  const answer = query.isSuccess ? query.data : undefined;
  useEffect(() => {
    if (answer === undefined) return;
    useTillSession.setState({
      shiftId: answer?.id ?? null,
      shiftOpener: answer ? { shiftId: answer.id, cashierId: answer.cashierId } : null,
    });
  }, [answer]);
  return { shiftId: shiftInForce(answer, stored), shift: answer, answered: answer !== undefined };
}
