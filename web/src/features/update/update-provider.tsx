// The one holder of the till's update state for every screen, wrapping the
// whole page. Outside the shell, on the customer display, or while the till
// has not answered, there is no context and the update screens stay away.
// What it follows, and the screens of an update the server asks for, load
// after the first screen (update-root).
import { useState, type ReactNode } from "react";
import { useLazyPart } from "../../platform/boot/lazy-part";
import { lazyModule } from "../../platform/shell/lazy";
import type { UpdateClient } from "./update-client";
import { UpdateContext, type UpdateContextValue } from "./update-context";

const loadRoot = lazyModule(() => import("./update-root"));

export function UpdateProvider({
  client,
  autoCheck = true,
  now = Date.now,
  start = true,
  children,
}: {
  /** The shell's client by default; null says there is none. */
  client?: UpdateClient | null;
  autoCheck?: boolean;
  now?: () => number;
  /** Whether its root may load now; the page holds it until the first screen is drawn. */
  start?: boolean;
  children: ReactNode;
}) {
  const [value, setValue] = useState<UpdateContextValue | null>(null);
  const root = useLazyPart(loadRoot, start);
  return (
    <UpdateContext.Provider value={value}>
      {children}
      {root ? <root.UpdateRoot client={client} autoCheck={autoCheck} now={now} onValue={setValue} /> : null}
    </UpdateContext.Provider>
  );
}
