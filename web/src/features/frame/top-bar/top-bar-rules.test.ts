import { describe, expect, it } from "vitest";
import { connectionView, queueBadgeTone, registerDot } from "./connection-rules";
import { offlineStanding } from "./offline-standing";
import { outboxStatus } from "../../../platform/offline/outbox-status";
import { sumOutboxCounts } from "../../../domain/offline/outbox/registers";
import { paperKey, readPrinterStatus } from "./printer-rules";
import { clusterSections, topBarCrumbs } from "./crumbs";

const DAY = 24 * 3_600_000;
const now = Date.UTC(2026, 11, 15);

describe("the outbox status", () => {
  it.each([
    [
      { pending: 0, blocked: 0, oldestRungAt: null },
      { unsent: 0, anyUnsent: false, urgency: "ok", daysLeft: null },
    ],
    [
      { pending: 2, blocked: 1, oldestRungAt: now - DAY },
      { unsent: 3, blocked: 1, anyUnsent: true, urgency: "ok", daysLeft: 29 },
    ],
    [
      { pending: 1, blocked: 0, oldestRungAt: now - 8 * DAY },
      { urgency: "warn", daysLeft: 22 },
    ],
    [
      { pending: 1, blocked: 0, oldestRungAt: now - 22 * DAY },
      { urgency: "urgent", daysLeft: 8 },
    ],
    [
      { pending: 1, blocked: 0, oldestRungAt: now - 31 * DAY },
      { urgency: "expired", daysLeft: 0 },
    ],
  ])("%j reads %j", (counts, expected) => {
    expect(outboxStatus(counts, now)).toMatchObject(expected);
  });

  it("reads nothing unsent before the first read, and sums several registers", () => {
    expect(outboxStatus(null, now)).toEqual({ unsent: 0, blocked: 0, anyUnsent: false, urgency: "ok", daysLeft: null });
    expect(
      sumOutboxCounts([
        { pending: 1, blocked: 0, oldestRungAt: 50 },
        { pending: 2, blocked: 1, oldestRungAt: 20 },
        { pending: 0, blocked: 0, oldestRungAt: null },
      ]),
    ).toEqual({ pending: 3, blocked: 1, oldestRungAt: 20 });
  });

  it.each([
    [{ blocked: 1, urgency: "ok" }, "loud"],
    [{ blocked: 0, urgency: "expired" }, "loud"],
    [{ blocked: 0, urgency: "warn" }, "warning"],
    [{ blocked: 0, urgency: "urgent" }, "warning"],
    [{ blocked: 0, urgency: "ok" }, "quiet"],
  ] as const)("a queue of %j is %s", (outbox, tone) => {
    expect(queueBadgeTone({ unsent: 3, anyUnsent: true, daysLeft: 1, ...outbox })).toBe(tone);
  });
});

describe("the connection indicator", () => {
  it("is muted and still while offline selling with a known catalogue age", () => {
    expect(connectionView("disconnected", { canSell: true, catalogueSyncedAt: now - 120_000 })).toEqual({
      labelKey: "offline",
      tone: "muted",
      pulse: false,
      offlineSelling: true,
      buttonTextKey: "offlineSellingAge",
      detailKey: "canSell",
    });
  });

  it.each([
    ["disconnected", undefined, { tone: "danger", pulse: true, buttonTextKey: "offline", detailKey: null }],
    ["disconnected", { canSell: false, catalogueSyncedAt: null }, { tone: "danger", detailKey: "cannotSellNoAge" }],
    ["disconnected", { canSell: true, catalogueSyncedAt: null }, { tone: "muted", buttonTextKey: "offline", detailKey: "canSellNoAge" }],
    ["slow", undefined, { labelKey: "slow", tone: "warning", pulse: true }],
    ["connected", { canSell: false, catalogueSyncedAt: 1 }, { labelKey: "online", tone: "ok", detailKey: null }],
  ] as const)("%s with %j", (status, standing, expected) => {
    expect(connectionView(status, standing)).toMatchObject(expected);
  });
});

