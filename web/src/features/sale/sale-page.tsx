// The sale screen (`/sale`): the search-or-scan field above, the catalogue on
// the start side and the cart on the end side, and the choosers and dialogs
// a product may need on its way into the cart. The cart is the server's:
// every change goes through the till-cart queue and answers the whole cart.
// The payment's parts it shows are handed in (app/sale-screen.tsx).
import { useLocation } from "@tanstack/react-router";
import { useCallback, useEffect, useMemo, useRef, useState, type ComponentType, type ReactNode, type RefObject } from "react";
import { useTranslation } from "react-i18next";
import type { Cart, CartItem, CatalogueProduct } from "../../../../contract/server";
import { useModuleEnabled } from "../../platform/access/modules";
import type { SplitPartChoice } from "./choosers/split-chooser";
import { toast } from "../../platform/notify/toast-store";
import { usePage } from "../../platform/session/page-objects";
import { useTillSession } from "../../platform/session/till-session";
import { decrementStep, incrementStep, pricingOf, serialLinesOf, type PricingContext } from "../../domain/till-core";
import { appAwaitingNumber } from "../../../../contract/rules/order-details";
import { GROUP_SEPARATOR } from "../../../../contract/rules/gs1";
import { offer } from "../../platform/bus/bus";
import { useBusHandler } from "../../platform/bus/use-bus";
import { CatalogueBrowser } from "./catalogue-browser";
import { DiscountHost } from "./discounts/discount-host";
import { useDiscountCalls } from "./discounts/discount-calls";
import { isApprovalDismissed } from "../../platform/approval/approval-guard";
import { i18n } from "../../platform/i18n";
import { CartPanel } from "./cart-panel";
import type { LineHandlers } from "./cart-line";
import { openPaymentDialog, type PaymentMode } from "./payment-start";
import { SaleDialogs } from "./sale-dialogs";
import { useRateChangeWarning } from "./rate-warning";
import { useSaleScreenMenu } from "./screen-menu";
import { PluField } from "./plu-field";
import { ResizeHandle, useCatalogueWidth } from "./catalogue-width";
import { ExchangeBanner } from "./exchange-banner";
import { useSaleFlow } from "./sale-flow";
import { CartSheet, CartSummary, useNarrowScreen } from "./narrow-sale";
import { OrderDetails } from "./order/order-details";
import { OrderTypeBar } from "./order/order-type-bar";
import { useDeliveryApps } from "../../platform/till-cart/delivery-apps";
import { AppNumberHost, askAppNumber } from "./order/delivery-apps";
import { useCart, useCartBusy } from "../../platform/till-cart/register-cart";
import { failureText, useCartActions, useLineChanges, usePendingAdditions } from "./use-cart";
import "./sale.css";

const FIELD_SEARCH_MS = 120;

export interface SalePageProps {
  /** Where the payment dialog is drawn while the screen is shown. */
  payment: ReactNode;
  /** What follows a payment of the register's cart: the receipt, the drawer, the next sale. */
  completion: ComponentType<{ registerId: string; cart: Cart | undefined }>;
}

