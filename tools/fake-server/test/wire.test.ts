// The wire format and the fault knobs, as the page's client meets them.
import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import superjson from "superjson";
import { clientHeaders, control, demoTerminal, query, signInCashier, useServer } from "./helpers.js";

const s = useServer();
beforeEach(async () => {
  await control(s.get(), "reset");
});

describe("batches", () => {
  test("three queries in one GET answer in call order, logged as one request with its headers", async () => {
    const auth = await signInCashier(s.get());
    await control(s.get(), "log", undefined, "DELETE");
    const res = await query(s.get(), ["auth.me", "business.mode", "module.enabled"], [undefined, undefined, undefined], auth);
    assert.equal(res.status, 200);
    assert.equal(res.body.length, 3);
    assert.equal(res.body[0].result.data.json.id, "usr_cashier");
    assert.deepEqual(res.body[1].result.data.json, { mode: "test" });
    assert.ok(res.body[2].result.data.json.includes("pos-core"));

    const log = (await control(s.get(), "log", undefined, "GET")) as any[];
    assert.equal(log.length, 1);
    assert.equal(log[0].method, "GET");
    assert.deepEqual(log[0].procedures, ["auth.me", "business.mode", "module.enabled"]);
    assert.equal(log[0].status, 200);
    for (const [name, value] of Object.entries(clientHeaders)) assert.equal(log[0].headers[name], value);
    assert.equal(log[0].headers["x-pos-terminal-id"], "term_front");
  });

  test("one failed call in a batch answers 207 and fails only that call, with its domain code", async () => {
    const auth = await signInCashier(s.get());
    await control(s.get(), "script", {
      procedure: "business.mode",
      error: { code: "UNPROCESSABLE_CONTENT", message: "too much", domainCode: "LIRA_AMOUNT_TOO_LARGE", domainParams: { scope: "sale" } },
      times: 1,
    });
    const res = await query(s.get(), ["auth.me", "business.mode", "module.enabled"], [], auth);
    assert.equal(res.status, 207);
    assert.ok(res.body[0].result);
    assert.ok(res.body[2].result);
    const error = res.body[1].error.json;
    assert.equal(error.message, "too much");
    assert.equal(typeof error.code, "number");
    assert.equal(error.data.code, "UNPROCESSABLE_CONTENT");
    assert.equal(error.data.domainCode, "LIRA_AMOUNT_TOO_LARGE");
    assert.deepEqual(error.data.domainParams, { scope: "sale" });
    assert.equal(error.data.stack, undefined);

    const again = await query(s.get(), ["business.mode"], [], auth);
    assert.equal(again.status, 200, "a script for one call answers once");
  });

  test("dates travel in the typed encoding", async () => {
    const auth = await signInCashier(s.get());
    const res = await query(s.get(), ["pos.shifts.getCurrent"], [{ registerId: "reg_second" }], auth);
    const shift = superjson.deserialize<any>(res.body[0].result.data);
    assert.ok(shift.openedAt instanceof Date);
    assert.equal(shift.openedAt.toISOString(), "2026-01-05T07:30:00.000Z");
  });

  test("a script can stand in for a procedure the server does not have, and can delay", async () => {
    await control(s.get(), "script", { procedure: "pos.cart.get", result: { items: [] }, delayMs: 150 });
    await control(s.get(), "script", { procedure: "pos.cart.setAside", kind: "mutation", result: null });
    const started = Date.now();
    const res = await query(s.get(), ["pos.cart.get"], [{ registerId: "reg_front" }]);
    assert.ok(Date.now() - started >= 140);
    assert.deepEqual(res.body[0].result.data.json, { items: [] });

    const rejected = await fetch(`${s.get().url}/__control/script`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ procedure: "auth" }),
    });
    assert.equal(rejected.status, 400);
  });

  test("an address longer than the limit fails the whole batch with 414", async () => {
    await control(s.get(), "limits", { maxAddressLength: 200 });
    const long = await query(s.get(), ["auth.me", "business.mode"], [{ pad: "x".repeat(200) }, undefined]);
    assert.equal(long.status, 414);
    const short = await query(s.get(), ["pos.terminals.redeemPairingCode"], []);
    assert.notEqual(short.status, 414);
  });

  test("an unknown procedure is NOT_FOUND for that call only", async () => {
    const res = await query(s.get(), ["no.such", "pos.terminals.redeemPairingCode"], []);
    assert.equal(res.body[0].error.json.data.code, "NOT_FOUND");
  });
});

