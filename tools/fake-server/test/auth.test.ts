// Pairing, sign-in and renewal against the demo fixtures.
import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { control, demoTerminal, mutate, query, signInCashier, useServer } from "./helpers.js";

const s = useServer();
beforeEach(async () => {
  await control(s.get(), "reset");
});

const data = (res: { body: any }, i = 0) => res.body[i].result?.data.json;
const error = (res: { body: any }, i = 0) => res.body[i].error?.json;

function payloadOf(token: string): any {
  return JSON.parse(Buffer.from(token.split(".")[1] ?? "", "base64url").toString("utf8"));
}

describe("pairing", () => {
  test("a typed code is normalised, and the new terminal's credentials open the till's sign-in", async () => {
    const paired = data(await mutate(s.get(), ["pos.terminals.redeemPairingCode"], [{ code: " dema-xk7q ", platform: "linux" }]));
    assert.equal(paired.businessId, "biz_demo");
    assert.equal(paired.businessName, "Demo Market");
    assert.equal(paired.registerId, "reg_front");
    const headers = { "x-pos-terminal-id": paired.terminalId, "x-pos-terminal-secret": paired.terminalSecret };

    const tiles = data(await query(s.get(), ["auth.posTerminalUsers"], [], headers));
    const names = tiles.map((t: any) => t.name);
    assert.ok(names.includes("Lina Saad"));
    assert.ok(!names.includes("Sami Aoun"), "people without a PIN have no tile");
    assert.equal(tiles.find((t: any) => t.id === "usr_manager").pinLength, 6);

    await mutate(s.get(), ["pos.terminals.unpairSelf"], [{}], headers);
    const after = await query(s.get(), ["auth.posTerminalUsers"], [], headers);
    assert.match(error(after).message, /Terminal authentication failed/);
  });

  test("a wrong code is BAD_REQUEST, and repeated wrong codes become TOO_MANY_REQUESTS", async () => {
    const codes: string[] = [];
    for (let i = 0; i < 6; i++) {
      codes.push(error(await mutate(s.get(), ["pos.terminals.redeemPairingCode"], [{ code: "ZZZZZZZZ", platform: "web" }])).data.code);
    }
    assert.deepEqual(codes, ["BAD_REQUEST", "BAD_REQUEST", "BAD_REQUEST", "BAD_REQUEST", "BAD_REQUEST", "TOO_MANY_REQUESTS"]);
  });
});

describe("PIN sign-in", () => {
  test("the right PIN signs in with tokens, the user, its permissions and the PIN version", async () => {
    const signed = data(await mutate(s.get(), ["auth.posTerminalPinLogin"], [{ accountId: "usr_seller", pin: "6048" }], demoTerminal));
    assert.deepEqual(signed.user.permissions, ["pos.menu.sell", "pos.sale.create"]);
    assert.deepEqual(signed.permissions, signed.user.permissions);
    assert.equal(signed.pinVersion, 1);
    const claims = payloadOf(signed.accessToken);
    assert.equal(claims.sub, "usr_seller");
    assert.equal(claims.bid, undefined, "only web tokens name the business");
    assert.ok(claims.exp > claims.iat);

    const me = data(await query(s.get(), ["auth.me"], [], { ...demoTerminal, authorization: `Bearer ${signed.accessToken}` }));
    assert.equal(me.roleName, "Sale Only");
    assert.equal(me.vertical, "retail");
  });

  test("a person who left the business is refused, and the recovery record check says so", async () => {
    await control(s.get(), "person", { id: "usr_cashier", active: false });
    const refused = await mutate(s.get(), ["auth.posTerminalPinLogin"], [{ accountId: "usr_cashier", pin: "3917" }], demoTerminal);
    assert.equal(error(refused).data.code, "UNAUTHORIZED");
    const standing = data(await query(s.get(), ["auth.posTerminalVerifierStanding"], [{ accountId: "usr_cashier" }], demoTerminal));
    assert.equal(standing.active, false);
    await assert.rejects(control(s.get(), "person", { id: "usr_nobody", active: false }), /answered 404/);
  });

  test("wrong PINs are refused, then the account is held back", async () => {
    const tries: string[] = [];
    for (let i = 0; i < 6; i++) {
      tries.push(
        error(await mutate(s.get(), ["auth.posTerminalPinLogin"], [{ accountId: "usr_cashier", pin: "0000" }], demoTerminal)).data.code,
      );
    }
    assert.deepEqual(tries.slice(0, 5), Array(5).fill("UNAUTHORIZED"));
    assert.equal(tries[5], "TOO_MANY_REQUESTS");
    const right = await mutate(s.get(), ["auth.posTerminalPinLogin"], [{ accountId: "usr_cashier", pin: "3917" }], demoTerminal);
    assert.equal(error(right).data.code, "TOO_MANY_REQUESTS");
  });

  test("e-mail and PIN with remember puts a removable tile on the till, which can be forgotten", async () => {
    await mutate(
      s.get(),
      ["auth.posTerminalPinLoginByEmail"],
      [{ email: "Omar@Demo.Tivra.Test", pin: "7395", remember: true }],
      demoTerminal,
    );
    let tiles = data(await query(s.get(), ["auth.posTerminalUsers"], [], demoTerminal));
    assert.equal(tiles.find((t: any) => t.id === "usr_driver").removable, true);
    assert.equal(tiles.find((t: any) => t.id === "usr_owner").removable, false);

    await mutate(s.get(), ["auth.posTerminalForgetTile"], [{ accountId: "usr_driver" }], demoTerminal);
    tiles = data(await query(s.get(), ["auth.posTerminalUsers"], [], demoTerminal));
    assert.ok(!tiles.some((t: any) => t.id === "usr_driver"));
    const fixed = await mutate(s.get(), ["auth.posTerminalForgetTile"], [{ accountId: "usr_owner" }], demoTerminal);
    assert.equal(error(fixed).data.code, "BAD_REQUEST");
  });
});