export function SalePage({ payment, completion: SaleCompletion }: SalePageProps) {
  const { t } = useTranslation("pos");
  const { registerId, businessId, terminalId, userId } = useSaleTill();
  const cart = useCart(registerId);
  const actions = useCartActions();
  const flow = useSaleFlow(registerId, actions);
  const pending = usePendingAdditions();
  const pricing = useCartPricing(cart.data);
  const [serialsFor, setSerialsFor] = useState<PaymentMode | null>(null);
  const zone = useFocusZone();
  const width = useCatalogueWidth(terminalId, userId);
  const scan = useScanField(flow, serialsFor === null);

  const startPayment = usePaymentStart(registerId, cart.data, setSerialsFor);

  useRateChangeWarning(cart.data);

  const lineChanges = useLineChanges(actions);
  const handlers = useLineHandlers(registerId, actions, lineChanges, flow.setDialog);
  const cartEntry = useRef<((key: "ArrowDown" | "ArrowUp") => void) | null>(null);
  useArrowsIntoCart(cartEntry);
  const narrow = useNarrowScreen();
  const screenMenu = useSaleScreenMenu(registerId, cart.data);
  const [sheetOpen, setSheetOpen] = useState(false);
  const catalogueShown = narrow || !width.hidden;
  const cartPanel = (
    <CartPanel
      cart={cart.data}
      loading={cart.isPending}
      pending={pending}
      handlers={handlers}
      onCheckout={(mode) => {
        setSheetOpen(false);
        startPayment(mode);
      }}
      onPrintBill={() => offer("pos:print-bill")}
      onRename={(label) => registerId && actions.setLabel.mutate({ registerId, label })}
      orderDetails={registerId && cart.data ? <OrderDetails registerId={registerId} cart={cart.data} withoutOrderType={narrow} /> : null}
      cartEntry={cartEntry}
    />
  );
  return (
    <div className="sale-screen" onContextMenu={screenMenu.onContextMenu}>
      <h1 className="visually-hidden">{t("sale.title")}</h1>
      <SaleBar scan={scan} flow={flow} narrow={narrow} width={width} />
      <ExchangeBanner pricing={pricing} />
      <div
        className={catalogueShown ? "sale-body" : "sale-body sale-body-hidden"}
        style={{ gridTemplateColumns: narrow || !catalogueShown ? "1fr" : `minmax(11.25rem, ${width.percent}%) auto 1fr` }}
      >
        {registerId && catalogueShown ? (
          <SaleCatalogue
            registerId={registerId}
            businessId={businessId}
            scan={scan}
            zone={zone}
            pricing={pricing}
            flow={flow}
            narrow={narrow}
            cart={cart.data}
          />
        ) : null}
        {registerId && catalogueShown && !narrow ? <ResizeHandle percent={width.percent} onChange={width.setPercent} /> : null}
        {narrow ? null : cartPanel}
      </div>
      {narrow && cart.data ? (
        <CartSummary cart={cart.data} onOpen={() => setSheetOpen(true)} onCheckout={() => startPayment("pay")} />
      ) : null}
      {narrow && sheetOpen ? <CartSheet onClose={() => setSheetOpen(false)}>{cartPanel}</CartSheet> : null}
      {registerId ? (
        <SaleHosts
          registerId={registerId}
          cart={cart.data}
          completion={SaleCompletion}
          flow={flow}
          businessId={businessId}
          pricing={pricing}
          actions={actions}
          lookAgain={(code) => void scan.submit(code, false)}
          serialsFor={serialsFor}
          onSerialsDone={() => setSerialsFor(null)}
        />
      ) : null}
      {payment}
      {lineChanges.dialog}
      {screenMenu.rendered}
    </div>
  );
}

/** The register the screen sells on, its business and terminal, and the cashier. */
function useSaleTill() {
  const { terminal, session } = usePage();
  const registerId = useTillSession((state) => state.registerId);
  const terminalRecord = terminal.use().terminal;
  const userId = session((state) => state.user?.id ?? null);
  return { registerId, businessId: terminalRecord?.businessId ?? null, terminalId: terminalRecord?.terminalId ?? null, userId };
}

/** One value while the cart's currency and rate stay, so that the catalogue is not drawn again for every line. */
function useCartPricing(cart: Cart | undefined): PricingContext {
  const priceCurrency = cart?.priceCurrency;
  const rate = cart?.exchangeRateUsdToLbp;
  return useMemo(
    () => pricingOf(priceCurrency === undefined || rate === undefined ? null : { priceCurrency, exchangeRateUsdToLbp: rate }),
    [priceCurrency, rate],
  );
}

/** The catalogue's ways into the sale flow's choosers, stable so that the catalogue is not drawn again. */
function useCatalogueOpeners(setDialog: SaleFlow["setDialog"]) {
  const openDetails = useCallback(
    (product: CatalogueProduct, name: string) => setDialog({ kind: "details", productId: product.id, name }),
    [setDialog],
  );
  const openSplit = useCallback(
    (category: string | null, first: SplitPartChoice | null) => setDialog({ kind: "split", category, first }),
    [setDialog],
  );
  return { openDetails, openSplit };
}