describe("the offline standing", () => {
  const catalogue = (businessId: string, syncedAt: number) => ({ businessId, syncedAt, count: 10, watermark: null });
  it.each([
    ["claims nothing while the server answers", "connected", { catalogue: catalogue("b1", 5), readiness: "ok" }, null, null],
    ["claims nothing before the till read its caches", "disconnected", null, null, null],
    ["cannot sell with no catalogue", "disconnected", { catalogue: null, readiness: "ok" }, false, null],
    ["cannot sell with another business's catalogue", "disconnected", { catalogue: catalogue("b2", 5), readiness: "ok" }, false, null],
    ["cannot sell with a catalogue never synced", "disconnected", { catalogue: catalogue("b1", 0), readiness: "ok" }, false, null],
    ["sells when ready", "disconnected", { catalogue: catalogue("b1", 5), readiness: "ok" }, true, 5],
    ["cannot sell without a number range", "disconnected", { catalogue: catalogue("b1", 5), readiness: "notSetUp" }, false, 5],
    ["cannot sell with offline selling off", "disconnected", { catalogue: catalogue("b1", 5), readiness: "switchedOff" }, false, 5],
  ] as const)("%s", (_, status, facts, canSell, catalogueSyncedAt) => {
    expect(offlineStanding(status, "b1", facts)).toEqual({ canSell, catalogueSyncedAt });
  });

  it("greys the register's dot while the server is out of reach, whatever the shift", () => {
    expect(["open", "closed", "none"].map((shift) => registerDot(shift, true))).toEqual(["is-open", "is-closed", "is-none"]);
    expect(["open", "closed", "none"].map((shift) => registerDot(shift, false))).toEqual(["is-none", "is-none", "is-none"]);
  });
});

describe("the receipt printer", () => {
  it("reads a status the till sends and refuses one without a summary", () => {
    const status = readPrinterStatus({
      reachable: true,
      paperPresent: true,
      paperNearEnd: true,
      severity: "warning",
      summaryKey: "paperLow",
    })!;
    expect(status).toMatchObject({ severity: "warning", summaryKey: "paperLow", coverOpen: false });
    expect(paperKey(status)).toBe("paperLow");
    expect(paperKey({ ...status, paperPresent: false })).toBe("paperOut");
    expect(readPrinterStatus({ severity: "ok" })).toBeNull();
    expect(readPrinterStatus({ summaryKey: "x", severity: "bogus" })!.severity).toBe("error");
  });
});

describe("breadcrumbs", () => {
  it.each([
    ["/sale", [{ labelKey: "frame.crumb.sale", path: null }]],
    [
      "/delivery/d_7",
      [
        { labelKey: "frame.crumb.deliveries", path: "/deliveries" },
        { labelKey: "frame.crumb.details", path: null },
      ],
    ],
    [
      "/products/new",
      [
        { labelKey: "navItem.home", path: "/home" },
        { labelKey: "navGroup.commerce", path: "/commerce" },
        { labelKey: "navItem.products", path: "/products" },
        { labelKey: "frame.crumb.new", path: null },
      ],
    ],
    [
      "/accounting/treasury",
      [
        { labelKey: "navItem.home", path: "/home" },
        { labelKey: "navGroup.finance", path: "/finance/overview" },
        { labelKey: "navItem.accounting", path: "/accounting" },
        { labelKey: "accountingClusters.cash", path: null, cluster: { itemPath: "/accounting", clusterKey: "cash" } },
        { labelKey: "navItem.accountingTreasury", path: null },
      ],
    ],
    ["/nowhere", []],
  ])("%s", (path, crumbs) => {
    expect(topBarCrumbs(path)).toEqual(crumbs);
  });

  it("lists a cluster's tabs only with their permission and module, and drops clusters left empty", () => {
    const everything = { permissions: ["admin.accounting.view"] };
    expect(clusterSections("/accounting", everything, () => true).map((section) => section.key)).toEqual([
      "books",
      "subledgers",
      "cash",
      "tax",
      "setup",
    ]);
    // Without the sales and purchasing modules the subledgers have no tab left.
    const withoutTrade = clusterSections("/accounting", everything, (id) => id !== "sales" && id !== "purchasing");
    expect(withoutTrade.map((section) => section.key)).not.toContain("subledgers");
    expect(withoutTrade.find((section) => section.key === "cash")?.tabs.map((tab) => tab.path)).toContain("/accounting/treasury");
    expect(clusterSections("/accounting", { permissions: [] }, () => true)).toEqual([]);
  });
});
