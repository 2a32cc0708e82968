// Opening the drawer without a sale: the event is recorded on the shift
// first and the drawer is kicked only once the server has it, so every
// opening of the drawer is accounted for. The till layout's Ctrl+Shift+O
// and the cash screen use it.
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useCallback, useRef } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "../../../platform/notify/toast-store";
import { openCashDrawer } from "../../../platform/printing/print-hook";
import { toServerCallError } from "../../../domain/lib/call-error";
import { procedureKey } from "../../../platform/server/query-client";
import { usePage } from "../../../platform/session/page-objects";

export interface NoSaleTarget {
  shiftId: string | null;
  registerId: string | null;
  userId: string | null;
}

export type NoSaleOutcome = { kind: "opened" } | { kind: "failed"; message: string } | { kind: "not-now" };

export function useNoSaleDrawer() {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const queryClient = useQueryClient();
  const record = useMutation({
    mutationKey: procedureKey("pos.shifts.recordDrawerEvent"),
    mutationFn: (input: { shiftId: string; registerId: string; userId: string }) =>
      server.pos.shifts.recordDrawerEvent.mutate({ ...input, type: "no_sale", amount: 0, notes: t("completion.noSale.notes") }),
    meta: { ownsErrors: true },
  });
  const { mutateAsync, isPending } = record;
  // Held in a ref, so a second press before the screen repaints is not a second event.
  const inFlight = useRef(false);

  const open = useCallback(
    async ({ shiftId, registerId, userId }: NoSaleTarget): Promise<NoSaleOutcome> => {
      if (!shiftId || !registerId || !userId || inFlight.current) return { kind: "not-now" };
      inFlight.current = true;
      try {
        await mutateAsync({ shiftId, registerId, userId });
      } catch (error) {
        return { kind: "failed", message: toServerCallError(error).message };
      } finally {
        inFlight.current = false;
      }
      await openCashDrawer();
      void queryClient.invalidateQueries({ queryKey: procedureKey("pos.shifts.drawerEvents") });
      return { kind: "opened" };
    },
    [mutateAsync, queryClient],
  );

  /** The till layout's chord: the outcome as a toast. */
  const openFromKeyboard = useCallback(
    async (target: NoSaleTarget) => {
      const outcome = await open(target);
      if (outcome.kind === "opened") toast.success(t("completion.noSale.opened"));
      else if (outcome.kind === "failed") toast.error(t("completion.noSale.failed"), outcome.message);
    },
    [open, t],
  );
  return { open, openFromKeyboard, busy: isPending };
}
