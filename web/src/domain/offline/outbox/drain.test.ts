import { TRPCClientError } from "@trpc/client";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { ServerCallError } from "../../lib/call-error";
import { drainOutbox, isTransportFailure, onSyncHistoryFailure, recordSent, retryDelayMs, type SaleSender } from "./drain";
import { drawerRow, memoryOutbox, saleRow, type MemoryOutbox } from "./testing/memory-outbox";

// What the page's fetch says when no answer came back.
const TRANSPORT_FAILURE_TEXT = "The server could not be reached.";

const held = vi.hoisted(() => ({ memory: null as MemoryOutbox | null }));
vi.mock("../store", () => ({ offlineStore: async () => held.memory!.store }));

let memory: MemoryOutbox;
const historyFailures: [string, string][] = [];
onSyncHistoryFailure((kind, message) => historyFailures.push([kind, message]));
const NOW = 5_000_000;

beforeEach(() => {
  memory = memoryOutbox();
  held.memory = memory;
  historyFailures.length = 0;
});

/** An answer of the server refusing the call with a code. */
function refusal(code: string, message = `refused: ${code}`): Error {
  return new TRPCClientError(message, { result: { error: { message, code: -32000, data: { code } } } } as never);
}

/** What the server's validator says of a sale past its bounds, as its refusal's message carries it. */
const VALIDATION_ISSUES = [
  {
    origin: "array",
    code: "too_big",
    maximum: 500,
    inclusive: true,
    path: ["basket", "lines"],
    message: "Too big: expected array to have <=500 items",
  },
  {
    origin: "number",
    code: "too_small",
    minimum: 0,
    inclusive: false,
    path: ["basket", "lines", 2, "quantity"],
    message: "Too small: expected number to be >0",
  },
  {
    origin: "string",
    code: "too_big",
    maximum: 500,
    inclusive: true,
    path: ["basket", "lines", 3, "note"],
    message: "Too big: expected string to have <=500 characters",
  },
  { expected: "string", code: "invalid_type", path: ["shiftId"], message: "Invalid input: expected string, received undefined" },
];

/** No answer at all: the fetch failed under the server client. */
function noAnswer(): Error {
  const cause = new ServerCallError(TRANSPORT_FAILURE_TEXT, { transport: true, cause: new TypeError("Failed to fetch") });
  return new TRPCClientError(TRANSPORT_FAILURE_TEXT, { cause });
}

/** The offline link refused the call before it left the till. */
const tillRefusal = () => new ServerCallError("The server is needed for this.", { local: true, neverSent: true });

const booking = (id: string) => ({ id: `txn_${id}`, transactionNumber: `POS-20261216-${id}`, totalUsd: "2.50", totalLbp: "223750" });

function sender(fail: Record<string, () => Error> = {}) {
  const sent: string[] = [];
  const send: SaleSender = async (input) => {
    sent.push(input.clientRequestId);
    const failure = fail[input.clientRequestId];
    if (failure) throw failure();
    return booking(input.clientRequestId);
  };
  return { send, sent };
}

