// Starts the revert report once per page load in the till's main window,
// with a client of its own and the client error reporter's direct send. The
// report's module loads only there.
import { clientErrorReporter } from "../errors/client-errors";
import { lazyModule } from "../shell/lazy";
import { shellUpdateClient } from "./update-client";

const loadReport = lazyModule(() => import("./revert-report"));

export function startRevertReport(): void {
  const client = shellUpdateClient();
  if (!client) return;
  loadReport().then(
    ({ startRevertReporting }) =>
      startRevertReporting(client, (kind, message, options) => clientErrorReporter.sendNow(kind, message, options)),
    // A page whose script cannot load reports on its next load.
    () => undefined,
  );
}
