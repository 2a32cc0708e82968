// The key under which the register's current shift is cached, shared by the
// till layout that reads it every 30 seconds and the screens that open or
// close a shift and ask for it again.
import { procedureKey } from "./query-client";

export function currentShiftKey(registerId: string): readonly unknown[] {
  return procedureKey("pos.shifts.getCurrent", { registerId });
}
