// Who is signed in, as the route guards see it. The signed-in frame
// registers the real source; until then nobody is signed in and the session
// kind follows where the page runs.
import { appKind } from "../shell/platform";
import type { Session } from "./guards";

let source: () => Session = () => ({ user: null, web: appKind() === "web" });

export function setSessionSource(next: () => Session): void {
  source = next;
}

export const currentSession = (): Session => source();
