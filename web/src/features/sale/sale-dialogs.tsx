// The dialogs of the sale screen, one at a time: the choosers a product
// needs on its way into the cart, the note on a line, the unknown-code
// dialog and the serial numbers before payment. Each ends in one cart call.
import { useQueryClient } from "@tanstack/react-query";
import { useEffect } from "react";
import { i18n } from "../../platform/i18n";
import { toast } from "../../platform/notify/toast-store";
import { DealChooser } from "./choosers/deal-chooser";
import { NoteDialog } from "./choosers/note-dialog";
import { OptionsChooser } from "./choosers/options-chooser";
import { SizesChooser } from "./choosers/sizes-chooser";
import { SplitChooser } from "./choosers/split-chooser";
import { ProductDetailsSheet } from "./choosers/product-details";
import { WeightDialog } from "./choosers/weight-dialog";
import { SerialNumbersDialog } from "./scanning/serial-numbers";
import { UnknownCodeDialog } from "./scanning/unknown-code-dialog";
import { procedureKey } from "../../platform/server/query-client";
import type { SerialLine, PricingContext } from "../../domain/till-core";
import { openPaymentDialog, type PaymentMode } from "./payment-start";
import type { OpenDialog, SaleFlow } from "./sale-flow";
import { useDeals } from "./catalogue-source";
import { failureText, type CartActions } from "./use-cart";

/** Runs a cart call; its failure as the text a chooser shows, or null when it went through. */
async function attempt(run: () => Promise<unknown>): Promise<string | null> {
  try {
    await run();
    return null;
  } catch (error) {
    return failureText(error);
  }
}

export interface SaleDialogsProps {
  flow: SaleFlow;
  registerId: string;
  businessId: string | null;
  pricing: PricingContext;
  actions: CartActions;
  lookAgain: (code: string) => void;
  serials: { mode: PaymentMode; lines: SerialLine[]; cartId: string } | null;
  onSerialsDone: () => void;
}

/** A deal with nothing to choose goes in at once, without its chooser. */
function useFixedDeal({ flow, registerId, actions }: Pick<SaleDialogsProps, "flow" | "registerId" | "actions">) {
  const deals = useDeals();
  const { dialog, setDialog } = flow;
  const fixedDeal = dialog?.kind === "deal" ? deals.data?.find((d) => d.id === dialog.bundleId && d.slots.length === 0) : undefined;
  const addBundle = actions.addBundle.mutateAsync;
  useEffect(() => {
    if (!fixedDeal) return;
    setDialog(null);
    addBundle({ registerId, bundleId: fixedDeal.id, shownName: fixedDeal.name }).catch((error: unknown) =>
      toast.error(i18n.t("sale.addFailed", { ns: "pos" }), failureText(error)),
    );
  }, [fixedDeal, addBundle, registerId, setDialog]);
}

export function SaleDialogs({ flow, registerId, businessId, pricing, actions, lookAgain, serials, onSerialsDone }: SaleDialogsProps) {
  const { dialog, setDialog } = flow;
  useFixedDeal({ flow, registerId, actions });
  if (serials) {
    return (
      <SerialNumbersDialog
        lines={serials.lines}
        onClose={onSerialsDone}
        onContinue={(typed) => {
          onSerialsDone();
          openPaymentDialog({ registerId, cartId: serials.cartId, mode: serials.mode, serials: typed });
        }}
      />
    );
  }
  if (!dialog) return null;
  const close = () => setDialog(null);
  const closeAfter = (run: () => Promise<unknown>) => async () => {
    const failure = await attempt(run);
    if (!failure) close();
    return failure;
  };
  const on: ChooserContext = { flow, registerId, businessId, pricing, actions, close, closeAfter };
  switch (dialog.kind) {
    case "sizes":
      return <SizesStep dialog={dialog} on={on} />;
    case "options":
      return <OptionsStep dialog={dialog} on={on} />;
    case "weight":
      return <WeightStep dialog={dialog} on={on} />;
    case "deal":
      return <DealStep dialog={dialog} on={on} />;
    case "note":
      return (
        <NoteDialog
          productName={dialog.item.productName}
          note={dialog.item.note}
          fired={dialog.item.firedQuantity > 0}
          onClose={close}
          onSave={(note) => closeAfter(() => actions.setItemNote.mutateAsync({ registerId, itemId: dialog.item.itemId, note }))()}
        />
      );
    case "split":
      return (
        <SplitChooser
          registerId={registerId}
          category={dialog.category}
          first={dialog.first}
          onClose={close}
          onAdd={(parts) => closeAfter(() => actions.addSplit.mutateAsync({ registerId, parts }))()}
        />
      );
    case "details":
      return (
        <ProductDetailsSheet
          productId={dialog.productId}
          name={dialog.name}
          registerId={registerId}
          businessId={businessId}
          pricing={pricing}
          onClose={close}
        />
      );
    case "unknown":
      return <UnknownCodeDialog code={dialog.code} registerId={registerId} onClose={close} onLookAgain={lookAgain} />;
  }
}

