// The update's pieces at the root of the page, loaded after the first
// screen: in the till's main window the follower of the update state with
// the shell's client, the question before the window closes while an update
// is ready, and the revert report started once per page load; in
// every window the screens of an update the server asks for.
import { DISPLAY_LABEL } from "../../platform/shell/open-display";
import type { ClientErrorReporter } from "../../platform/errors/client-errors";
import { usePage } from "../../platform/session/page-objects";
import { isDesktop, windowLabel } from "../../platform/shell/platform";
import { CloseWhileReadyDialog } from "./close-while-ready";
import { UpdateRequirementHost } from "./requirement-host";
import { startRevertReporting } from "./revert-report";
import { createShellUpdateClient, type UpdateClient } from "./update-client";
import { UpdateFollower } from "./update-follower";
import type { UpdateContextValue } from "./update-context";

// One client serves the page: it holds nothing of its own.
let shellClient: UpdateClient | null = null;

function pageShellClient(errors: ClientErrorReporter): UpdateClient | null {
  if (!isDesktop() || windowLabel() === DISPLAY_LABEL) return null;
  if (!shellClient) {
    shellClient = createShellUpdateClient();
    startRevertReporting(createShellUpdateClient(), (kind, message, options) => errors.sendNow(kind, message, options));
  }
  return shellClient;
}

export function UpdateRoot({
  client,
  autoCheck,
  now,
  onValue,
}: {
  client: UpdateClient | null | undefined;
  autoCheck: boolean;
  now: () => number;
  onValue: (value: UpdateContextValue | null) => void;
}) {
  const { errors } = usePage();
  const chosen = client === undefined ? pageShellClient(errors) : client;
  return (
    <>
      {chosen ? (
        <>
          <UpdateFollower client={chosen} autoCheck={autoCheck} now={now} onValue={onValue} />
          <CloseWhileReadyDialog />
        </>
      ) : null}
      <UpdateRequirementHost />
    </>
  );
}