interface SaleCatalogueProps {
  registerId: string;
  businessId: string | null;
  scan: ScanField;
  /** The part of the screen that has focus, followed while the catalogue is hidden too. */
  zone: FocusZone | null;
  pricing: PricingContext;
  flow: SaleFlow;
  narrow: boolean;
  cart: Cart | undefined;
}

/** The catalogue beside the cart, with the hint for the part of the screen that has focus. */
function SaleCatalogue({ registerId, businessId, scan, zone, pricing, flow, narrow, cart }: SaleCatalogueProps) {
  const { t } = useTranslation("pos");
  const { openDetails, openSplit } = useCatalogueOpeners(flow.setDialog);
  const splitOffered = useModuleEnabled("restaurant");
  return (
    <CatalogueBrowser
      registerId={registerId}
      businessId={businessId}
      search={scan.search}
      onSearch={scan.setSearch}
      hint={zoneHint(zone, t)}
      pricing={pricing}
      onTap={flow.tap}
      onDeal={flow.openDeal}
      onDetails={openDetails}
      onSplit={splitOffered ? openSplit : null}
      narrowBar={narrow ? { orderType: cart ? <OrderTypeBar registerId={registerId} cart={cart} asSelect /> : null } : null}
    />
  );
}

interface SaleHostsProps {
  registerId: string;
  cart: Cart | undefined;
  completion: SalePageProps["completion"];
  flow: SaleFlow;
  businessId: string | null;
  pricing: PricingContext;
  actions: ReturnType<typeof useCartActions>;
  lookAgain: (code: string) => void;
  serialsFor: PaymentMode | null;
  onSerialsDone: () => void;
}

/** What the register's sale opens over the screen: the completion, the discounts, the choosers, the app's order number. */
function SaleHosts({ registerId, cart, completion: SaleCompletion, flow, serialsFor, ...dialogs }: SaleHostsProps) {
  return (
    <>
      <SaleCompletion registerId={registerId} cart={cart} />
      {cart ? <DiscountHost registerId={registerId} cart={cart} /> : null}
      <SaleDialogs
        flow={flow}
        registerId={registerId}
        businessId={dialogs.businessId}
        pricing={dialogs.pricing}
        actions={dialogs.actions}
        lookAgain={dialogs.lookAgain}
        serials={serialsFor && cart ? { mode: serialsFor, lines: serialLinesOf(cart.items), cartId: cart.cartId } : null}
        onSerialsDone={dialogs.onSerialsDone}
      />
      {cart ? <AppNumberHost registerId={registerId} cart={cart} /> : null}
    </>
  );
}

/**
 * The search-or-scan field: what is typed searches the catalogue after a
 * pause, Enter looks the code up, and a code the cart took clears both.
 */
function useScanField(flow: SaleFlow, scansWelcome: boolean) {
  const [field, setField] = useState("");
  const [search, setSearch] = useState("");
  const fieldRef = useRef<HTMLInputElement>(null);
  const locationKey = useLocation({ select: (location) => location.state.key ?? location.href });

  // Every arrival on the screen (F2 and Ctrl+B navigate here) puts the cashier in the scan field.
  useEffect(() => {
    if (window.innerWidth >= 768) fieldRef.current?.focus();
  }, [locationKey]);
  useEffect(() => {
    const timer = window.setTimeout(() => setSearch(field.trim()), FIELD_SEARCH_MS);
    return () => window.clearTimeout(timer);
  }, [field]);

  const submit = useCallback(
    async (code: string, fromField: boolean) => {
      const outcome = await flow.submitCode(code);
      if (outcome === "taken") {
        if (fromField) setField("");
        setSearch("");
      } else if (fromField) {
        if (outcome === "notFound") setSearch(code.trim());
        fieldRef.current?.select();
      }
    },
    [flow],
  );
  // The till layout hears scans made outside text fields and hands them here;
  // one that comes while a chooser or the serial numbers are open is theirs to ignore.
  useBusHandler("pos:scanned-code", ({ code }) => {
    if (flow.dialog === null && scansWelcome) void submit(code, false);
  });
  return { field, setField, search, setSearch, fieldRef, submit };
}