/** What every chooser closes with, and the cart call that closes it once it went through. */
interface ChooserContext extends Pick<SaleDialogsProps, "flow" | "registerId" | "businessId" | "pricing" | "actions"> {
  close: () => void;
  closeAfter: (run: () => Promise<unknown>) => () => Promise<string | null>;
}

type DialogOf<K extends OpenDialog["kind"]> = Extract<OpenDialog, { kind: K }>;

function SizesStep({ dialog, on }: { dialog: DialogOf<"sizes">; on: ChooserContext }) {
  const { flow, registerId, actions, closeAfter } = on;
  return (
    <SizesChooser
      productId={dialog.productId}
      registerId={registerId}
      businessId={on.businessId}
      pricing={on.pricing}
      optionsAsked={flow.optionsAsked}
      onClose={on.close}
      onAdd={(variant, _product, name) =>
        closeAfter(() => actions.addItem.mutateAsync({ registerId, variantId: variant.id, shownName: name }))()
      }
      onOptions={(variant, product, name) =>
        flow.setDialog({ kind: "options", productId: product.id, variantId: variant.id, name, packConfigId: null })
      }
    />
  );
}

/** A new line's options, or a line's options changed. */
function OptionsStep({ dialog, on }: { dialog: DialogOf<"options">; on: ChooserContext }) {
  const { registerId, actions } = on;
  return (
    <OptionsChooser
      productId={dialog.productId}
      businessId={on.businessId}
      name={dialog.name}
      pricing={on.pricing}
      chosen={dialog.item?.modifiers.map((m) => m.optionId)}
      onClose={on.close}
      onConfirm={(ids) =>
        on.closeAfter(() =>
          dialog.item
            ? actions.updateItemModifiers.mutateAsync({ registerId, itemId: dialog.item.itemId, modifierOptionIds: ids })
            : actions.addItem.mutateAsync({
                registerId,
                variantId: dialog.variantId,
                packConfigId: dialog.packConfigId,
                shownName: dialog.name,
                ...(ids.length > 0 ? { modifierOptionIds: ids } : {}),
              }),
        )()
      }
    />
  );
}

/** A new weighed line, or a line's weight changed. */
function WeightStep({ dialog, on }: { dialog: DialogOf<"weight">; on: ChooserContext }) {
  const { registerId, actions } = on;
  return (
    <WeightDialog
      name={dialog.name}
      sku={dialog.sku}
      unit={dialog.unit}
      priceUsd={dialog.priceUsd}
      decimals={dialog.item?.uomDecimalPrecision || 3}
      pricing={on.pricing}
      current={dialog.item?.quantity}
      onClose={on.close}
      onConfirm={(weight) =>
        on.closeAfter(() =>
          dialog.item
            ? actions.updateItem.mutateAsync({
                registerId,
                variantId: dialog.item.variantId,
                itemId: dialog.item.itemId,
                quantity: weight,
              })
            : actions.addItem.mutateAsync({ registerId, variantId: dialog.variantId, quantity: weight, shownName: dialog.name }),
        )()
      }
    />
  );
}

/** A deal's choices; a refused deal reads the deals again, as what it offers may have changed. */
function DealStep({ dialog, on }: { dialog: DialogOf<"deal">; on: ChooserContext }) {
  const queryClient = useQueryClient();
  const deals = useDeals();
  const deal = deals.data?.find((d) => d.id === dialog.bundleId) ?? null;
  if (deal && deal.slots.length === 0) return null;
  return (
    <DealChooser
      deal={deal}
      loading={deals.isPending}
      onClose={on.close}
      onAdd={async (selections) => {
        const failure = await on.closeAfter(() =>
          on.actions.addBundle.mutateAsync({ registerId: on.registerId, bundleId: dialog.bundleId, selections, shownName: deal?.name }),
        )();
        if (failure) void queryClient.invalidateQueries({ queryKey: procedureKey("catalog.bundles.sellable") });
        return failure;
      }}
    />
  );
}
