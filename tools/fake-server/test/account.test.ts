// The person's own account and the business profile: what a change here does
// to the sign-ins, the sessions and what the pages read back.
import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";
import { control, demoTerminal, mutate } from "./helpers.js";
import { useServer } from "./helpers.js";
import { ok, tillAs } from "./till-helpers.js";

describe("the person's own account", () => {
  const s = useServer();
  beforeEach(async () => {
    await control(s.get(), "reset");
  });

  test("a PIN changed here signs in at the till, the old one no longer does, and an easy one is refused", async () => {
    const till = await tillAs(s.get(), "usr_cashier");
    const refusals: [unknown, string][] = [
      [{ currentPin: "0000", newPin: "4071" }, "UNAUTHORIZED"],
      [{ newPin: "4071" }, "UNAUTHORIZED"],
      [{ currentPin: "3917", newPin: "1234" }, "BAD_REQUEST"],
      [{ currentPin: "3917", newPin: "12a4" }, "BAD_REQUEST"],
    ];
    for (const [input, code] of refusals) assert.equal((await till.m("auth.changeMyPin", input)).code, code, JSON.stringify(input));
    ok(await till.m("auth.changeMyPin", { currentPin: "3917", newPin: "4071" }));
    const signIn = (pin: string) => mutate(s.get(), ["auth.posTerminalPinLogin"], [{ accountId: "usr_cashier", pin }], demoTerminal);
    assert.equal((await signIn("3917")).status, 401);
    const fresh = (await signIn("4071")).body[0].result.data.json;
    assert.equal(fresh.pinVersion, 2, "the till's verifier learns the PIN changed");
    assert.equal(fresh.user.hasPin, true);
  });

  test("a removed PIN leaves the account without one, and the removal needs the current PIN", async () => {
    const till = await tillAs(s.get(), "usr_manager");
    assert.equal((await till.m("auth.removeMyPin", { currentPin: "111111" })).code, "UNAUTHORIZED");
    ok(await till.m("auth.removeMyPin", { currentPin: "582914" }));
    assert.equal(ok(await till.q("auth.myProfile")).hasPin, false);
    const tile = ok(await till.q("pos.terminals.myTiles"))[0];
    assert.equal(tile.standing, "no_pin");
  });

  test("a changed password rotates this session's refresh token and ends the others", async () => {
    const web = await mutate(
      s.get(),
      ["auth.webLogin"],
      [{ email: "maya@demo.tivra.test", password: "Demo-Owner-2026!", businessId: "biz_demo" }],
    );
    const signedIn = web.body[0].result.data.json;
    const other = await tillAs(s.get(), "usr_owner");
    const headers = { authorization: `Bearer ${signedIn.accessToken}` };
    const change = (input: unknown) => mutate(s.get(), ["auth.changePassword"], [input], headers);
    const base = { previousPassword: "Demo-Owner-2026!", currentRefreshToken: signedIn.refreshToken };
    assert.equal((await change({ ...base, proposedPassword: "short" })).body[0].error.json.data.code, "BAD_REQUEST");
    assert.equal(
      (await change({ ...base, previousPassword: "wrong", proposedPassword: "New-Owner-2027!" })).body[0].error.json.data.code,
      "UNAUTHORIZED",
    );
    const answer = (await change({ ...base, proposedPassword: "New-Owner-2027!" })).body[0].result.data.json;
    assert.equal(answer.otherSessionsEnded, true);
    assert.notEqual(answer.refreshToken, signedIn.refreshToken);
    assert.equal((await other.q("auth.me")).code, "UNAUTHORIZED", "the till's session ended");
    const again = await mutate(
      s.get(),
      ["auth.webLogin"],
      [{ email: "maya@demo.tivra.test", password: "New-Owner-2027!", businessId: "biz_demo" }],
    );
    assert.ok(again.body[0].result, "the new password signs in");
  });

  test("the till tiles follow the person's choice, and the sign-in list with them; a manager's choice stays", async () => {
    const manager = await tillAs(s.get(), "usr_manager");
    const [fixed] = ok(await manager.q("pos.terminals.myTiles"));
    assert.deepEqual(fixed, {
      terminalId: "term_front",
      label: "Till 1",
      registerName: "Front Till",
      shown: true,
      setting: "default",
      source: "admin",
      standing: "allowed",
    });
    assert.equal((await manager.m("pos.terminals.setMyTile", { terminalId: "term_front", visibility: "hidden" })).code, "FORBIDDEN");

    const seller = await tillAs(s.get(), "usr_seller");
    const shownOnTill = async () => ok(await seller.q("auth.posTerminalUsers")).some((t: any) => t.id === "usr_seller");
    assert.equal(ok(await seller.q("pos.terminals.myTiles"))[0].source, "self");
    assert.equal(ok(await seller.m("pos.terminals.setMyTile", { terminalId: "term_front", visibility: "hidden" })).shown, false);
    assert.equal(await shownOnTill(), false);
    const back = ok(await seller.m("pos.terminals.setMyTile", { terminalId: "term_front", visibility: "shown" }));
    assert.deepEqual([back.shown, back.setting], [true, "shown"]);
    assert.equal(await shownOnTill(), true);
    assert.equal((await seller.m("pos.terminals.setMyTile", { terminalId: "term_nowhere", visibility: "shown" })).code, "NOT_FOUND");
  });

  test("the name and phone saved are read back; a blank name and a bad phone are refused", async () => {
    const till = await tillAs(s.get(), "usr_cashier");
    assert.equal((await till.m("auth.updateMyProfile", { name: "  " })).code, "BAD_REQUEST");
    assert.equal((await till.m("auth.updateMyProfile", { phone: "abc" })).code, "BAD_REQUEST");
    ok(await till.m("auth.updateMyProfile", { name: " Lina H. ", phone: "+961 71 123 456" }));
    const profile = ok(await till.q("auth.myProfile"));
    assert.equal(profile.name, "Lina H.");
    assert.equal(profile.phone, "+961 71 123 456");
    assert.ok(profile.memberSince instanceof Date);
  });

  test("revoking a till needs pos.terminals.manage", async () => {
    const cashier = await tillAs(s.get(), "usr_cashier");
    assert.equal((await cashier.m("pos.terminals.revoke", { terminalId: "term_front", reason: "x" })).code, "FORBIDDEN");
    const owner = await tillAs(s.get(), "usr_owner");
    ok(await owner.m("pos.terminals.revoke", { terminalId: "term_front", reason: "Unpaired from the device by its operator" }));
    const after = await mutate(s.get(), ["auth.posTerminalPinLogin"], [{ accountId: "usr_owner", pin: "4826" }], demoTerminal);
    assert.equal(after.status, 401, "the revoked till is no longer known");
  });
});