type ScanField = ReturnType<typeof useScanField>;
type SaleFlow = ReturnType<typeof useSaleFlow>;

/**
 * Payment of the register's cart, from the cart's buttons or a key: not while
 * a change of the cart is still under way, and after the serial numbers when
 * a line needs them.
 */
function usePaymentStart(registerId: string | null, cart: Cart | undefined, askSerials: (mode: PaymentMode) => void) {
  const { t } = useTranslation("pos");
  const busy = useCartBusy();
  const items = cart?.items ?? [];
  const deliveryApps = useDeliveryApps();
  const startPayment = (mode: PaymentMode) => {
    if (!registerId || !cart || items.length === 0) return;
    if (busy) {
      toast.warning(t("sale.payment.stillUpdating"));
      return;
    }
    const { cartId } = cart;
    const pay = () => {
      if (serialLinesOf(items).length > 0) askSerials(mode);
      else openPaymentDialog({ registerId, cartId, mode, serials: [] });
    };
    // An app order that needs its number asks for it, and payment follows once it is set.
    const app = appAwaitingNumber(cart, deliveryApps);
    if (app) askAppNumber(cartId, app.id, pay);
    else pay();
  };
  useBusHandler("pos:open-payment", ({ mode }) => startPayment(mode));
  return startPayment;
}

/** Above the catalogue and the cart: the scan field and what it answered, the PLU field, and the catalogue's toggle. */
function SaleBar({ scan, flow, narrow, width }: { scan: ScanField; flow: SaleFlow; narrow: boolean; width: CatalogueWidth }) {
  const { t } = useTranslation("pos");
  const { field, setField, fieldRef, submit } = scan;
  // With the catalogue hidden there is nothing for the typed text to search.
  const shownPlaceholder = narrow || !width.hidden ? t("sale.scan.placeholder") : t("sale.scan.skuPlaceholder");
  return (
    <div className="sale-bar">
      <input
        ref={fieldRef}
        className="sale-scan-field"
        data-barcode-input=""
        data-scan-field=""
        type="search"
        autoComplete="off"
        placeholder={shownPlaceholder}
        aria-label={shownPlaceholder}
        value={field}
        onChange={(event) => setField(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            void submit(field, true);
          } else if (event.ctrlKey && event.code === "BracketRight") {
            // A scanner's FNC1: the group separator of a GS1 string.
            event.preventDefault();
            setField((text) => text + GROUP_SEPARATOR);
          }
        }}
      />
      {flow.message ? (
        <p className={`sale-scan-message sale-scan-${flow.message.tone}`} role={flow.message.tone === "error" ? "alert" : "status"}>
          {flow.message.text}
        </p>
      ) : null}
      <PluField message={flow.pluMessage} onSubmit={flow.submitPlu} />
      {narrow ? null : (
        <button
          type="button"
          className="sale-catalogue-toggle"
          aria-expanded={!width.hidden}
          onClick={() => width.setHidden(!width.hidden)}
        >
          {width.hidden ? t("sale.layout.showProducts") : t("sale.layout.hideProducts")}
        </button>
      )}
    </div>
  );
}

type CatalogueWidth = ReturnType<typeof useCatalogueWidth>;

const ARROWS_STAY =
  "input:not([data-scan-field]), textarea, select, [contenteditable='true'], dialog, [role='menu'], .cart-lines, .product-grid";

/**
 * Up and Down pressed outside a text field, a dialog, the grid and the cart
 * (the scan field counts as outside) go into the cart; Tab from nowhere goes
 * to the scan field.
 */
function useArrowsIntoCart(enter: RefObject<((key: "ArrowDown" | "ArrowUp") => void) | null>) {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      // Tab from nowhere in particular (the page itself, or the till's main area it lands on) goes to the scan field.
      if (event.key === "Tab" && !event.shiftKey && !event.ctrlKey && !event.metaKey && !event.altKey) {
        const target = event.target;
        if (target === document.body || (target instanceof Element && target.matches(".till-main, .sale-screen"))) {
          const field = document.querySelector<HTMLElement>("[data-scan-field]");
          if (field) {
            event.preventDefault();
            field.focus();
          }
        }
        return;
      }
      if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
      if (event.defaultPrevented || event.ctrlKey || event.metaKey || event.altKey || event.shiftKey) return;
      if (event.target instanceof Element && event.target.closest(ARROWS_STAY)) return;
      event.preventDefault();
      enter.current?.(event.key);
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [enter]);
}

