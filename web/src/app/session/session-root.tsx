// The session's pieces at the root of the page, outside the routes: it keeps
// watching the recovery verifier's standing.
import { VerifierStandingWatch } from "../../platform/session/verifier-standing";

export function SessionRoot() {
  return <VerifierStandingWatch />;
}
