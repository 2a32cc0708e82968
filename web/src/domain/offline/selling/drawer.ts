// Recording a drawer movement while the server is out of reach: checked
// against the cashier's rights and the drawer policy as the till last knew
// them, then queued in the outbox for the server to book.
import type { DrawerPolicy } from "../../../../../contract/server";
import { hasPermission } from "../../account/permissions";
import { fixedText } from "../../../../../contract/rules/decimal";
import { enqueueDrawerEvent } from "../outbox/enqueue";
import type { DrawerMovementType, QueuedDrawerEvent } from "../outbox/queued";
import { getTenderSettingsCached } from "../settings-caches";
import { storeIsDurable } from "../store";
import { tillPorts, type ShiftOpener } from "../till-ports";
import {
  DRAWER_BAD_AMOUNT,
  DRAWER_NOT_ALLOWED,
  DRAWER_NOT_DURABLE,
  DRAWER_NOT_YOURS,
  DRAWER_OTHER_REGISTER,
  NEEDS_THE_SERVER,
} from "./sentences";

/** The input of `pos.shifts.recordDrawerEvent`, as the caller sent it. */
export interface DrawerEventInput {
  registerId?: unknown;
  shiftId?: unknown;
  type?: unknown;
  amount?: unknown;
  currency?: unknown;
  amountNative?: unknown;
  notes?: unknown;
  [field: string]: unknown;
}

export interface DrawerEventQueued {
  queued: true;
  clientRequestId: string;
  /** The same id, where the server's answer carries the event's. */
  id: string;
  type: DrawerMovementType;
}

/** What the till knows of who records the movement and whose drawer it is. */
export interface DrawerFacts {
  businessId: string | null;
  registerId: string | null;
  user: { id: string; name: string | null; permissions: readonly string[] } | null;
  drawerPolicy: DrawerPolicy | null;
  /** Who opened which shift, when the till knows it. */
  shiftOpener: ShiftOpener | null;
  durable: boolean;
  now: number;
}

const TYPES: readonly string[] = ["no_sale", "payout", "drop", "pay_in"];
const NOTES_MAX = 500;

async function tillDrawerFacts(): Promise<DrawerFacts> {
  const { session, terminal: pairedTerminal } = tillPorts();
  const terminal = pairedTerminal();
  const registerId = terminal?.registerId ?? session.chosenRegister();
  const shiftOpener = session.shiftOpener();
  const user = session.person();
  const businessId = terminal?.businessId ?? null;
  const tender = businessId ? await getTenderSettingsCached(businessId).catch(() => null) : null;
  return {
    businessId,
    registerId,
    user: user ? { id: user.id, name: user.name || null, permissions: user.permissions } : null,
    drawerPolicy: tender?.settings.drawerPolicy ?? null,
    shiftOpener,
    durable: await storeIsDurable(),
    now: Date.now(),
  };
}

const isFiniteNumber = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

/** The movement's amounts as decimal text, or null when they cannot be recorded. */
function amountsOf(
  input: DrawerEventInput,
  type: DrawerMovementType,
): Pick<QueuedDrawerEvent, "amount" | "currency" | "amountNative"> | null {
  if (input.currency === "LBP") {
    if (!isFiniteNumber(input.amountNative) || input.amountNative <= 0) return null;
    return { amount: "0.00", currency: "LBP", amountNative: fixedText(input.amountNative, 2, "amount") };
  }
  if (!isFiniteNumber(input.amount) || input.amount < 0) return null;
  if (input.amount === 0 && type !== "no_sale") return null;
  return { amount: fixedText(input.amount, 2, "amount") };
}

export async function recordDrawerEventOffline(
  input: DrawerEventInput,
  facts: () => Promise<DrawerFacts> = tillDrawerFacts,
): Promise<DrawerEventQueued> {
  const till = await facts();
  const { businessId, registerId, user } = till;
  if (!businessId || !registerId || !user) throw new Error(NEEDS_THE_SERVER);
  if (!till.durable) throw new Error(DRAWER_NOT_DURABLE);
  if (input.registerId !== registerId) throw new Error(DRAWER_OTHER_REGISTER);
  const { shiftId, type } = input;
  if (typeof shiftId !== "string" || typeof type !== "string" || !TYPES.includes(type)) throw new Error(DRAWER_BAD_AMOUNT);
  const movement = type as DrawerMovementType;
  // As online: paying out is a supervisor's right of its own, the other movements the cashier's.
  if (!hasPermission(user, movement === "payout" ? "pos.cash.payout" : "pos.cash.drop")) throw new Error(DRAWER_NOT_ALLOWED);
  const opener = till.shiftOpener?.shiftId === shiftId ? till.shiftOpener.cashierId : null;
  if (till.drawerPolicy === "per_person" && opener !== null && opener !== user.id) throw new Error(DRAWER_NOT_YOURS);
  const amounts = amountsOf(input, movement);
  if (!amounts) throw new Error(DRAWER_BAD_AMOUNT);
  const notes = typeof input.notes === "string" ? input.notes.trim().slice(0, NOTES_MAX) : "";

  const clientRequestId = crypto.randomUUID();
  await enqueueDrawerEvent({
    clientRequestId,
    businessId,
    registerId,
    shiftId,
    userId: user.id,
    userName: user.name,
    type: movement,
    ...amounts,
    ...(notes ? { notes } : {}),
    rungAt: till.now,
  });
  return { queued: true, clientRequestId, id: clientRequestId, type: movement };
}
