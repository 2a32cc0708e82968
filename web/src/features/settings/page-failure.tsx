// What a settings page shows when its first read fails: the shared panel when
// the server refused for a missing permission or module, else the page's own
// sentence with the server's message.
import { MissingPermissionPanel } from "../../platform/access/refusal";
import { refusalSubject } from "../../domain/account/permissions";
import { errorCode, toServerCallError } from "../../domain/lib/call-error";
import { usePage } from "../../platform/session/page-objects";

export function PageFailure({ error, text }: { error: unknown; text: string }) {
  const user = usePage().session((state) => state.user);
  const failure = toServerCallError(error);
  if (errorCode(error) === "FORBIDDEN") return <MissingPermissionPanel subject={refusalSubject(failure.message)} user={user} />;
  return (
    <div className="settings-error" role="alert">
      <p className="settings-error-title">{text}</p>
      {failure.message ? <p className="settings-note">{failure.message}</p> : null}
    </div>
  );
}