describe("the business profile", () => {
  const s = useServer();
  beforeEach(async () => {
    await control(s.get(), "reset");
  });

  const profile = {
    name: "Cedar Market",
    vertical: "supermarket",
    timezone: "Asia/Beirut",
    locale: "fr-LB",
    phone: "+961 1 222 333",
    email: "hello@cedar.test",
    taxId: null,
    address: { street: "Hamra Street 12", city: "Beirut", country: "Lebanon", postalCode: "1103" },
    logoUrl: null,
    socialLinks: { instagram: "cedar.market", whatsapp: "96171123456" },
  };

  test("the profile saved is the profile read back, with an uploaded logo", async () => {
    const owner = await tillAs(s.get(), "usr_owner");
    const bytes = Buffer.from("\x89PNG fake logo");
    const ticket = ok(
      await owner.m("media.getUploadUrl", {
        filename: "logo.png",
        contentType: "image/png",
        prefix: "profiles",
        contentLength: bytes.length,
      }),
    );
    assert.ok(ticket.uploadUrl.startsWith(`${s.get().url}/__media/`));
    assert.equal((await fetch(ticket.uploadUrl, { method: "PUT", headers: { "content-type": "image/jpeg" }, body: bytes })).status, 415);
    assert.equal((await fetch(ticket.uploadUrl, { method: "PUT", headers: { "content-type": "image/png" }, body: bytes })).status, 200);
    assert.equal(
      (await fetch(ticket.uploadUrl, { method: "PUT", headers: { "content-type": "image/png" }, body: bytes })).status,
      403,
      "one use",
    );
    ok(await owner.m("business.updateProfile", { ...profile, logoUrl: ticket.key }));
    const read = ok(await owner.q("business.profile"));
    assert.deepEqual({ ...read, logoUrl: null }, { ...profile, currency: "USD" });
    const logo = await fetch(read.logoUrl);
    assert.equal(logo.headers.get("content-type"), "image/png");
    assert.deepEqual(Buffer.from(await logo.arrayBuffer()), bytes);
    // saved again unchanged, with the address it was handed
    ok(await owner.m("business.updateProfile", { ...profile, logoUrl: read.logoUrl }));
    assert.equal(ok(await owner.q("business.profile")).logoUrl, read.logoUrl);
  });

  test("refuses what the page would refuse, and a logo it never received", async () => {
    const owner = await tillAs(s.get(), "usr_owner");
    const refusals: unknown[] = [
      { ...profile, name: " " },
      { ...profile, email: "nope" },
      { ...profile, socialLinks: { instagram: "bad handle" } },
      { ...profile, logoUrl: "business/biz_demo/profiles/never.png" },
    ];
    for (const input of refusals) assert.equal((await owner.m("business.updateProfile", input)).code, "BAD_REQUEST", JSON.stringify(input));
    const upload = (contentType: string, contentLength: number) =>
      owner.m("media.getUploadUrl", { filename: "a", contentType, prefix: "profiles", contentLength });
    assert.equal((await upload("image/gif", 10)).code, "BAD_REQUEST");
    assert.equal((await upload("image/png", 6 * 1024 * 1024)).code, "PAYLOAD_TOO_LARGE");
  });

  test("offline selling and the phone country: off and LB by default, switched only with the permission", async () => {
    const owner = await tillAs(s.get(), "usr_owner");
    const manager = await tillAs(s.get(), "usr_manager");
    assert.deepEqual(ok(await manager.q("business.offlineSelling.get")), { enabled: false });
    assert.equal((await manager.m("business.offlineSelling.set", { enabled: true })).code, "FORBIDDEN");
    ok(await owner.m("business.offlineSelling.set", { enabled: true }));
    assert.deepEqual(ok(await manager.q("business.offlineSelling.get")), { enabled: true });
    assert.deepEqual(ok(await owner.q("business.defaultPhoneCountry.get")), { iso: "LB" });
    ok(await owner.m("business.defaultPhoneCountry.set", { iso: "FR" }));
    assert.deepEqual(ok(await owner.q("business.defaultPhoneCountry.get")), { iso: "FR" });
  });
});