type FocusZone = "barcode" | "browser-search" | "product-grid" | "cart";

const ZONES: [string, FocusZone][] = [
  ["[data-scan-field]", "barcode"],
  [".catalogue-search", "browser-search"],
  [".product-grid", "product-grid"],
  [".cart-lines", "cart"],
];

/** Which of the screen's four parts has focus; a press elsewhere, or the window losing focus, clears it. */
function useFocusZone(): FocusZone | null {
  const [zone, setZone] = useState<FocusZone | null>(null);
  useEffect(() => {
    const zoneOf = (target: EventTarget | null) =>
      target instanceof Element ? (ZONES.find(([selector]) => target.closest(selector))?.[1] ?? null) : null;
    const onFocus = (event: FocusEvent) => setZone(zoneOf(event.target));
    const onPress = (event: PointerEvent) => {
      if (zoneOf(event.target) === null) setZone(null);
    };
    const onBlur = () => setZone(null);
    document.addEventListener("focusin", onFocus);
    document.addEventListener("pointerdown", onPress);
    window.addEventListener("blur", onBlur);
    return () => {
      document.removeEventListener("focusin", onFocus);
      document.removeEventListener("pointerdown", onPress);
      window.removeEventListener("blur", onBlur);
    };
  }, []);
  return zone;
}

function zoneHint(zone: FocusZone | null, t: (key: string) => string): string | null {
  if (zone === "browser-search") return t("sale.catalogue.hintSearch");
  if (zone === "product-grid") return t("sale.catalogue.hintGrid");
  if (zone === "barcode") return t("sale.catalogue.hintBarcode");
  return null;
}

function useLineHandlers(
  registerId: string | null,
  actions: ReturnType<typeof useCartActions>,
  { update, remove, removeMany }: ReturnType<typeof useLineChanges>,
  open: ReturnType<typeof useSaleFlow>["setDialog"],
): LineHandlers {
  const changePack = actions.changePack.mutate;
  const removeDiscount = useDiscountCalls().removeLine.mutateAsync;
  // Stable while the register is, so that a cart answer repaints only the lines that changed.
  return useMemo(() => {
    const on = (item: CartItem) => ({ registerId: registerId ?? "", variantId: item.variantId, itemId: item.itemId });
    return {
      increment: (item) => update({ ...on(item), quantity: incrementStep(item.quantity) }),
      decrement: (item) => {
        const step = decrementStep(item.quantity);
        if (step.kind === "remove") remove(on(item));
        else update({ ...on(item), quantity: step.quantity });
      },
      setQuantity: (item, quantity) => update({ ...on(item), quantity }),
      changePack: (item, packConfigId) => changePack({ registerId: registerId ?? "", itemId: item.itemId, packConfigId }),
      editWeight: (item) =>
        open({
          kind: "weight",
          variantId: item.variantId,
          name: item.productName,
          sku: item.variantSku,
          priceUsd: item.unitPriceUsd,
          unit: item.uomAbbreviation || "unit",
          item,
        }),
      editNote: (item) => open({ kind: "note", item }),
      editOptions: (item) =>
        open({
          kind: "options",
          productId: item.productId,
          variantId: item.variantId,
          name: item.productName,
          packConfigId: item.packConfigId,
          item,
        }),
      remove: (item) => remove(on(item)),
      details: (item) => open({ kind: "details", productId: item.productId, name: item.productName }),
      removeDiscount: (item) =>
        void removeDiscount(on(item)).catch((error: unknown) => {
          if (!isApprovalDismissed(error)) toast.error(i18n.t("discount.failed", { ns: "pos" }), failureText(error));
        }),
      removeMany: (items) => removeMany({ registerId: registerId ?? "", itemIds: items.map((item) => item.itemId) }),
    };
  }, [registerId, update, remove, removeMany, changePack, removeDiscount, open]);
}