describe("renewal", () => {
  test("a terminal refresh token renews once; the old one is then refused", async () => {
    const signed = data(await mutate(s.get(), ["auth.posTerminalPinLogin"], [{ accountId: "usr_cashier", pin: "3917" }], demoTerminal));
    const renew = (refreshToken: string) =>
      fetch(`${s.get().url}/trpc/auth.refreshPosToken`, {
        method: "POST",
        headers: { "content-type": "application/json", ...demoTerminal },
        body: JSON.stringify({ json: { refreshToken } }),
      });
    const first = await renew(signed.refreshToken);
    assert.equal(first.status, 200);
    const renewed = (await first.json()).result.data.json;
    assert.ok(renewed.accessToken && renewed.refreshToken !== signed.refreshToken);
    assert.equal((await renew(signed.refreshToken)).status, 401);
  });

  test("an expired access token is refused", async () => {
    await control(s.get(), "tokens", { accessTokenSeconds: 1 });
    const signed = data(await mutate(s.get(), ["auth.posTerminalPinLogin"], [{ accountId: "usr_cashier", pin: "3917" }], demoTerminal));
    await new Promise((r) => setTimeout(r, 1100));
    const me = await query(s.get(), ["auth.me"], [], { ...demoTerminal, authorization: `Bearer ${signed.accessToken}` });
    assert.equal(error(me).data.code, "UNAUTHORIZED");
  });
});

describe("back-office sign-in", () => {
  test("a person in two businesses chooses one, and the web token names it", async () => {
    const choice = data(await mutate(s.get(), ["auth.webLogin"], [{ email: "maya@demo.tivra.test", password: "Demo-Owner-2026!" }]));
    assert.equal(choice.status, "select_business");
    assert.deepEqual(
      choice.businesses.map((b: any) => b.id),
      ["biz_demo", "biz_cafe"],
    );

    const signed = data(
      await mutate(s.get(), ["auth.webLogin"], [{ email: "maya@demo.tivra.test", password: "Demo-Owner-2026!", businessId: "biz_cafe" }]),
    );
    assert.equal(payloadOf(signed.accessToken).bid, "biz_cafe");
    const regs = data(await query(s.get(), ["pos.register.list"], [], { authorization: `Bearer ${signed.accessToken}` }));
    assert.deepEqual(
      regs.map((r: any) => r.id),
      ["reg_cafe"],
    );

    const wrong = await mutate(s.get(), ["auth.webLogin"], [{ email: "maya@demo.tivra.test", password: "nope" }]);
    assert.equal(error(wrong).data.code, "UNAUTHORIZED");
  });

  test("a temporary password asks for a new one, which then signs in", async () => {
    const first = data(await mutate(s.get(), ["auth.webLogin"], [{ email: "sami@demo.tivra.test", password: "Temp-Reset-2026" }]));
    assert.equal(first.status, "new_password_required");
    const same = await mutate(
      s.get(),
      ["auth.completeNewPassword"],
      [{ email: "sami@demo.tivra.test", newPassword: "Temp-Reset-2026", challengeSession: first.challengeSession }],
    );
    assert.equal(error(same).data.code, "BAD_REQUEST");
    await mutate(
      s.get(),
      ["auth.completeNewPassword"],
      [{ email: "sami@demo.tivra.test", newPassword: "Sami-Own-2026!", challengeSession: first.challengeSession }],
    );
    const signed = data(await mutate(s.get(), ["auth.webLogin"], [{ email: "sami@demo.tivra.test", password: "Sami-Own-2026!" }]));
    assert.equal(signed.user.id, "usr_reset");
  });
});

describe("a person's language", () => {
  test("set on one till, it is what the next sign-in reads; other languages are refused", async () => {
    const first = await signInCashier(s.get());
    assert.deepEqual(data(await query(s.get(), ["auth.myLocale"], [], first)), { locale: null });
    assert.deepEqual(data(await mutate(s.get(), ["auth.setMyLocale"], [{ locale: "ar" }], first)), { locale: "ar" });
    const wrong = await mutate(s.get(), ["auth.setMyLocale"], [{ locale: "de" }], first);
    assert.equal(error(wrong).data.code, "BAD_REQUEST");

    const again = await signInCashier(s.get());
    assert.deepEqual(data(await query(s.get(), ["auth.myLocale"], [], again)), { locale: "ar" });
  });
});
