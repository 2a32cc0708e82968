// Telling the server once that the recovery tool took this till back to an
// earlier version. The till keeps the record until the server has taken it:
// a report that fails is tried again ten minutes later, and the record is
// acknowledged only after an accepted one, so none is lost (one may arrive
// twice when the acknowledgement itself fails).
import type { UpdateClient } from "./update-client";
import type { RevertRecord } from "../../domain/update/update-status";

export const RETRY_MS = 600_000;

export type RevertReport = (
  kind: "update_reverted",
  message: string,
  options: { detail: string; accountId: string; at?: number },
) => Promise<boolean>;

type RevertClient = Pick<UpdateClient, "pendingRevert" | "ackRevert">;

export function revertMessage(record: RevertRecord): string {
  const from = record.from || "an unknown version";
  return `Reverted in Tivra Recovery from ${from} to ${record.to}, with the PIN of the person last signed in on this till`;
}

function revertDetail(record: RevertRecord): string {
  return `PIN of ${record.by} (last signed in on this till), ${record.verifier || "unknown"} verifier, at ${record.at}`;
}

/** True when nothing is (left) to report. */
export async function reportPendingRevert(client: RevertClient, report: RevertReport): Promise<boolean> {
  const record = await client.pendingRevert();
  if (!record) return true;
  const at = Date.parse(record.at);
  const options = { detail: revertDetail(record), accountId: record.by, ...(Number.isNaN(at) ? {} : { at }) };
  if (!(await report("update_reverted", revertMessage(record), options))) return false;
  await client.ackRevert(record.at);
  return true;
}

/** Runs the report until one run answers true; the retry is never cleared. */
export function startRevertReporting(
  client: RevertClient,
  report: RevertReport,
  schedule: (run: () => void, ms: number) => void = (run, ms) => void setTimeout(run, ms),
): void {
  const attempt = () => {
    reportPendingRevert(client, report).then(
      (done) => done || schedule(attempt, RETRY_MS),
      () => schedule(attempt, RETRY_MS),
    );
  };
  attempt();
}
