// Calling the till's procedures as one signed-in person, one call at a time,
// with the answer decoded (dates and all) or the error's code and message;
// and the start most sale tests share: a shift opened and a cart rung.
import superjson from "superjson";
import { demoCatalogue } from "../src/catalogue.js";
import type { FakeServer } from "../src/server.js";
import { demoTerminal, mutate, query } from "./helpers.js";

export interface Answer {
  data: any;
  code: string | undefined;
  domainCode: string | undefined;
  message: string | undefined;
}

function answerOf(res: { body: any }): Answer {
  const element = res.body[0];
  if (element.result)
    return { data: superjson.deserialize(element.result.data), code: undefined, domainCode: undefined, message: undefined };
  const error = element.error.json;
  return { data: undefined, code: error.data.code, domainCode: error.data.domainCode, message: error.message };
}

export const pins = {
  usr_owner: "4826",
  usr_manager: "582914",
  usr_cashier: "3917",
  usr_seller: "6048",
  usr_driver: "7395",
  usr_shifts: "8153",
} as const;

export interface Till {
  person: keyof typeof pins;
  q(name: string, input?: unknown): Promise<Answer>;
  m(name: string, input?: unknown): Promise<Answer>;
}

/** A person signed in on the demo terminal (the Front Till). */
export async function tillAs(server: FakeServer, person: keyof typeof pins): Promise<Till> {
  const res = await mutate(server, ["auth.posTerminalPinLogin"], [{ accountId: person, pin: pins[person] }], demoTerminal);
  if (res.status !== 200) throw new Error(`sign-in of ${person} answered ${res.status}`);
  const headers = { ...demoTerminal, authorization: `Bearer ${res.body[0].result.data.json.accessToken}` };
  return {
    person,
    q: async (name, input) => answerOf(await query(server, [name], [input], headers)),
    m: async (name, input) => answerOf(await mutate(server, [name], [input], headers)),
  };
}

/** The data of a call that must succeed. */
export function ok(answer: Answer, what = "the call"): any {
  if (answer.code !== undefined) throw new Error(`${what} failed ${answer.code}: ${answer.message}`);
  return answer.data;
}

export const frontTill = { registerId: "reg_front" } as const;
export const espresso = demoCatalogue().products.find((p) => p.en === "Espresso")!;

/** Opens the Front Till's shift in the person's name and rings the lines (espressos unless named); answers the shift and the cart's total. */
export async function openAndRing(
  till: Till,
  lines: { variantId: string; quantity: number }[] | number,
  float: { openingCash: number; openingCashLbp?: number } = { openingCash: 50 },
): Promise<{ shiftId: string; total: string }> {
  const shiftId = ok(await till.m("pos.shifts.open", { ...frontTill, cashierId: till.person, ...float }), "the shift's opening").id;
  const rung = typeof lines === "number" ? [{ variantId: espresso.variants[0]!.id, quantity: lines }] : lines;
  let total = "0.00";
  for (const line of rung) total = ok(await till.m("pos.cart.addItem", { ...frontTill, ...line }), "ringing a line").totalUsd;
  return { shiftId, total };
}
