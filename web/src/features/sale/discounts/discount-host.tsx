// Where the sale screen's discounts open: the order discount event (Ctrl+D,
// the cart's "Discount" button, a line's discount button) chooses the line
// dialog or the bulk dialog for the lines it names, and the host draws the
// one that is open.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { Cart, CartItem } from "../../../../../contract/server";
import { toast } from "../../../platform/notify/toast-store";
import { useBusHandler } from "../../../platform/bus/use-bus";
import { BulkDiscountDialog } from "./bulk-discount-dialog";
import { isEmployeeLine, liraRateOf, useMayDiscount } from "./discount-calls";
import { LineDiscountDialog } from "./line-discount-dialog";

type Open = { kind: "line"; itemId: string } | { kind: "bulk"; itemIds: string[] };

/** Which dialog the event opens for the ids it names (null: none named). */
export function discountTarget(items: readonly CartItem[], itemIds: readonly string[] | null): Open | null {
  const named = itemIds?.filter((id) => items.some((item) => item.itemId === id)) ?? [];
  if (named.length > 1) return { kind: "bulk", itemIds: named };
  if (named.length === 1) return { kind: "line", itemId: named[0]! };
  if (items.length === 0) return null;
  if (items.length === 1) return { kind: "line", itemId: items[0]!.itemId };
  return { kind: "bulk", itemIds: items.map((item) => item.itemId) };
}

export function DiscountHost({ registerId, cart }: { registerId: string; cart: Cart }) {
  const { t } = useTranslation("pos");
  const may = useMayDiscount();
  const [open, setOpen] = useState<Open | null>(null);
  useBusHandler("pos:apply-discount", ({ itemIds }) => {
    if (!may) {
      toast.warning(t("discount.noRole"));
      return;
    }
    const target = discountTarget(cart.items, itemIds);
    if (!target) {
      toast.warning(t("discount.noItems"));
      return;
    }
    const lines = target.kind === "line" ? [target.itemId] : target.itemIds;
    const open = lines.filter((id) => !isEmployeeLine(cart.items.find((item) => item.itemId === id)!));
    if (open.length === 0) toast.warning(t("discount.employeeLine"));
    else setOpen(open.length === 1 ? { kind: "line", itemId: open[0]! } : { kind: "bulk", itemIds: open });
  });
  if (!open) return null;
  const close = () => setOpen(null);
  const liraRate = liraRateOf(cart);
  if (open.kind === "line") {
    const item = cart.items.find((i) => i.itemId === open.itemId);
    return item ? <LineDiscountDialog registerId={registerId} item={item} liraRate={liraRate} onClose={close} /> : null;
  }
  const items = cart.items.filter((i) => open.itemIds.includes(i.itemId));
  return items.length > 0 ? <BulkDiscountDialog registerId={registerId} items={items} liraRate={liraRate} onClose={close} /> : null;
}
