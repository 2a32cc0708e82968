import { describe, expect, it, vi } from "vitest";
import type { ServerClient } from "../../platform/server/client";
import { captureBrowserPrint, recordThermalPrint } from "./document-delivery";
import {
  badgeView,
  deliveryFilterInput,
  dollars,
  jobsStillMoving,
  latestLocalMinute,
  manualRecordInput,
  printLocale,
  readDeliveryFilter,
  seenAgo,
  summaryIds,
  whatsappLink,
} from "./delivery-rules";
import { sendOnWhatsApp } from "./whatsapp-send";

const ref = { documentType: "sales_invoice", documentId: "inv_1" } as const;

function fakeDeps(record = vi.fn(async () => ({}))) {
  const server = { documents: { recordDelivery: { mutate: record } } } as unknown as ServerClient;
  const queries = { invalidateQueries: vi.fn(async () => undefined) };
  return { deps: { server, queries: queries as never }, record, queries };
}

describe("badges", () => {
  it.each([
    [null, false, { state: "none", tone: "neutral", times: null }],
    [{ documentId: "d", verification: "confirmed", count: 1 }, false, { state: "confirmed", tone: "success", times: null }],
    [{ documentId: "d", verification: "attempted", count: 3 }, false, { state: "attempted", tone: "warning", times: 3 }],
    [{ documentId: "d", verification: "asserted", count: 3 }, true, { state: "asserted", tone: "outline", times: null }],
  ] as const)("%j compact %s", (summary, compact, view) => {
    expect(badgeView(summary, compact)).toEqual(view);
  });
});

describe("WhatsApp", () => {
  it.each([
    ["+961 71 234 567", "https://wa.me/96171234567?text=Hi%20%26%20bye"],
    ["71 234 56", null],
    ["1234567890123456", null],
    [null, null],
  ])("%j links to %j", (phone, link) => {
    expect(whatsappLink(phone, "Hi & bye")).toBe(link);
  });

  it("writes the figures as dollars, a non-number as 0", () => {
    expect([dollars("12.5"), dollars(3), dollars("abc"), dollars(undefined)]).toEqual(["$12.50", "$3.00", "$0.00", "$0.00"]);
  });

  it("refuses a nine-digit phone with a toast and opens the chat otherwise", async () => {
    const contact = vi.fn(async () => ({ partyPhone: "71 234 56", documentLabel: "INV-1" }));
    const server = { documents: { deliveryContact: { query: contact } } } as unknown as ServerClient;
    const open = vi.fn(async (_address: string) => true);
    const t = (key: string, values?: Record<string, string>) => `${key}${values ? JSON.stringify(values) : ""}`;
    const send = { server, t, businessName: "Demo", total: "10", balance: "4", open };
    expect(await sendOnWhatsApp(ref, send)).toBeNull();
    expect(open).not.toHaveBeenCalled();
    contact.mockResolvedValueOnce({ partyPhone: "+961 71 234 567", documentLabel: "INV-1" });
    expect(await sendOnWhatsApp(ref, send)).toBe("+961 71 234 567");
    expect(open.mock.calls[0]![0]).toMatch(/^https:\/\/wa\.me\/96171234567\?text=/);
    expect(decodeURIComponent(open.mock.calls[0]![0].split("text=")[1] ?? "")).toContain('"total":"$10.00"');
  });
});

describe("the manual record", () => {
  const now = new Date(2026, 11, 15, 14, 30, 40);

  it("trims the fields, leaves out the empty ones and the time when none is given", () => {
    expect(manualRecordInput({ channel: "email", when: "", recipient: "  ", note: " disputed " }, now)).toEqual({
      ok: true,
      input: { channel: "email", verification: "asserted", note: "disputed" },
    });
  });

  it("takes a time up to the current minute and not after", () => {
    expect(latestLocalMinute(now)).toBe("2026-12-15T14:30");
    expect(manualRecordInput({ channel: "other", when: "2026-12-15T14:30", recipient: "", note: "" }, now).ok).toBe(true);
    expect(manualRecordInput({ channel: "other", when: "2026-12-15T14:31", recipient: "", note: "" }, now)).toEqual({
      ok: false,
      reason: "future",
    });
    expect(manualRecordInput({ channel: "other", when: "nonsense", recipient: "", note: "" }, now)).toEqual({
      ok: false,
      reason: "invalidTime",
    });
  });
});

