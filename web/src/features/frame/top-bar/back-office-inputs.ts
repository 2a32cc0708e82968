// What the top bar shows of the till in the back office, where the till
// layout is not there to tell it: the register's name (from the list of
// registers, "Register" until it is known) and whether a shift is open at
// it, asked every 30 seconds. A web session has no register: nothing is asked.
import { useQuery } from "@tanstack/react-query";
import { currentShiftKey } from "../../../platform/server/current-shift";
import { registersQuery } from "../../../platform/server/queries";
import { usePage } from "../../../platform/session/page-objects";

export const SHIFT_POLL_MS = 30_000;

export interface BackOfficeTill {
  registerName: string | null;
  shiftStatus: "open" | "none" | null;
}

export function useBackOfficeTill(active: boolean, registerId: string | null): BackOfficeTill {
  const { server } = usePage();
  const asking = active && registerId !== null;
  const registers = useQuery({ ...registersQuery(server), enabled: asking, staleTime: 5 * 60_000 });
  const shift = useQuery({
    queryKey: currentShiftKey(registerId ?? ""),
    queryFn: () => server.pos.shifts.getCurrent.query({ registerId: registerId! }),
    enabled: asking,
    refetchInterval: SHIFT_POLL_MS,
    retry: false,
  });
  if (!asking) return { registerName: null, shiftStatus: null };
  const registerName = registers.data?.find((register) => register.id === registerId)?.name ?? null;
  const shiftStatus = shift.isSuccess ? (shift.data ? "open" : "none") : null;
  return { registerName, shiftStatus };
}
