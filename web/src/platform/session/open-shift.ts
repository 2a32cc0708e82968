// Whether the chosen register has a shift open, asked fresh before someone
// leaves the till. An unanswered question counts as no open shift, so that
// nobody is kept from signing out by a failing server.
import type { ServerClient } from "../server/client";
import { useTillSession } from "./till-session";

export async function hasOpenShift(server: ServerClient): Promise<boolean> {
  const registerId = useTillSession.getState().registerId;
  if (!registerId) return false;
  try {
    return (await server.pos.shifts.getCurrent.query({ registerId })) !== null;
  } catch {
    return false;
  }
}
