// Unpairing: when it happens, what it forgets, what it keeps, and where the page goes.
import "fake-indexeddb/auto";
import { IDBFactory } from "fake-indexeddb";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell } from "../../test/fake-shell";
import { sqliteAvailable, sqliteFixture, type SqliteFixture } from "../../domain/offline/testing/sqlite-cli";
import type { TerminalIdentity } from "./identity";
import { isPlausibleCode, normalizePairingCode, pairingCodeProblem } from "./pairing-code";
import { connectOfflinePorts } from "../../test/offline-ports";

vi.mock("./reload", () => ({ openAfresh: vi.fn() }));

const paired: TerminalIdentity = {
  terminalId: "term-1",
  terminalSecret: "s3cret",
  businessId: "biz-1",
  businessName: "Demo Market",
  registerId: "reg_front",
  pairedServerUrl: "https://paired.example",
};

let db: SqliteFixture;

async function till(identity: TerminalIdentity | null) {
  db = sqliteFixture();
  const shell = installFakeShell({
    answers: { ...db.answers, offline_unlock_clear: () => null, recovery_verifier_clear: () => null },
  });
  vi.resetModules();
  await connectOfflinePorts();
  const identityModule = await import("./identity");
  if (identity) await identityModule.saveTerminalIdentity(identity);
  db.script(
    "INSERT INTO outbox (client_request_id, business_id, register_id, kind, version, rung_at, status, attempts, next_attempt_at, payload) " +
      "VALUES ('s1', 'biz-1', 'reg_front', 'sale', 2, 1, 'pending', 0, 0, '{}');" +
      "INSERT INTO cache_meta (entity, business_id, synced_at, row_count) VALUES ('catalog', 'biz-1', 1, 0);",
  );
  return {
    shell,
    identity: identityModule,
    unpair: await import("./unpair"),
    events: await import("./events"),
    openAfresh: vi.mocked((await import("./reload")).openAfresh),
  };
}

const storedCount = (table: string) => Number(db.select(`SELECT count(*) AS n FROM ${table}`)[0]!.n);

beforeEach(() => {
  vi.clearAllMocks();
  globalThis.indexedDB = new IDBFactory();
  vi.spyOn(console, "warn").mockImplementation(() => {});
  window.history.replaceState(null, "", "/sale");
});

afterEach(() => db?.dispose());

// Every statement runs as a sqlite3 process, so a test takes far longer
// than the default allows when the whole suite runs at once.
describe.skipIf(!sqliteAvailable())("unpairing", { timeout: 60_000 }, () => {
  it.each([
    ["no paired server is known", null, "https://api.example/trpc/pos.cart.get"],
    ["the request went to the paired server", "https://paired.example", "https://paired.example/trpc/x?batch=1"],
    ["the request's origin cannot be read", "https://paired.example", "http://["],
  ])("unpairs when %s", async (_case, pairedServerUrl, requestUrl) => {
    const t = await till({ ...paired, pairedServerUrl });
    await t.unpair.unpairDecision("the server did not recognise this terminal.", requestUrl);
    expect(await t.events.recentTerminalEvents()).toEqual([
      { at: expect.any(Number), kind: "unpaired", reason: "the server did not recognise this terminal." },
    ]);
    expect(storedCount("terminal_identity")).toBe(0);
    expect(storedCount("cache_meta")).toBe(0);
    expect(storedCount("outbox")).toBe(1);
    expect(t.openAfresh).toHaveBeenCalledWith("/pair");
  });

  it("keeps the pairing when the till points at another server than the paired one", async () => {
    const t = await till(paired);
    await t.unpair.unpairDecision("the server did not recognise this terminal.", "https://other.example/trpc/pos.cart.get");
    const [event] = await t.events.recentTerminalEvents();
    expect(event).toMatchObject({ kind: "rejected_elsewhere" });
    expect(event!.reason).toBe(
      "this device is paired to https://paired.example but is pointed at https://other.example. The pairing has been KEPT. " +
        "Point the app back at https://paired.example, or unpair deliberately from the profile screen to pair it here.",
    );
    expect(storedCount("terminal_identity")).toBe(1);
    expect(t.openAfresh).not.toHaveBeenCalled();
  });

  it("clears everything without reloading when the page is already pairing", async () => {
    window.history.replaceState(null, "", "/pair");
    const t = await till(paired);
    await t.unpair.unpairAndRestart("operator unpaired this device from the login screen");
    expect(storedCount("terminal_identity")).toBe(0);
    expect(t.identity.terminalIdentityState()).toMatchObject({ terminal: null, hydrated: true });
    expect(t.shell.calls.map((call) => call.cmd)).toContain("offline_unlock_clear");
    expect(t.openAfresh).not.toHaveBeenCalled();
  });

  it("reloads to the pairing screen even when nothing can be cleared", async () => {
    db = sqliteFixture();
    installFakeShell({
      answers: {
        "plugin:sql|load": () => {
          throw "unable to open database file";
        },
      },
    });
    vi.resetModules();
    await connectOfflinePorts();
    const { unpairAndRestart } = await import("./unpair");
    const { openAfresh } = await import("./reload");
    await unpairAndRestart("operator unpaired this device");
    expect(openAfresh).toHaveBeenCalledWith("/pair");
  });

  it("remembers the first server that answered a pairing without one", async () => {
    const t = await till({ ...paired, pairedServerUrl: null });
    await t.unpair.rememberPairedServer({ ...paired, terminalId: "someone-else" }, "https://a.example/trpc/x");
    expect(db.select("SELECT paired_server_url AS u FROM terminal_identity")).toEqual([{ u: null }]);
    await t.unpair.rememberPairedServer(paired, "https://a.example/trpc/x?batch=1");
    await t.unpair.rememberPairedServer(paired, "https://b.example/trpc/x");
    expect(db.select("SELECT paired_server_url AS u FROM terminal_identity")).toEqual([{ u: "https://a.example" }]);
  });
});