describe("draining a register's outbox", () => {
  it("sends the due rows oldest first and moves each to the history with the server's answer", async () => {
    memory.add(saleRow("c3", { rungAt: 3_000 }));
    memory.add(saleRow("c1", { rungAt: 1_000 }));
    memory.add(saleRow("c2", { rungAt: 2_000 }));
    memory.add(saleRow("later", { rungAt: 500, nextAttemptAt: NOW + 1 }));
    memory.add(saleRow("stuck", { rungAt: 400, status: "blocked" }));
    memory.add(saleRow("elsewhere", { rungAt: 300, registerId: "reg_2" }));
    const { send, sent } = sender();

    const result = await drainOutbox("biz_1", "reg_1", send, isTransportFailure, NOW);

    expect(result).toEqual({ sent: 3, retried: 0, blocked: 0 });
    expect(sent).toEqual(["c1", "c2", "c3"]);
    expect([...memory.rows.keys()].sort()).toEqual(["elsewhere", "later", "stuck"]);
    expect(memory.history.get("c1")).toMatchObject({
      kind: "sale",
      rungAt: 1_000,
      syncedAt: NOW,
      serverTransactionId: "txn_c1",
      discrepancies: [],
      serverResult: JSON.stringify(booking("c1")),
    });
    // The history row exists before the outbox row goes.
    expect(memory.writes.filter((w) => w.endsWith(" c1"))).toEqual(["recordSynced c1", "deleteOutboxEntry c1"]);
  });

  it.each([
    {
      case: "no answer",
      failure: noAnswer,
      result: { sent: 0, retried: 1, blocked: 0 },
      row: { status: "pending", attempts: 1, nextAttemptAt: NOW + 5_000, lastError: TRANSPORT_FAILURE_TEXT },
      behind: "waits",
    },
    {
      case: "BAD_REQUEST",
      failure: () => refusal("BAD_REQUEST", "The variant var_1 does not exist."),
      result: { sent: 1, retried: 0, blocked: 1 },
      row: { status: "blocked", attempts: 1, lastError: "The variant var_1 does not exist." },
      behind: "sent",
    },
    {
      case: "PAYLOAD_TOO_LARGE (a row larger than the server reads)",
      failure: () => refusal("PAYLOAD_TOO_LARGE", "The request is larger than the server takes in one go."),
      result: { sent: 1, retried: 0, blocked: 1 },
      row: { status: "blocked", attempts: 1, lastError: "The request is larger than the server takes in one go." },
      behind: "sent",
    },
    {
      case: "BAD_REQUEST with the validator's issues",
      failure: () => refusal("BAD_REQUEST", JSON.stringify(VALIDATION_ISSUES, null, 2)),
      result: { sent: 1, retried: 0, blocked: 1 },
      row: {
        status: "blocked",
        attempts: 1,
        lastError:
          "The server takes at most 500 lines in one sale. " +
          "The server takes a quantity above 0 and at most 100,000 on each line; line 3 has another. " +
          "The server keeps notes of at most 500 characters; line 4 has a longer one. " +
          "The server could not take shiftId: Invalid input: expected string, received undefined",
      },
      behind: "sent",
    },
    {
      case: "PRECONDITION_FAILED (the shift has closed)",
      failure: () => refusal("PRECONDITION_FAILED", "The shift this sale was rung in has closed."),
      result: { sent: 1, retried: 0, blocked: 1 },
      row: { status: "blocked", attempts: 1, lastError: "The shift this sale was rung in has closed." },
      behind: "sent",
    },
    {
      case: "a 500",
      failure: () => refusal("INTERNAL_SERVER_ERROR", "Internal server error"),
      result: { sent: 1, retried: 1, blocked: 0 },
      row: { status: "pending", attempts: 1, nextAttemptAt: NOW + 5_000, lastError: "Internal server error" },
      behind: "sent",
    },
    {
      case: "a refused session",
      failure: () => refusal("UNAUTHORIZED", "Sign in to continue."),
      result: { sent: 0, retried: 1, blocked: 0 },
      row: { status: "pending", attempts: 0, nextAttemptAt: 0, lastError: null },
      behind: "waits",
    },
    {
      case: "the till's own refusal",
      failure: tillRefusal,
      result: { sent: 0, retried: 0, blocked: 0 },
      row: { status: "pending", attempts: 0, nextAttemptAt: 0, lastError: null },
      behind: "waits",
    },
  ])("$case keeps the row ($row.status)", async ({ failure, result, row, behind }) => {
    memory.add(saleRow("first", { rungAt: 1_000 }));
    memory.add(saleRow("second", { rungAt: 2_000 }));
    const { send, sent } = sender({ first: failure });

    expect(await drainOutbox("biz_1", "reg_1", send, isTransportFailure, NOW)).toEqual(result);

    expect(memory.rows.get("first")).toMatchObject(row);
    expect(memory.history.has("first")).toBe(false);
    expect(memory.writes).not.toContain("deleteOutboxEntry first");
    expect(sent.includes("second")).toBe(behind === "sent");
    expect(memory.rows.has("second")).toBe(behind !== "sent");
  });

  it.each([
    { attempts: 10, failure: noAnswer, status: "pending", lastError: TRANSPORT_FAILURE_TEXT, nextAttemptAt: NOW + 900_000 },
    { attempts: 11, failure: noAnswer, status: "blocked", lastError: `Unreachable after 12 attempts: ${TRANSPORT_FAILURE_TEXT}` },
    {
      attempts: 11,
      failure: () => refusal("GATEWAY_TIMEOUT", "timed out"),
      status: "blocked",
      lastError: "Still failing after 12 attempts: timed out",
    },
  ])("after $attempts failures a further one leaves the row $status", async ({ attempts, failure, ...expected }) => {
    memory.add(saleRow("tired", { attempts }));
    await drainOutbox("biz_1", "reg_1", sender({ tired: failure }).send, isTransportFailure, NOW);
    expect(memory.rows.get("tired")).toMatchObject({ attempts: attempts + 1, ...expected });
  });

  it("answers NOT_FOUND to a drawer movement with a retry, and to a sale with a block", async () => {
    memory.add(drawerRow("drawer", { rungAt: 1_000 }));
    memory.add(saleRow("sale", { rungAt: 2_000 }));
    const sendDrawerEvent = vi.fn().mockRejectedValue(refusal("NOT_FOUND", "No such shift."));
    const { send } = sender({ sale: () => refusal("NOT_FOUND", "No such variant.") });

    const result = await drainOutbox("biz_1", "reg_1", send, isTransportFailure, NOW, sendDrawerEvent);

    expect(result).toEqual({ sent: 0, retried: 1, blocked: 1 });
    expect(memory.rows.get("drawer")).toMatchObject({ status: "pending", lastError: "No such shift." });
    expect(memory.rows.get("sale")).toMatchObject({ status: "blocked", lastError: "No such variant." });
    expect(sendDrawerEvent).toHaveBeenCalledWith({
      clientRequestId: "drawer",
      rungAt: new Date(1_000).toISOString(),
      shiftId: "shf_1",
      userId: "usr_1",
      type: "payout",
      amount: "5.00",
    });
  });

  it("sends the 25 oldest of 30 due rows; the other 5 wait for the next run", async () => {
    for (let i = 0; i < 30; i++) memory.add(saleRow(`c${String(i).padStart(2, "0")}`, { rungAt: 1_000 + i }));
    const { send, sent } = sender();
    expect(await drainOutbox("biz_1", "reg_1", send, isTransportFailure, NOW)).toEqual({ sent: 25, retried: 0, blocked: 0 });
    expect(sent.at(-1)).toBe("c24");
    expect([...memory.rows.keys()].sort()).toEqual(["c25", "c26", "c27", "c28", "c29"]);
  });

  it("skips drawer movements without a drawer sender and blocks payloads it cannot read", async () => {
    memory.add(drawerRow("drawer", { rungAt: 1_000 }));
    memory.add({ ...saleRow("garbled", { rungAt: 2_000 }), payload: "{not json" });
    memory.add(drawerRow("no-shift", { rungAt: 3_000 }, { shiftId: null }));
    memory.add(saleRow("fine", { rungAt: 4_000 }));
    const { send, sent } = sender();

    expect(await drainOutbox("biz_1", "reg_1", send, isTransportFailure, NOW)).toEqual({ sent: 1, retried: 0, blocked: 1 });
    expect(sent).toEqual(["fine"]);
    expect(memory.rows.get("drawer")).toMatchObject({ status: "pending", attempts: 0 });
    expect(memory.rows.get("garbled")).toMatchObject({ status: "blocked", lastError: "The queued sale could not be read." });

    await drainOutbox("biz_1", "reg_1", send, isTransportFailure, NOW, vi.fn().mockResolvedValue({ success: true, id: "d1" }));
    expect(memory.rows.get("no-shift")).toMatchObject({ status: "blocked", lastError: "The queued drawer movement could not be read." });
    expect(memory.history.get("drawer")).toMatchObject({ serverTransactionId: null, discrepancies: [] });
  });

  it("prunes history older than 720 hours, and a failed prune is reported without failing the drain", async () => {
    const hours = 3_600_000;
    memory.history.set("old", { ...(await historyOf("old")), syncedAt: NOW - 720 * hours - 1 });
    memory.history.set("recent", { ...(await historyOf("recent")), syncedAt: NOW - 720 * hours });
    await drainOutbox("biz_1", "reg_1", sender().send, isTransportFailure, NOW);
    expect([...memory.history.keys()]).toEqual(["recent"]);

    memory.failing.add("pruneSyncHistory");
    expect(await drainOutbox("biz_1", "reg_1", sender().send, isTransportFailure, NOW)).toEqual({ sent: 0, retried: 0, blocked: 0 });
    expect(historyFailures).toEqual([["sync_history_prune_failed", "pruneSyncHistory failed"]]);
  });
});

