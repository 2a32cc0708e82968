// The till area's gate on the shift: while the register has no shift in
// force, the open-shift panel takes the place of the screen (drivers and the
// reports and transactions screens excepted); once a shift opens, its float
// is checked over the screen that follows.
import { useRouterState } from "@tanstack/react-router";
import { useState, type ReactNode } from "react";
import { useBusinessFormat } from "../format/currency-config";
import { usePage } from "../session/page-objects";
import { useTillSession } from "../session/till-session";
import { liraFeaturesOffered } from "../till-core/currency";
import { opensShiftPanel } from "../till-core/shift";
import { useCurrentShift } from "./current-shift";
import { FloatCheckFlow } from "./float-check";
import { OpenShiftPanel } from "./open-shift-panel";

/** Whether the business offers lira beside dollars. */
export function useOffersLira(): boolean {
  return useBusinessFormat((state) => liraFeaturesOffered(state.currency, true));
}

export function ShiftGate({ children }: { children: ReactNode }) {
  const { session } = usePage();
  const role = session((state) => state.user?.role ?? null);
  const registerId = useTillSession((state) => state.registerId);
  const path = useRouterState({ select: (state) => state.location.pathname });
  const offersLira = useOffersLira();
  const current = useCurrentShift(registerId);
  const [checking, setChecking] = useState<string | null>(null);
  const knownShift = current.answered || current.shiftId !== null;
  if (registerId && knownShift && opensShiftPanel({ shiftId: current.shiftId, role, path })) {
    return <OpenShiftPanel registerId={registerId} offersLira={offersLira} onOpened={setChecking} />;
  }
  return (
    <>
      {children}
      {checking ? <FloatCheckFlow shiftId={checking} offersLira={offersLira} onDone={() => setChecking(null)} /> : null}
    </>
  );
}
