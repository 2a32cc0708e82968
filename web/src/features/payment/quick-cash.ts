// Quick cash (F10): the exact amount in cash without showing the dialog,
// when nothing about the payment needs the cashier; the dialog shows
// whenever it cannot, and after a short wait for the rounding settings.
import { useEffect, useRef, useState } from "react";
import { roundingMatters, waitingForRounding, type PaymentPlan } from "../../domain/till-core";
import type { PaymentInputs } from "./payment-draft";
import type { PaymentSettings } from "./payment-settings";

/** Quick cash waits this long for the rounding settings, then shows the dialog. */
export const QUICK_ROUNDING_WAIT_MS = 2000;

export interface QuickCashFacts {
  shown: boolean;
  plan: PaymentPlan;
  settings: PaymentSettings;
  inputs: PaymentInputs;
  reachable: boolean;
  /** An exchange's credit or serial numbers are there for the cashier to see. */
  needsEyes: boolean;
  blocked: boolean;
  print: boolean;
  complete: (withReceipt: boolean) => void;
  show: () => void;
}

/** Takes the quick payment once, or shows the dialog, as soon as the payment's facts allow either. */
export function useQuickCash({ shown, plan, settings, inputs, reachable, needsEyes, blocked, print, complete, show }: QuickCashFacts) {
  const [quickDone, setQuickDone] = useState(false);
  const changeCurrency = inputs.changeCurrency ?? inputs.payCurrency;
  const roundingPending =
    (roundingMatters(plan.liraMode, inputs.payCurrency, changeCurrency) && settings.roundingFetching) ||
    waitingForRounding(plan, settings.liraOffered, settings.roundingFetching, reachable);
  const plainCash = inputs.method === "cash" && !inputs.split && inputs.tendered === "" && !needsEyes;
  const quickStep = shown || quickDone ? "none" : roundingPending ? "wait" : plainCash && !blocked ? "pay" : "show";
  const latestComplete = useRef(complete);
  const latestShow = useRef(show);
  useEffect(() => {
    latestComplete.current = complete;
    latestShow.current = show;
  });
  useEffect(() => {
    if (quickStep === "wait") {
      const timer = setTimeout(() => latestShow.current(), QUICK_ROUNDING_WAIT_MS);
      return () => clearTimeout(timer);
    }
    if (quickStep === "none") return;
    setQuickDone(true);
    if (quickStep === "pay") latestComplete.current(print);
    else latestShow.current();
  }, [quickStep, print]);
}
