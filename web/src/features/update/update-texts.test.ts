import { describe, expect, it } from "vitest";
import { i18n } from "../../platform/i18n";
import type { UpdatePhase, UpdateStatus } from "../../domain/update/update-status";
import { detailLine, failureText, filterBlocked, outcomeOf, statusLine, toneOf } from "./update-texts";

const t = i18n.getFixedT("en", "pos");
const status = (state: UpdatePhase): UpdateStatus => ({ state, current: "0.4.9", previous: null, minimumVersion: null, skipped: null });
const failed = (reason: string, restored = false): UpdatePhase => ({ kind: "failed", reason, detail: null, restored });

describe("what a status says", () => {
  it.each<[string, UpdatePhase, number | null, string, string | null, string]>([
    ["idle before any check", { kind: "idle" }, null, "Not checked yet", null, "muted"],
    ["idle after a check", { kind: "idle" }, 1, "You're on the latest version", null, "muted"],
    [
      "downloading",
      { kind: "downloading", version: "0.4.10", pct: 40, bytes: 4, totalBytes: 10 },
      null,
      "Downloading Tivra 0.4.10",
      "You can keep selling while it downloads.",
      "primary",
    ],
    [
      "ready",
      { kind: "ready", version: "0.4.10", notes: null, needsConfirm: true, blocked: null },
      null,
      "Update ready",
      "Tivra 0.4.10 is ready. Installing restarts Tivra.",
      "primary",
    ],
    ["done", { kind: "done", version: "0.4.9" }, null, "Updated to Tivra 0.4.9", null, "success"],
    ["a check failure", failed("check_failed"), null, "Couldn't check for updates. Tivra will try again", null, "warning"],
    ["a restored install", failed("install_failed", true), null, "Back on Tivra 0.4.9", null, "warning"],
    ["a failed revert", failed("revert_failed"), null, "The update failed", "Tivra is still on version 0.4.9.", "destructive"],
    ["a failed download", failed("download_failed"), null, "Update didn't install. Tivra 0.4.9 is unchanged", null, "warning"],
  ])("%s", (_, phase, lastCheckedAt, line, detail, tone) => {
    expect(statusLine(t, status(phase), lastCheckedAt)).toBe(line);
    expect(detailLine(t, status(phase))).toBe(detail);
    expect(toneOf(outcomeOf(phase))).toBe(tone);
  });

  it.each([
    ["install_failed", true, "The new version couldn't start on this till; it's back on 0.4.9."],
    ["migration_failed", false, "The new version couldn't start on this till; it's back on 0.4.9."],
    ["install_failed", false, "The installer did not finish."],
    ["signature_invalid", false, "The download was not signed by Tivra, so it was not installed."],
    ["check_failed", false, "The update did not finish."],
    ["something new", false, "The update did not finish."],
  ])("the failure text of %s (restored %s)", (reason, restored, text) => {
    expect(failureText(t, reason, "0.4.9", restored)).toBe(text);
  });

  it("drops a sale or payment blocker once that sale or payment is over, and keeps the till's own", () => {
    const blocked = ["sale_open", "payment_open", "printing"] as const;
    expect(filterBlocked(blocked, { saleOpen: false, paymentOpen: false })).toEqual(["printing"]);
    expect(filterBlocked(blocked, { saleOpen: true, paymentOpen: false })).toEqual(["sale_open", "printing"]);
    expect(filterBlocked(null, { saleOpen: true, paymentOpen: true })).toEqual([]);
  });

  it("keeps a version left to right inside the Arabic sentence, and the ring's percent in each language's form", () => {
    const ar = i18n.getFixedT("ar", "pos");
    const line = statusLine(ar, status(failed("install_failed", true)), null);
    expect(line).toContain("\u20680.4.10\u2069".replace("0.4.10", "0.4.9"));
    expect(ar("updates.ringLabel", { status: "S", percent: "40" })).toBe("S\u060c 40\u066a");
    expect(i18n.getFixedT("fr", "pos")("updates.ringLabel", { status: "S", percent: "40" })).toBe("S, 40 %");
  });
});
