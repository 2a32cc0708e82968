// The session's pieces at the root of the page, outside the routes: it hands
// the application's query cache to the session (cleared at every change of
// person) and keeps watching the recovery verifier's standing.
import { useQueryClient } from "@tanstack/react-query";
import { useEffect } from "react";
import "./bindings";
import { setSessionQueryCache } from "./session-store";
import { VerifierStandingWatch } from "./verifier-standing";

export function SessionRoot() {
  const queryClient = useQueryClient();
  useEffect(() => {
    setSessionQueryCache(queryClient);
    return () => setSessionQueryCache(null);
  }, [queryClient]);
  return <VerifierStandingWatch />;
}