describe("lists and remote printing", () => {
  it("reads the delivery filter from the address and sends it unless it is all", () => {
    expect(["sent", "not_sent", "junk", undefined].map(readDeliveryFilter)).toEqual(["sent", "not_sent", "all", "all"]);
    expect(deliveryFilterInput("all")).toEqual({});
    expect(deliveryFilterInput("sent")).toEqual({ delivery: "sent" });
    expect(summaryIds(["b", "a", "b"])).toEqual(["a", "b"]);
  });

  it("says when the station was last seen and polls while a job moves", () => {
    const now = Date.UTC(2026, 0, 1, 12);
    expect([null, 42_000, 5 * 60_000, 3 * 3_600_000].map((ago) => seenAgo(ago === null ? null : new Date(now - ago), now))).toEqual([
      { key: "never", count: 0 },
      { key: "seconds", count: 42 },
      { key: "minutes", count: 5 },
      { key: "hours", count: 3 },
    ]);
    expect(
      jobsStillMoving([
        { id: "j", status: "printed", lastError: null },
        { id: "k", status: "printing", lastError: null },
      ]),
    ).toBe(true);
    expect(jobsStillMoving([{ id: "j", status: "failed", lastError: "x" }])).toBe(false);
    expect(["ar-LB", "fr", "en-US", "de"].map(printLocale)).toEqual(["ar", "fr", "en", "en"]);
  });
});

describe("automatic records", () => {
  function fakeWindow() {
    const listeners = new Set<() => void>();
    return {
      addEventListener: (_: string, fn: () => void) => listeners.add(fn),
      removeEventListener: (_: string, fn: () => void) => listeners.delete(fn),
      fire: () => [...listeners].forEach((fn) => fn()),
      listeners,
    };
  }
  function fakeClock() {
    let pending: (() => void) | null = null;
    return {
      setTimeout: (fn: () => void) => ((pending = fn), 1),
      clearTimeout: () => (pending = null),
      expire: () => pending?.(),
      pendingNow: () => pending !== null,
    };
  }

  it("records a browser print once when the dialog closes within two minutes", async () => {
    const { deps, record } = fakeDeps();
    const target = fakeWindow();
    const clock = fakeClock();
    captureBrowserPrint(ref, deps, target, clock);
    target.fire();
    target.fire();
    await vi.waitFor(() => expect(record).toHaveBeenCalledTimes(1));
    expect(record).toHaveBeenCalledWith({ ...ref, channel: "browser_print", verification: "attempted" });
    expect(target.listeners.size).toBe(0);
    expect(clock.pendingNow()).toBe(false);
  });

  it("records nothing after two minutes, and a new capture drops the earlier one", () => {
    const { deps, record } = fakeDeps();
    const target = fakeWindow();
    const clock = fakeClock();
    captureBrowserPrint(ref, deps, target, clock);
    clock.expire();
    target.fire();
    expect(record).not.toHaveBeenCalled();
    captureBrowserPrint(ref, deps, target, fakeClock());
    captureBrowserPrint({ ...ref, documentId: "inv_2" }, deps, target, fakeClock());
    expect(target.listeners.size).toBe(1);
  });

  it("ignores a failed thermal record and refreshes after a good one", async () => {
    const failing = fakeDeps(vi.fn(async () => Promise.reject(new Error("down"))));
    await expect(recordThermalPrint(ref, failing.deps)).resolves.toBeUndefined();
    expect(failing.queries.invalidateQueries).not.toHaveBeenCalled();
    const working = fakeDeps();
    await recordThermalPrint(ref, working.deps);
    expect(working.record).toHaveBeenCalledWith({ ...ref, channel: "thermal_print", verification: "confirmed" });
    expect(working.queries.invalidateQueries).toHaveBeenCalledTimes(2);
  });
});