/** A history row as recordSent writes it, for setting up older ones. */
async function historyOf(id: string) {
  const scratch = memoryOutbox();
  held.memory = scratch;
  scratch.add(saleRow(id));
  await recordSent(saleRow(id), booking(id), NOW);
  held.memory = memory;
  return scratch.history.get(id)!;
}

describe("recording a row as sent", () => {
  it("deletes an accepted row even when its history cannot be written, and reports that", async () => {
    memory.add(saleRow("c1"));
    memory.failing.add("recordSynced");
    await recordSent(saleRow("c1"), booking("c1"), NOW);
    expect(memory.rows.has("c1")).toBe(false);
    expect(historyFailures).toEqual([["sync_history_write_failed", "recordSynced failed"]]);
  });

  it("keeps the row when it cannot be deleted, so that the next drain sends it again and the server answers its first booking", async () => {
    memory.add(saleRow("c1"));
    memory.failing.add("deleteOutboxEntry");
    await expect(drainOutbox("biz_1", "reg_1", sender().send, isTransportFailure, NOW)).rejects.toThrow("deleteOutboxEntry failed");
    expect(memory.rows.has("c1")).toBe(true);
    memory.failing.clear();
    expect(await drainOutbox("biz_1", "reg_1", sender().send, isTransportFailure, NOW)).toEqual({ sent: 1, retried: 0, blocked: 0 });
    expect(memory.history.get("c1")?.serverTransactionId).toBe("txn_c1");
  });
});

describe("the retry schedule and the transport test", () => {
  it.each([
    [1, 5_000],
    [2, 15_000],
    [3, 60_000],
    [4, 300_000],
    [5, 900_000],
    [11, 900_000],
  ])("attempt %i waits %i ms", (attempt, delay) => {
    expect(retryDelayMs(attempt)).toBe(delay);
  });

  it.each([
    ["a fetch that failed under the client", noAnswer(), true],
    ["a browser's network message", new TRPCClientError("NetworkError when attempting to fetch resource."), true],
    ["Safari's message", new TRPCClientError("Load failed"), true],
    ["a network type error under the client", new TRPCClientError("fetch failed", { cause: new TypeError("fetch failed") }), true],
    ["a server answer", refusal("INTERNAL_SERVER_ERROR"), false],
    ["a server answer about the network", refusal("BAD_GATEWAY", "Failed to fetch upstream"), false],
    ["a fault of the page's own code", new TypeError("Cannot read properties of undefined"), false],
    ["a network message not from the client", new Error("Failed to fetch"), false],
  ])("%s is a transport failure: %s", (_name, error, expected) => {
    expect(isTransportFailure(error)).toBe(expected);
  });
});
