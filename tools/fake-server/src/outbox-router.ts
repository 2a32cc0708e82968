// What a till's outbox sends when the server is back: queued sales and drawer
// movements, each booked once per `clientRequestId`, the Carry over of a late
// one into its closed shift with a supervisor's approval, and the till's
// report of what it still holds.
import { z } from "zod";
import type {
  OutboxReportInput,
  ReplayDrawerEventInput,
  ReplayedSale,
  ReplayQueuedSaleInput,
  SupervisorOverride,
} from "../../../contract/server.js";
import { signedIn } from "./procedure.js";

const notBuilt = (): never => {
  throw new Error("not built yet");
};

export const replayQueuedSale = signedIn.input(z.custom<ReplayQueuedSaleInput>()).mutation((): ReplayedSale => notBuilt());
export const carryQueuedSale = signedIn
  .input(z.custom<ReplayQueuedSaleInput & { override: SupervisorOverride }>())
  .mutation((): ReplayedSale => notBuilt());

export const outboxShiftsRouter = {
  replayDrawerEvent: signedIn.input(z.custom<ReplayDrawerEventInput>()).mutation((): { success: true; id: string } => notBuilt()),
  carryDrawerEvent: signedIn
    .input(z.custom<ReplayDrawerEventInput & { override: SupervisorOverride }>())
    .mutation((): { success: true; id: string } => notBuilt()),
};

export const reportOutbox = signedIn.input(z.custom<OutboxReportInput>()).mutation((): { success: true } => notBuilt());
