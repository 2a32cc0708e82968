// The payment dialog: takes the money for the register's cart in cash, by
// card or on account, in dollars or lira, as one tender or a split, and
// completes the sale with one payment call. Quick cash (F10) takes the exact
// amount without showing it, and shows it whenever it cannot.
import { useQuery } from "@tanstack/react-query";
import { useCallback, useMemo, useState, type ComponentType, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import type { TFunction } from "i18next";
import type { Cart, CustomerRecord } from "../../../../contract/server";
import { hasPermission, type PermissionHolder } from "../../domain/account/permissions";
import { CUSTOMER_MODULE, useModuleEnabled } from "../../platform/access/modules";
import { ChooserDialog } from "../../platform/dialogs/chooser-dialog";
import { numberStateKey, offlineSellingReadiness } from "../../domain/offline/numbering";
import { useDeliveryApps } from "../../platform/till-cart/delivery-apps";
import { useCart, useCartBusy } from "../../platform/till-cart/register-cart";
import type { PaymentRequest } from "../../platform/bus/messages";
import { useConnectivity } from "../../platform/server/use-connectivity";
import { usePage } from "../../platform/session/page-objects";
import { useTillSession } from "../../platform/session/till-session";
import { amountText, offlineAccountSentenceKey, planPayment, type PaymentPlan } from "../../domain/till-core";
import { type Currency } from "../../../../contract/rules/currency";
import { type PaymentMethod } from "../../../../contract/rules/cash-rounding";
import { type PaymentDraft, type PaymentFactsForDraft, type PaymentInputs, paymentDraft } from "./payment-draft";
import { LOYALTY_MODULE, loyaltyRedemption, mostUsefulPoints } from "../../domain/loyalty/loyalty";
import { LoyaltyRedeem, useRedeemableCard } from "./loyalty-panel";
import { AccountTender, CardTender, CashTender, DueSummary, MethodButtons, SplitPanel, type OrderApp } from "./payment-panels";
import { usePaymentSend } from "./payment-send";
import { useSaleKitchen } from "./kitchen/use-sale-kitchen";
import { type OfferedMethod, type PaymentSettings, usePaymentSettings } from "./payment-settings";
import { useQuickCash } from "./quick-cash";
import "./payment.css";
import { useBusHandler } from "../../platform/bus/use-bus";
import { useLocale } from "../../platform/i18n/locale-store";
import { customerQuery } from "../../platform/server/queries";

export { QUICK_ROUNDING_WAIT_MS } from "./quick-cash";

/** How often the till's offline-selling readiness is read again while the dialog says why account sales wait. */
export const READINESS_POLL_MS = 30_000;

/** The picker an account sale chooses its customer with: the sale screen's, handed in where the two meet. */
export type CustomerPickerSlot = ComponentType<{ onChoose: (customer: CustomerRecord) => void; onClose: () => void }>;

export interface PaymentDialogProps {
  request: PaymentRequest;
  onDone: () => void;
  customerPicker: CustomerPickerSlot;
}

export function PaymentDialog({ request, onDone, customerPicker }: PaymentDialogProps) {
  const latest = useCart(request.registerId).data;
  // The register moves to a new cart once the server took the payment, even
  // when its answer was lost: the dialog keeps the cart it is paying, so the
  // retry asks for that sale again.
  const [paying, setPaying] = useState<Cart | null>(null);
  if (latest && latest.cartId === request.cartId && latest !== paying) setPaying(latest);
  if (!paying) return null;
  return <PaymentForCart request={request} cart={paying} onDone={onDone} customerPicker={customerPicker} />;
}

function useAccountCustomer(cart: Cart) {
  const { server } = usePage();
  const [chosen, setChosen] = useState<CustomerRecord | null>(null);
  const id = chosen?.id ?? cart.customerId;
  const known = useQuery({
    ...customerQuery(server, id!),
    enabled: id !== null && chosen === null,
  });
  return { id, name: chosen?.name ?? known.data?.name ?? null, choose: setChosen };
}

/** The till's offline-selling readiness while `asked`, or null when it cannot be read. */
function useOfflineReadiness(asked: boolean, businessId: string | null, registerId: string): string | null {
  const { terminal } = usePage();
  const registerKey = numberStateKey(terminal.use().terminal) ?? registerId;
  const readiness = useQuery({
    queryKey: ["payment", "offline-readiness", businessId, registerKey, registerId],
    queryFn: () => offlineSellingReadiness(businessId!, registerKey, registerId, Date.now()),
    enabled: asked && businessId !== null,
    refetchInterval: READINESS_POLL_MS,
    retry: false,
  });
  return readiness.data ?? null;
}

/** The delivery app the order is rung for, by its name on this till; null for any other order. */
function useOrderApp(cart: Cart): OrderApp | null {
  const { t } = useTranslation("pos");
  const apps = useDeliveryApps();
  if (!cart.deliveryAppId) return null;
  const name = apps.find((a) => a.id === cart.deliveryAppId)?.name ?? t("order.app.unknown");
  return { id: cart.deliveryAppId, name, orderNumber: cart.appOrderNumber };
}

/** The till, the cashier and the sale's customer the payment is taken for. */
function usePaymentContext(cart: Cart) {
  const { session, terminal } = usePage();
  const user = session((state) => state.user);
  const businessId = terminal.use().terminal?.businessId ?? null;
  const shiftId = useTillSession((state) => state.shiftId);
  const exchange = useTillSession((state) => state.exchangeCredit);
  const reachable = useConnectivity().status !== "disconnected";
  const cartChangePending = useCartBusy();
  const settings = usePaymentSettings(businessId);
  const language = useLocale((state) => state.locale);
  const customer = useAccountCustomer(cart);
  const customersOn = useModuleEnabled(CUSTOMER_MODULE);
  const mayViewCustomers = hasPermission(user, "pos.customer.view") && customersOn;
  return { user, businessId, shiftId, exchange, reachable, cartChangePending, settings, language, customer, mayViewCustomers };
}

type PaymentContext = ReturnType<typeof usePaymentContext>;

/** The customer's loyalty card when points may be redeemed on this sale, and the points the cashier typed. */
function useLoyalty(cart: Cart, user: PermissionHolder | null, customerId: string | null, reachable: boolean) {
  const loyaltyOn = useModuleEnabled(LOYALTY_MODULE);
  const card = useRedeemableCard(
    {
      customerId,
      moduleOn: loyaltyOn,
      mayView: hasPermission(user, "pos.loyalty.view"),
      mayRedeem: hasPermission(user, "pos.loyalty.redeem"),
      employeeSale: cart.employeeId !== null,
    },
    reachable,
  );
  const [points, setPoints] = useState("");
  const redemption = loyaltyRedemption(card, points, { reachable, deliveryApp: cart.deliveryAppId !== null });
  return { card, points, setPoints, redemption };
}

/** On account is offered for an order that has somewhere to go on account: an app, a delivery, or a customer. */
function offeredMethods(context: PaymentContext, cart: Cart, app: OrderApp | null): OfferedMethod[] {
  const { settings, customer, mayViewCustomers, reachable } = context;
  const employeeSale = cart.employeeId !== null;
  const delivery = cart.orderType === "delivery";
  return settings.methods.filter(
    (m) => m.method !== "cod" || (!employeeSale && (app !== null || delivery || ((customer.id !== null || mayViewCustomers) && reachable))),
  );
}

function usePaymentPlan(cart: Cart, context: PaymentContext, loyaltyCreditUsd: number): PaymentPlan {
  const { exchange, settings } = context;
  return useMemo(
    () =>
      planPayment({
        totalUsd: Number(cart.totalUsd),
        totalLbp: Number(cart.totalLbp),
        exchangeRate: cart.exchangeRateUsdToLbp,
        priceCurrency: cart.priceCurrency,
        exchangeCredit: exchange
          ? { amount: Number(exchange.amount), amountLbp: exchange.amountLbp === null ? null : Number(exchange.amountLbp) }
          : null,
        loyaltyCreditUsd,
        liraOffered: settings.liraOffered,
        config: settings.rounding,
      }),
    [cart, exchange, loyaltyCreditUsd, settings.liraOffered, settings.rounding],
  );
}

/** The tender the dialog opens on: on account for an app or delivery order, else cash, when offered. */
function usePaymentInputs(methods: OfferedMethod[], plan: PaymentPlan, onAccountFirst: boolean) {
  const firstMethod = (wanted: PaymentMethod) => (methods.some((m) => m.method === wanted) ? wanted : (methods[0]?.method ?? "cash"));
  const [inputs, setInputs] = useState<PaymentInputs>(() => ({
    method: firstMethod(onAccountFirst ? "cod" : "cash"),
    payCurrency: (plan.liraMode ? "LBP" : "USD") as Currency,
    changeCurrency: null,
    tendered: "",
    split: false,
    legs: [],
    paidNow: "",
  }));
  const change = useCallback((patch: Partial<PaymentInputs>) => setInputs((now) => ({ ...now, ...patch })), []);
  return { inputs, change };
}

/** The sale's facts the payment's draft is worked out from, beside the cashier's inputs. */
function draftFacts({
  cart,
  context,
  plan,
  app,
  loyalty,
  serials,
  paymentInFlight,
}: {
  cart: Cart;
  context: PaymentContext;
  plan: PaymentPlan;
  app: OrderApp | null;
  loyalty: PaymentFactsForDraft["loyalty"];
  serials: PaymentRequest["serials"];
  paymentInFlight: boolean;
}): PaymentFactsForDraft {
  const { settings, exchange } = context;
  return {
    plan,
    language: context.language,
    config: settings.rounding,
    totalUsd: cart.totalUsd,
    totalLbp: cart.totalLbp,
    liraOffered: settings.liraOffered,
    customerId: context.customer.id,
    delivery: cart.orderType === "delivery",
    orderType: cart.orderType,
    deliveryApp: app ? { appId: app.id, orderNumber: app.orderNumber } : null,
    exchangeReturnId: exchange?.returnId ?? null,
    loyalty,
    serials,
    serialsComplete: true,
    roundingFetching: settings.roundingFetching,
    reachable: context.reachable,
    cartChangePending: context.cartChangePending,
    paymentInFlight,
  };
}

/** Offline, an account sale may wait for the till's numbering: the dialog says so where a customer's account is offered. */
function offlineAccountOffered(context: PaymentContext, delivery: boolean, app: OrderApp | null): boolean {
  // An app order goes on the app's account offline too: the sentence is for a customer's account.
  return (
    !context.reachable &&
    !delivery &&
    app === null &&
    context.settings.methods.some((m) => m.method === "cod") &&
    (context.customer.id !== null || context.mayViewCustomers)
  );
}

/** Everything the dialog takes the money with: the sale's facts, the plan, the cashier's inputs, and completing. */
function usePaymentTaking(request: PaymentRequest, cart: Cart, onDone: () => void) {
  const context = usePaymentContext(cart);
  const { settings, customer, exchange, reachable } = context;
  const quick = request.mode === "quick" || request.mode === "quick-no-receipt";
  const print = request.mode === "pay" || request.mode === "quick";
  const [shown, setShown] = useState(!quick);
  const kitchen = useSaleKitchen(cart);
  const send = usePaymentSend(request.cartId, quick, onDone, kitchen);

  const delivery = cart.orderType === "delivery";
  const app = useOrderApp(cart);
  const loyalty = useLoyalty(cart, context.user, customer.id, reachable);
  const methods = offeredMethods(context, cart, app);
  const plan = usePaymentPlan(cart, context, loyalty.redemption?.creditUsd ?? 0);
  const { inputs, change } = usePaymentInputs(methods, plan, delivery || app !== null);

  const draft = paymentDraft(
    draftFacts({ cart, context, plan, app, loyalty: loyalty.redemption, serials: request.serials, paymentInFlight: send.inFlight }),
    inputs,
  );
  const body = { ...draft.request, registerId: request.registerId, shiftId: context.shiftId ?? "" };
  const complete = (withReceipt: boolean) => {
    if (draft.block !== null) return;
    void send.pay(body, withReceipt).then((done) => {
      if (done) return;
      setShown(true);
      if (body.cashRounding) settings.refetchRounding();
    });
  };

  const offlineAccount = offlineAccountOffered(context, delivery, app);
  const readiness = useOfflineReadiness(offlineAccount, context.businessId, request.registerId);

  // Registered while it is shown: the payment is open, and an update waits while a payment is being taken.
  useBusHandler("payment:open", () => true);
  useQuickCash({
    shown,
    plan,
    settings,
    inputs,
    reachable,
    needsEyes: Boolean(exchange) || request.serials.length > 0,
    blocked: draft.block !== null,
    print,
    complete,
    show: () => setShown(true),
  });
  return { context, print, shown, send, delivery, app, loyalty, methods, plan, inputs, change, draft, complete, offlineAccount, readiness };
}

function PaymentForCart({ request, cart, onDone, customerPicker: CustomerPicker }: PaymentDialogProps & { cart: Cart }) {
  const { t } = useTranslation("pos");
  const taking = usePaymentTaking(request, cart, onDone);
  const { context, print, shown, send, delivery, app, methods, plan, inputs, change, draft, complete } = taking;
  const { settings, customer, exchange, reachable } = context;
  const { card: loyaltyCard, points, setPoints, redemption } = taking.loyalty;
  const [picking, setPicking] = useState(false);

  if (!shown && !send.failure) return null;
  if (picking) {
    return (
      <CustomerPicker
        onClose={() => setPicking(false)}
        onChoose={(chosen) => {
          customer.choose(chosen);
          setPicking(false);
        }}
      />
    );
  }
  const tender: TenderFacts = {
    plan,
    settings,
    methods,
    inputs,
    draft,
    context,
    delivery,
    app,
    change,
    onChooseCustomer: () => setPicking(true),
  };
  return (
    <>
      <ChooserDialog
        title={plan.credit > 0 ? t("payment.dialog.exchangeTitle") : t("payment.dialog.title")}
        wide
        onClose={onDone}
        footer={
          <PaymentFooter
            plan={plan}
            print={print}
            blocked={draft.block !== null}
            pressed={send.pressed}
            onCancel={onDone}
            onComplete={complete}
          />
        }
      >
        <div className="payment-body" onKeyDown={(event) => paymentKeys(event, tender, () => complete(print))}>
          <DueSummary
            plan={plan}
            totalUsd={cart.totalUsd}
            liraOffered={settings.liraOffered}
            returnNumber={exchange?.returnNumber ?? null}
            loyaltyCreditUsd={redemption?.creditUsd ?? 0}
          />
          {loyaltyCard ? (
            <LoyaltyRedeem
              card={loyaltyCard}
              points={points}
              redemption={redemption}
              reachable={reachable}
              onPoints={setPoints}
              onMax={() => setPoints(String(mostUsefulPoints(loyaltyCard, Math.max(0, Number(cart.totalUsd) - plan.credit))))}
            />
          ) : null}
          <TenderSection tender={tender} offlineAccount={taking.offlineAccount} readiness={taking.readiness} />
          <PaymentNotes block={draft.block} failure={send.failure} />
        </div>
      </ChooserDialog>
      {send.approval}
    </>
  );
}

/** What the tender panels are drawn from and change. */
interface TenderFacts {
  plan: PaymentPlan;
  settings: PaymentSettings;
  methods: OfferedMethod[];
  inputs: PaymentInputs;
  draft: PaymentDraft;
  context: PaymentContext;
  delivery: boolean;
  app: OrderApp | null;
  change: (patch: Partial<PaymentInputs>) => void;
  onChooseCustomer: () => void;
}

/** Enter completes from anywhere but a button; Alt+1..3 chooses cash, card or on account for a single tender. */
function paymentKeys(event: KeyboardEvent<HTMLDivElement>, { inputs, app, methods, change }: TenderFacts, completeNow: () => void) {
  if (event.key === "Enter" && !(event.target instanceof HTMLButtonElement)) {
    event.preventDefault();
    completeNow();
  } else if (event.altKey && !inputs.split && app === null && ["1", "2", "3"].includes(event.key)) {
    const wanted = (["cash", "card", "cod"] as const)[Number(event.key) - 1]!;
    if (methods.some((m) => m.method === wanted)) {
      event.preventDefault();
      change({ method: wanted, tendered: "" });
    }
  }
}

function PaymentFooter({
  plan,
  print,
  blocked,
  pressed,
  onCancel,
  onComplete,
}: {
  plan: PaymentPlan;
  print: boolean;
  blocked: boolean;
  /** The button that sent the payment under way: with a receipt (true) or without (false). */
  pressed: boolean | null;
  onCancel: () => void;
  onComplete: (withReceipt: boolean) => void;
}) {
  const { t } = useTranslation("pos");
  return (
    <div className="payment-footer">
      <button type="button" className="chooser-secondary" onClick={onCancel}>
        {t("payment.button.cancel")}
      </button>
      <button
        type="button"
        className={print ? "chooser-secondary" : "chooser-primary"}
        title={t("payment.button.noReceiptTitle")}
        disabled={blocked}
        onClick={() => onComplete(false)}
      >
        {pressed === false ? t("payment.button.processing") : t("payment.button.noReceipt")}
      </button>
      <button type="button" className={print ? "chooser-primary" : "chooser-secondary"} disabled={blocked} onClick={() => onComplete(true)}>
        {pressed === true ? t("payment.button.processing") : mainLabel(t, plan)}
      </button>
    </div>
  );
}

/** An exchange says what it settles; a sale with a credit says what is left to pay. */
function mainLabel(t: TFunction<"pos">, plan: PaymentPlan): string {
  if (plan.credit > 0 && plan.nothingDue) {
    return plan.refund > 0
      ? t("payment.button.completeExchangeRefund", { amount: amountText(plan.refund, "USD") })
      : t("payment.button.completeExchange");
  }
  return plan.credit > 0 ? t("payment.button.pay", { amount: amountText(plan.amountDueUsd, "USD") }) : t("payment.button.complete");
}

/** How the money is taken: the methods, the split toggle and the tender's panel, or why nothing is due. */
function TenderSection({ tender, offlineAccount, readiness }: { tender: TenderFacts; offlineAccount: boolean; readiness: string | null }) {
  const { t } = useTranslation("pos");
  const { plan, inputs, methods, delivery, app, change } = tender;
  if (plan.credit > 0 && plan.nothingDue) {
    return <p className="payment-note">{plan.refund > 0 ? t("payment.exchange.refundDue") : t("payment.exchange.covered")}</p>;
  }
  if (plan.nothingDue) return null;
  return (
    <>
      <div className="payment-modes">
        {!inputs.split ? (
          <MethodButtons
            methods={methods}
            chosen={inputs.method}
            delivery={delivery}
            appName={app?.name ?? null}
            onChoose={(method) => change({ method, tendered: "", paidNow: "" })}
          />
        ) : null}
        {app === null ? (
          <button type="button" className="payment-split-toggle" onClick={() => change({ split: !inputs.split, legs: [], tendered: "" })}>
            {inputs.split ? t("payment.split.single") : t("payment.split.toggle")}
          </button>
        ) : null}
      </div>
      <TenderPanel tender={tender} />
      {offlineAccount ? <p className="payment-note">{t(offlineAccountSentenceKey(readiness))}</p> : null}
    </>
  );
}

function TenderPanel({ tender }: { tender: TenderFacts }) {
  const { plan, settings, methods, inputs, draft, context, delivery, app, change, onChooseCustomer } = tender;
  const { customer, language } = context;
  if (inputs.split) {
    return (
      <SplitPanel
        plan={plan}
        settings={settings}
        methods={methods}
        inputs={inputs}
        draft={draft}
        language={language}
        customerId={customer.id}
        delivery={delivery}
        onChange={change}
        onChooseCustomer={onChooseCustomer}
      />
    );
  }
  if (inputs.method === "cash") return <CashTender plan={plan} settings={settings} inputs={inputs} draft={draft} onChange={change} />;
  if (inputs.method === "card") {
    return <CardTender plan={plan} inputs={inputs} draft={draft} liraOffered={settings.liraOffered} onChange={change} />;
  }
  return (
    <AccountTender
      plan={plan}
      delivery={delivery}
      app={app}
      customerName={customer.id ? (customer.name ?? customer.id) : null}
      denominations={settings.denominations}
      inputs={inputs}
      language={language}
      onChange={change}
      onChooseCustomer={onChooseCustomer}
    />
  );
}

/** Why the payment cannot complete yet, and why the last attempt failed. */
function PaymentNotes({ block, failure }: { block: PaymentDraft["block"]; failure: string | null }) {
  const { t } = useTranslation("pos");
  const blockText =
    block === "cartPending" ? t("sale.payment.stillUpdating") : block === "customer" ? t("payment.account.chooseFirst") : null;
  return (
    <>
      {blockText ? <p className="chooser-warning">{blockText}</p> : null}
      {failure ? (
        <p className="chooser-error" role="alert">
          {failure}
        </p>
      ) : null}
    </>
  );
}
