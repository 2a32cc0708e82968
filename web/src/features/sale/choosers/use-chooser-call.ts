// A chooser's one cart call: busy while it runs, so a double press sends it
// once, and its failure kept for the chooser to show.
import { useState } from "react";

export function useChooserCall<A extends unknown[]>(call: (...args: A) => Promise<string | null>) {
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const run = async (...args: A) => {
    if (busy) return;
    setBusy(true);
    setFailure(await call(...args));
    setBusy(false);
  };
  return { busy, failure, run };
}
