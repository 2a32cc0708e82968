// Recording one drawer movement: the call, then the log read again and the
// drawer opened once the server (or the till's outbox) has it. The drawer
// kick never holds up nor fails a movement that was recorded.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useCallback, useRef } from "react";
import { toServerCallError, type ServerCallError } from "../../domain/lib/call-error";
import { movementQueued, type DrawerEventRequest } from "../../domain/till-core/drawer-movement";
import { openCashDrawer } from "../../platform/printing/print-hook";
import { procedureKey } from "../../platform/server/query-client";
import { usePage } from "../../platform/session/page-objects";

export type MovementOutcome = { kind: "recorded"; queued: boolean } | { kind: "refused"; failure: ServerCallError } | { kind: "busy" };

export function useRecordMovement() {
  const { server } = usePage();
  const queryClient = useQueryClient();
  const { mutateAsync, isPending } = useMutation({
    mutationKey: procedureKey("pos.shifts.recordDrawerEvent"),
    mutationFn: (request: DrawerEventRequest) => server.pos.shifts.recordDrawerEvent.mutate(request),
    meta: { ownsErrors: true },
  });
  // Held in a ref: a second press before the screen repaints must not record the movement twice.
  const inFlight = useRef(false);

  const record = useCallback(
    async (request: DrawerEventRequest): Promise<MovementOutcome> => {
      if (inFlight.current) return { kind: "busy" };
      inFlight.current = true;
      let answer: unknown;
      try {
        answer = await mutateAsync(request);
      } catch (error) {
        return { kind: "refused", failure: toServerCallError(error) };
      } finally {
        inFlight.current = false;
      }
      void queryClient.invalidateQueries({ queryKey: procedureKey("pos.shifts.drawerEvents") });
      void openCashDrawer().catch(() => undefined);
      return { kind: "recorded", queued: movementQueued(answer) };
    },
    [mutateAsync, queryClient],
  );
  return { record, busy: isPending };
}