describe("update requirement", () => {
  test("a forced 426 carries the update header; switching it off gives a plain 200", async () => {
    const auth = await signInCashier(s.get());
    await control(s.get(), "update", { header: "minimum=0.5.0; from=2026-01-01", refuse: true });
    const refused = await query(s.get(), ["auth.me", "business.mode"], [], { ...auth, origin: "http://127.0.0.1:5173" });
    assert.equal(refused.status, 426);
    assert.equal(refused.headers.get("x-tivra-till-update"), "minimum=0.5.0; from=2026-01-01");
    assert.equal(refused.headers.get("access-control-expose-headers"), "x-tivra-till-update");
    assert.equal(refused.body.length, 2);
    assert.equal(refused.body[1].error.json.data.httpStatus, 426);

    await control(s.get(), "update", { refuse: false });
    const asked = await query(s.get(), ["auth.me"], [], auth);
    assert.equal(asked.status, 200);
    assert.equal(asked.headers.get("x-tivra-till-update"), "minimum=0.5.0; from=2026-01-01");

    await control(s.get(), "update", { header: null });
    const plain = await query(s.get(), ["auth.me"], [], auth);
    assert.equal(plain.status, 200);
    assert.equal(plain.headers.get("x-tivra-till-update"), null);
  });
});

describe("down mode", () => {
  test("reset drops every connection, 503 answers every request, and the control API stays up", async () => {
    const url = s.get().url;
    await control(s.get(), "down", { mode: "reset" });
    await assert.rejects(fetch(`${url}/health/ready`));
    await assert.rejects(fetch(`${url}/trpc/auth.me?batch=1&input=%7B%7D`));
    const log = (await control(s.get(), "log", undefined, "GET")) as any[];
    assert.deepEqual(
      log.slice(-2).map((e) => [e.path, e.status]),
      [
        ["/health/ready", null],
        ["/trpc/auth.me", null],
      ],
    );

    await control(s.get(), "down", { mode: "503" });
    for (const path of ["/health/ready", "/client-errors", "/trpc/auth.me?batch=1"]) {
      const res = await fetch(`${url}${path}`, {
        method: path === "/client-errors" ? "POST" : "GET",
        headers: { origin: "http://localhost:1420" },
      });
      assert.equal(res.status, 503, path);
      assert.equal(res.headers.get("access-control-allow-origin"), "http://localhost:1420", "the page can read the 503");
    }

    await control(s.get(), "down", { mode: null });
    assert.equal((await fetch(`${url}/health/ready`)).status, 200);
  });
});

describe("refused terminal", () => {
  test("every call of a refused terminal fails UNAUTHORIZED with the terminal sentence", async () => {
    await control(s.get(), "terminal", { terminalId: "term_front", refused: true });
    const res = await query(s.get(), ["auth.posTerminalUsers", "pos.register.list"], [], demoTerminal);
    for (const call of res.body) {
      assert.equal(call.error.json.data.code, "UNAUTHORIZED");
      assert.match(call.error.json.message, /Terminal authentication failed/);
    }
  });

  test("the HTTP 401 form carries the sentence in its body", async () => {
    await control(s.get(), "terminal", { terminalId: "*", refused: true, as: "http401" });
    const res = await fetch(`${s.get().url}/trpc/auth.posTerminalUsers?batch=1&input=%7B%7D`, { headers: demoTerminal });
    assert.equal(res.status, 401);
    assert.match(await res.text(), /Terminal authentication failed/);
  });

  test("a wrong secret is refused like an unknown terminal", async () => {
    const res = await query(s.get(), ["auth.posTerminalUsers"], [], { ...demoTerminal, "x-pos-terminal-secret": "guess" });
    assert.match(res.body[0].error.json.message, /Terminal authentication failed/);
  });
});

