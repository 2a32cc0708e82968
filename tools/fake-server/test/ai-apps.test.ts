// Connecting an outside AI app: the app lookup and the approval that sends the person back to it.
import assert from "node:assert/strict";
import { beforeEach, test } from "node:test";
import { control, demoTerminal, mutate, query, signInCashier, useServer } from "./helpers.js";

const s = useServer();
beforeEach(async () => {
  await control(s.get(), "reset");
});

const data = (res: { body: any }) => res.body[0].result?.data.json;
const error = (res: { body: any }) => res.body[0].error?.json;

const request = {
  clientId: "demo-ai-app",
  redirectUri: "https://assistant.demo.test/oauth/callback",
  codeChallenge: "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM",
  state: "xyz 1",
};

async function signInOwner(): Promise<Record<string, string>> {
  const res = await mutate(s.get(), ["auth.posTerminalPinLogin"], [{ accountId: "usr_owner", pin: "4826" }], demoTerminal);
  return { ...demoTerminal, authorization: `Bearer ${data(res).accessToken}` };
}

test("the owner looks the app up and approves it; the answer goes back with a code and the state", async () => {
  const headers = await signInOwner();
  const app = data(await query(s.get(), ["ai.mcp.client"], [{ clientId: request.clientId, redirectUri: request.redirectUri }], headers));
  assert.deepEqual(app, { name: "Demo Assistant", redirectHost: "assistant.demo.test" });

  const approved = data(await mutate(s.get(), ["ai.mcp.approve"], [request], headers));
  const back = new URL(approved.redirectTo);
  assert.equal(`${back.origin}${back.pathname}`, request.redirectUri);
  assert.equal(back.searchParams.get("state"), "xyz 1");
  assert.ok((back.searchParams.get("code") ?? "").length > 20);
});

test("refusals: no permission, an unregistered return address, a bad challenge", async () => {
  const owner = await signInOwner();
  const cashier = await signInCashier(s.get());
  const cases: [string, string, unknown, Record<string, string>, string][] = [
    [
      "a cashier may not connect apps",
      "ai.mcp.client",
      { clientId: request.clientId, redirectUri: request.redirectUri },
      cashier,
      "FORBIDDEN",
    ],
    ["another return address", "ai.mcp.client", { clientId: request.clientId, redirectUri: "https://evil.test/cb" }, owner, "BAD_REQUEST"],
    ["an unknown app", "ai.mcp.approve", { ...request, clientId: "other" }, owner, "BAD_REQUEST"],
    ["a short challenge", "ai.mcp.approve", { ...request, codeChallenge: "short" }, owner, "BAD_REQUEST"],
  ];
  for (const [why, name, input, headers, code] of cases) {
    const res = name === "ai.mcp.client" ? await query(s.get(), [name], [input], headers) : await mutate(s.get(), [name], [input], headers);
    assert.equal(error(res)?.data.code, code, why);
  }
});

test("a business whose owner has not allowed outside apps refuses the approval", async () => {
  const cafe = data(
    await mutate(
      s.get(),
      ["auth.webLogin"],
      [
        {
          email: "maya@demo.tivra.test",
          password: "Demo-Owner-2026!",
          businessId: "biz_cafe",
        },
      ],
    ),
  );
  const headers = { authorization: `Bearer ${cafe.accessToken}` };
  assert.equal(
    data(await query(s.get(), ["ai.mcp.client"], [{ clientId: request.clientId, redirectUri: request.redirectUri }], headers)).name,
    "Demo Assistant",
    "the lookup still works",
  );
  const res = await mutate(s.get(), ["ai.mcp.approve"], [request], headers);
  assert.equal(error(res).data.code, "FORBIDDEN");
  assert.equal(error(res).message, "The owner has not allowed outside AI apps.");
});
