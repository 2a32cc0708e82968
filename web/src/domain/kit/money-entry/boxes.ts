// Which boxes (cash boxes, vaults, bank accounts) a tender may go into or
// come out of, how the picker names them, and what becomes of the chosen
// box when the tender changes. Cash is counted into a cash box or a vault;
// every other method (cheque, transfer, card) lands in a bank account.
import type { TreasuryAccount } from "../../../../../contract/server";

export type BoxChoice = Pick<TreasuryAccount, "id" | "name" | "nameAr" | "kind" | "currency"> &
  Partial<Pick<TreasuryAccount, "allowReceipts" | "allowPayments" | "isActive" | "deletedAt">>;

/** Money coming in (a receipt) or going out (a payment); boxes say which they may take. */
export type TenderDirection = "receipt" | "payment";

export interface TenderTarget {
  readonly currency?: string | null;
  readonly method?: string | null;
}

/** Whether a box of this kind takes money tendered by this method. */
export function kindSuitsMethod(kind: string, method: string): boolean {
  return method === "cash" ? kind === "cash" || kind === "vault" : kind === "bank";
}

function isLive(box: BoxChoice): boolean {
  return box.isActive !== false && !box.deletedAt;
}

function takes(box: BoxChoice, direction: TenderDirection | undefined): boolean {
  if (direction === "receipt") return box.allowReceipts !== false;
  if (direction === "payment") return box.allowPayments !== false;
  return true;
}

/** Whether the picker is narrowed to one tender: only when both its currency and method are known. */
export function isNarrowed(target: TenderTarget): boolean {
  return Boolean(target.currency) && Boolean(target.method);
}

/**
 * The live boxes a tender may use: of its currency (whatever the case) and of
 * a kind its method suits; every live box when the currency or the method is
 * not known yet.
 */
export function eligibleBoxes<B extends BoxChoice>(boxes: readonly B[], target: TenderTarget, direction?: TenderDirection): B[] {
  const live = boxes.filter((box) => isLive(box) && takes(box, direction));
  if (!isNarrowed(target)) return live;
  const currency = target.currency!.toUpperCase();
  return live.filter((box) => box.currency.toUpperCase() === currency && kindSuitsMethod(box.kind, target.method!));
}

/** The box's name as the picker shows it: Arabic in an Arabic interface (when it has one), with its currency when the list is not narrowed. */
export function boxLabel(box: BoxChoice, language: string, withCurrency: boolean): string {
  const arabic = language === "ar" ? box.nameAr?.trim() : "";
  const name = arabic || box.name;
  return withCurrency ? `${name} · ${box.currency}` : name;
}

/** The box to keep after the eligible list changed: the chosen one while still eligible, else the only one, else none. */
export function keptBox(chosenId: string | null | undefined, eligible: readonly BoxChoice[]): string | null {
  if (chosenId && eligible.some((box) => box.id === chosenId)) return chosenId;
  return eligible.length === 1 ? eligible[0]!.id : null;
}
