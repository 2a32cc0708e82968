// The drain against the till's own offline database: what the durable store
// holds after an accepted and a refused send.
import { describe, expect, it } from "vitest";
import { sqliteAvailable, sqlitePerTest } from "../testing/sqlite-cli";
import { saleRow } from "./testing/memory-outbox";

const db = sqlitePerTest();

describe.skipIf(!sqliteAvailable())("draining into the offline database", { timeout: 60_000 }, () => {
  it("moves the accepted sale to sync_history with the server's answer and keeps the one the server failed", async () => {
    const { offlineStore } = await import("../store");
    const { drainOutbox, isTransportFailure } = await import("./drain");
    const store = await offlineStore();
    await store.enqueueOutbox(saleRow("ok", { rungAt: 1_000 }));
    await store.enqueueOutbox(saleRow("fails", { rungAt: 2_000 }));
    const send = async (input: { clientRequestId: string }) => {
      if (input.clientRequestId === "fails") throw new Error("Internal server error");
      return { id: "txn_ok", transactionNumber: "S-1001", totalUsd: "2.50", totalLbp: "223750", exchangeRateUsdToLbp: 89500 };
    };

    expect(await drainOutbox("biz_1", "reg_1", send, isTransportFailure, 10_000)).toEqual({ sent: 1, retried: 1, blocked: 0 });

    expect(db().select("SELECT client_request_id, status, attempts, next_attempt_at, last_error FROM outbox")).toEqual([
      { client_request_id: "fails", status: "pending", attempts: 1, next_attempt_at: 15_000, last_error: "Internal server error" },
    ]);
    const [history] = await store.listSyncHistory("biz_1", "reg_1", 0);
    expect(history).toMatchObject({
      clientRequestId: "ok",
      syncedAt: 10_000,
      serverTransactionId: "txn_ok",
      discrepancies: [{ field: "transactionNumber", till: "POS-20261216-ok", server: "S-1001" }],
    });
    expect(JSON.parse(history!.serverResult)).toMatchObject({ id: "txn_ok", transactionNumber: "S-1001" });
  });
});
