import { describe, expect, it, vi } from "vitest";
import { RETRY_MS, reportPendingRevert, revertMessage, startRevertReporting, type RevertReport } from "./revert-report";
import type { RevertRecord } from "../../domain/update/update-status";

const RECORD: RevertRecord = { by: "u-7", verifier: "fresh", from: "0.4.10", to: "0.4.9", at: "2026-12-15T08:30:00Z" };

/** A till that keeps its record until acknowledged, as the command does. */
function tillWith(record: RevertRecord | null) {
  let kept = record;
  return {
    pendingRevert: vi.fn(async () => kept),
    ackRevert: vi.fn(async (at: string) => {
      const cleared = kept?.at === at;
      if (cleared) kept = null;
      return cleared;
    }),
  };
}

/** Runs what is scheduled by hand, so no real time passes. */
function manualSchedule() {
  const waiting: { run: () => void; ms: number }[] = [];
  return {
    schedule: (run: () => void, ms: number) => void waiting.push({ run, ms }),
    waiting,
    async next() {
      waiting.shift()!.run();
    },
  };
}

describe("the revert report", () => {
  it("sends the record with who, which verifier and when, and acknowledges it once the server took it", async () => {
    const till = tillWith(RECORD);
    const report = vi.fn<RevertReport>(async () => true);
    expect(await reportPendingRevert(till, report)).toBe(true);
    expect(report).toHaveBeenCalledWith(
      "update_reverted",
      "Reverted in Tivra Recovery from 0.4.10 to 0.4.9, with the PIN of the person last signed in on this till",
      {
        detail: "PIN of u-7 (last signed in on this till), fresh verifier, at 2026-12-15T08:30:00Z",
        accountId: "u-7",
        at: Date.parse("2026-12-15T08:30:00Z"),
      },
    );
    expect(till.ackRevert).toHaveBeenCalledWith("2026-12-15T08:30:00Z");
    // The next page load finds nothing to report.
    expect(await reportPendingRevert(till, report)).toBe(true);
    expect(report).toHaveBeenCalledTimes(1);
  });

  it("names an unknown version and verifier, and leaves the time to the report when the record's does not read", async () => {
    const till = tillWith({ ...RECORD, from: null, verifier: null, at: "not a time" });
    const report = vi.fn<RevertReport>(async () => true);
    await reportPendingRevert(till, report);
    const [, message, options] = report.mock.calls[0]!;
    expect(message).toContain("from an unknown version to 0.4.9");
    expect(options).toEqual({ detail: "PIN of u-7 (last signed in on this till), unknown verifier, at not a time", accountId: "u-7" });
    expect(revertMessage({ ...RECORD, from: "" })).toContain("an unknown version");
  });

  it("tries again every ten minutes while the server refuses or cannot be reached, and acknowledges only the accepted one", async () => {
    const till = tillWith(RECORD);
    const answers = [async () => false, async () => Promise.reject(new Error("offline")), async () => true];
    const report = vi.fn<RevertReport>(() => answers.shift()!());
    const clock = manualSchedule();
    startRevertReporting(till, report, clock.schedule);
    await vi.waitFor(() => expect(clock.waiting).toHaveLength(1));
    expect(till.ackRevert).not.toHaveBeenCalled();
    await clock.next();
    await vi.waitFor(() => expect(clock.waiting).toHaveLength(1));
    await clock.next();
    await vi.waitFor(() => expect(till.ackRevert).toHaveBeenCalledTimes(1));
    expect(report).toHaveBeenCalledTimes(3);
    expect(clock.waiting).toEqual([]);
    expect(RETRY_MS).toBe(600_000);
  });

  it("tries again when the till cannot tell its record, and stops at once when there is none", async () => {
    const clock = manualSchedule();
    const failing = { pendingRevert: vi.fn(async () => Promise.reject(new Error("busy"))), ackRevert: vi.fn() };
    startRevertReporting(failing, vi.fn(), clock.schedule);
    await vi.waitFor(() => expect(clock.waiting.map((entry) => entry.ms)).toEqual([RETRY_MS]));
    const none = manualSchedule();
    const report = vi.fn<RevertReport>();
    startRevertReporting(tillWith(null), report, none.schedule);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(none.waiting).toEqual([]);
    expect(report).not.toHaveBeenCalled();
  });
});