describe("client-error intake", () => {
  const post = (body: string) =>
    fetch(`${s.get().url}/client-errors`, {
      method: "POST",
      headers: { "content-type": "application/json", ...clientHeaders },
      body,
    });

  test("keeps the entries it is sent, readable through the control API", async () => {
    const entries = [
      { kind: "render_error", message: "boom", at: "2026-01-05T08:00:00.000Z" },
      { kind: "x", message: "y" },
    ];
    const res = await post(JSON.stringify({ entries }));
    assert.equal(res.status, 200);
    assert.deepEqual(await control(s.get(), "client-errors", undefined, "GET"), entries);
  });

  test("refuses bodies that are not a list of records, and answers a forced status", async () => {
    for (const body of ["not json", "{}", JSON.stringify({ entries: "x" }), JSON.stringify({ entries: [1] })]) {
      assert.equal((await post(body)).status, 400, body);
    }
    assert.equal((await post("x".repeat(1024 * 1024 + 1))).status, 413);
    await control(s.get(), "client-errors", { status: 503 });
    assert.equal((await post(JSON.stringify({ entries: [] }))).status, 503);
    assert.deepEqual(await control(s.get(), "client-errors", undefined, "GET"), []);
  });
});

describe("CORS", () => {
  const preflight = (origin: string) =>
    fetch(`${s.get().url}/trpc/auth.me?batch=1`, {
      method: "OPTIONS",
      headers: { origin, "access-control-request-method": "GET", "access-control-request-headers": "x-tivra-client,authorization" },
    });

  test("page origins pass the preflight with every client header allowed", async () => {
    for (const origin of ["http://127.0.0.1:5173", "http://localhost:1420", "http://localhost", "tivra://localhost"]) {
      const res = await preflight(origin);
      assert.equal(res.status, 204, origin);
      assert.equal(res.headers.get("access-control-allow-origin"), origin);
      const allowed = res.headers.get("access-control-allow-headers")!.split(", ");
      for (const h of [...Object.keys(clientHeaders), "x-pos-terminal-id", "x-pos-terminal-secret", "authorization", "content-type"]) {
        assert.ok(allowed.includes(h), `${origin} may send ${h}`);
      }
      assert.match(res.headers.get("access-control-allow-methods")!, /POST/);
    }
  });

  test("other origins are refused", async () => {
    for (const origin of ["http://evil.test", "http://127.0.0.1.evil.test", "https://localhost", "http://localhost:1420/x", "null"]) {
      const res = await preflight(origin);
      assert.equal(res.status, 403, origin);
      assert.equal(res.headers.get("access-control-allow-origin"), null, origin);
    }
  });

  test("the control API refuses any request from a page", async () => {
    const res = await fetch(`${s.get().url}/__control/down`, {
      method: "POST",
      headers: { origin: "http://localhost:1420", "content-type": "application/json" },
      body: '{"mode":"reset"}',
    });
    assert.equal(res.status, 403);
    assert.equal((await fetch(`${s.get().url}/health/ready`)).status, 200);
  });
});

describe("request log", () => {
  test("never holds PINs, secrets or tokens", async () => {
    const auth = await signInCashier(s.get());
    await query(s.get(), ["auth.me"], [], auth);
    const text = JSON.stringify(await control(s.get(), "log", undefined, "GET"));
    assert.doesNotMatch(text, /3917/);
    assert.doesNotMatch(text, /demo-terminal-secret-front/);
    assert.doesNotMatch(text, new RegExp(auth.authorization!.slice("Bearer ".length)));
    assert.match(text, /\[redacted\]/);
  });
});