describe("outside the till", () => {
  it("never unpairs on the server's word", async () => {
    vi.resetModules();
    await connectOfflinePorts();
    const { unpairDecision } = await import("./unpair");
    const { openAfresh } = await import("./reload");
    await unpairDecision("the server did not recognise this terminal.", "https://api.example/trpc/x");
    expect(openAfresh).not.toHaveBeenCalled();
  });
});

describe("giving a pairing back", () => {
  it("posts the terminal's headers and an empty body, and shrugs off a failure", async () => {
    const { giveBackPairing } = await import("./unpair");
    const fetch = vi.spyOn(globalThis, "fetch").mockRejectedValue(new TypeError("Failed to fetch"));
    await expect(giveBackPairing({ terminalId: "t9", terminalSecret: "s9" })).resolves.toBeUndefined();
    const [url, init] = fetch.mock.calls[0]!;
    expect(String(url)).toMatch(/\/trpc\/pos\.terminals\.unpairSelf$/);
    expect(init).toEqual({
      method: "POST",
      headers: { "Content-Type": "application/json", "x-pos-terminal-id": "t9", "x-pos-terminal-secret": "s9" },
      body: "{}",
      // The server client's own, which nothing here cancels.
      signal: expect.any(AbortSignal),
    });
  });
});

describe("pairing codes", () => {
  it.each([
    ["abcd efgh", "ABCDEFGH", null],
    [" abcd-efgh\n", "ABCDEFGH", null],
    ["ABCD-EFG0", "ABCDEFG0", "alphabet"],
    ["DEMA-XK7L", "DEMAXK7L", "alphabet"],
    ["ABC-DEFG", "ABCDEFG", "length"],
    ["ABCD-EFGH-J", "ABCDEFGHJ", "length"],
    // As codes arrive when pasted from a message, a document or another keyboard.
    ["DEMB\u200B-RX4W", "DEMBRX4W", null],
    ["\uFEFFDEMB\u00A0RX4W\u00AD", "DEMBRX4W", null],
    ["DEMB\u2013RX4W", "DEMBRX4W", null],
    ["DEMB\u2014RX4W\u2212", "DEMBRX4W", null],
    ["\uFF24\uFF25\uFF2D\uFF22\uFF0D\uFF32\uFF38\uFF14\uFF37", "DEMBRX4W", null],
    ["DEMB-RX\u0664W", "DEMBRX4W", null],
    ["DEMB-RX\u06F4W", "DEMBRX4W", null],
    ["DEMB-RX\u0661W", "DEMBRX1W", "alphabet"],
  ])("%j normalises to %s with problem %s", (typed, normalised, problem) => {
    expect(normalizePairingCode(typed)).toBe(normalised);
    expect(pairingCodeProblem(normalised)).toBe(problem);
    expect(isPlausibleCode(normalised)).toBe(problem === null);
  });
});
