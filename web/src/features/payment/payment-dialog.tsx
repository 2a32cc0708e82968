// The payment dialog: takes the money for the register's cart in cash, by
// card or on account, in dollars or lira, as one tender or a split, and
// completes the sale with one payment call. Quick cash (F10) takes the exact
// amount without showing it, and shows it whenever it cannot.
import { useQuery } from "@tanstack/react-query";
import { useCallback, useEffect, useMemo, useRef, useState, type ComponentType } from "react";
import { useTranslation } from "react-i18next";
import type { Cart, CustomerRecord } from "../../../../contract/server";
import { hasPermission } from "../../domain/account/permissions";
import { CUSTOMER_MODULE, useModuleEnabled } from "../../platform/access/modules";
import { ChooserDialog } from "../../platform/dialogs/chooser-dialog";
import { numberStateKey, offlineSellingReadiness } from "../../domain/offline/numbering";
import { useDeliveryApps } from "../../platform/till-cart/delivery-apps";
import { useCart, useCartBusy } from "../../platform/till-cart/register-cart";
import type { PaymentRequest } from "../../platform/bus/messages";
import { useConnectivity } from "../../platform/server/use-connectivity";
import { usePage } from "../../platform/session/page-objects";
import { useTillSession } from "../../platform/session/till-session";
import { amountText, offlineAccountSentenceKey, planPayment, roundingMatters, waitingForRounding } from "../../domain/till-core";
import { type Currency } from "../../../../contract/rules/currency";
import { type PaymentMethod } from "../../../../contract/rules/cash-rounding";
import { type PaymentInputs, paymentDraft } from "./payment-draft";
import { LOYALTY_MODULE, loyaltyRedemption, mostUsefulPoints } from "../../domain/loyalty/loyalty";
import { LoyaltyRedeem, useRedeemableCard } from "./loyalty-panel";
import { AccountTender, CardTender, CashTender, DueSummary, MethodButtons, SplitPanel, type OrderApp } from "./payment-panels";
import { usePaymentSend } from "./payment-send";
import { useSaleKitchen } from "./kitchen/use-sale-kitchen";
import { usePaymentSettings } from "./payment-settings";
import "./payment.css";
import { useBusHandler } from "../../platform/bus/use-bus";
import { useLocale } from "../../platform/i18n/locale-store";
import { customerQuery } from "../../platform/server/queries";

/** Quick cash waits this long for the rounding settings, then shows the dialog. */
export const QUICK_ROUNDING_WAIT_MS = 2000;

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

function PaymentForCart({ request, cart, onDone, customerPicker: CustomerPicker }: PaymentDialogProps & { cart: Cart }) {
  const { t } = useTranslation("pos");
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
  const quick = request.mode === "quick" || request.mode === "quick-no-receipt";
  const print = request.mode === "pay" || request.mode === "quick";
  const [shown, setShown] = useState(!quick);
  const [picking, setPicking] = useState(false);
  const kitchen = useSaleKitchen(cart);
  const send = usePaymentSend(request.cartId, quick, onDone, kitchen);

  const delivery = cart.orderType === "delivery";
  const app = useOrderApp(cart);
  const employeeSale = cart.employeeId !== null;
  const customersOn = useModuleEnabled(CUSTOMER_MODULE);
  const loyaltyOn = useModuleEnabled(LOYALTY_MODULE);
  const mayViewCustomers = hasPermission(user, "pos.customer.view") && customersOn;
  const loyaltyCard = useRedeemableCard(
    {
      customerId: customer.id,
      moduleOn: loyaltyOn,
      mayView: hasPermission(user, "pos.loyalty.view"),
      mayRedeem: hasPermission(user, "pos.loyalty.redeem"),
      employeeSale,
    },
    reachable,
  );
  const [points, setPoints] = useState("");
  const redemption = loyaltyRedemption(loyaltyCard, points, { reachable, deliveryApp: cart.deliveryAppId !== null });
  const methods = settings.methods.filter(
    (m) => m.method !== "cod" || (!employeeSale && (app !== null || delivery || ((customer.id !== null || mayViewCustomers) && reachable))),
  );
  const plan = useMemo(
    () =>
      planPayment({
        totalUsd: Number(cart.totalUsd),
        totalLbp: Number(cart.totalLbp),
        exchangeRate: cart.exchangeRateUsdToLbp,
        priceCurrency: cart.priceCurrency,
        exchangeCredit: exchange
          ? { amount: Number(exchange.amount), amountLbp: exchange.amountLbp === null ? null : Number(exchange.amountLbp) }
          : null,
        loyaltyCreditUsd: redemption?.creditUsd ?? 0,
        liraOffered: settings.liraOffered,
        config: settings.rounding,
      }),
    [cart, exchange, redemption?.creditUsd, settings.liraOffered, settings.rounding],
  );
  const defaultPay: Currency = plan.liraMode ? "LBP" : "USD";
  const firstMethod = (wanted: PaymentMethod) => (methods.some((m) => m.method === wanted) ? wanted : (methods[0]?.method ?? "cash"));
  const [inputs, setInputs] = useState<PaymentInputs>(() => ({
    method: firstMethod(delivery || app !== null ? "cod" : "cash"),
    payCurrency: defaultPay,
    changeCurrency: null,
    tendered: "",
    split: false,
    legs: [],
    paidNow: "",
  }));
  const change = useCallback((patch: Partial<PaymentInputs>) => setInputs((now) => ({ ...now, ...patch })), []);

  const draft = paymentDraft(
    {
      plan,
      language,
      config: settings.rounding,
      totalUsd: cart.totalUsd,
      totalLbp: cart.totalLbp,
      liraOffered: settings.liraOffered,
      customerId: customer.id,
      delivery,
      orderType: cart.orderType,
      deliveryApp: app ? { appId: app.id, orderNumber: app.orderNumber } : null,
      exchangeReturnId: exchange?.returnId ?? null,
      loyalty: redemption,
      serials: request.serials,
      serialsComplete: true,
      roundingFetching: settings.roundingFetching,
      reachable,
      cartChangePending,
      paymentInFlight: send.inFlight,
    },
    inputs,
  );
  const body = { ...draft.request, registerId: request.registerId, shiftId: shiftId ?? "" };
  const complete = (withReceipt: boolean) => {
    if (draft.block !== null) return;
    void send.pay(body, withReceipt).then((done) => {
      if (done) return;
      setShown(true);
      if (body.cashRounding) settings.refetchRounding();
    });
  };

  // An app order goes on the app's account offline too: the sentence is for a customer's account.
  const offlineAccount =
    !reachable &&
    !delivery &&
    app === null &&
    settings.methods.some((m) => m.method === "cod") &&
    (customer.id !== null || mayViewCustomers);
  const readiness = useOfflineReadiness(offlineAccount, businessId, request.registerId);

  // Quick cash: the exact amount without the dialog, when nothing about the payment needs the cashier.
  const [quickDone, setQuickDone] = useState(false);
  const changeCurrency = inputs.changeCurrency ?? inputs.payCurrency;
  const roundingPending =
    (roundingMatters(plan.liraMode, inputs.payCurrency, changeCurrency) && settings.roundingFetching) ||
    waitingForRounding(plan, settings.liraOffered, settings.roundingFetching, reachable);
  const plainCash = inputs.method === "cash" && !inputs.split && inputs.tendered === "" && !exchange && request.serials.length === 0;
  const quickStep = shown || quickDone ? "none" : roundingPending ? "wait" : plainCash && draft.block === null ? "pay" : "show";
  const latestComplete = useRef(complete);
  useEffect(() => {
    latestComplete.current = complete;
  });
  // Registered while it is shown: the payment is open, and an update waits while a payment is being taken.
  useBusHandler("payment:open", () => true);
  useEffect(() => {
    if (quickStep === "wait") {
      const timer = setTimeout(() => setShown(true), QUICK_ROUNDING_WAIT_MS);
      return () => clearTimeout(timer);
    }
    if (quickStep === "none") return;
    setQuickDone(true);
    if (quickStep === "pay") latestComplete.current(print);
    else setShown(true);
  }, [quickStep, print]);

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
  const exchangeNothingDue = plan.credit > 0 && plan.nothingDue;
  const title = plan.credit > 0 ? t("payment.dialog.exchangeTitle") : t("payment.dialog.title");
  const mainLabel = exchangeNothingDue
    ? plan.refund > 0
      ? t("payment.button.completeExchangeRefund", { amount: amountText(plan.refund, "USD") })
      : t("payment.button.completeExchange")
    : plan.credit > 0
      ? t("payment.button.pay", { amount: amountText(plan.amountDueUsd, "USD") })
      : t("payment.button.complete");
  const blockText =
    draft.block === "cartPending" ? t("sale.payment.stillUpdating") : draft.block === "customer" ? t("payment.account.chooseFirst") : null;
  return (
    <>
      <ChooserDialog
        title={title}
        wide
        onClose={onDone}
        footer={
          <div className="payment-footer">
            <button type="button" className="chooser-secondary" onClick={onDone}>
              {t("payment.button.cancel")}
            </button>
            <button
              type="button"
              className={print ? "chooser-secondary" : "chooser-primary"}
              title={t("payment.button.noReceiptTitle")}
              disabled={draft.block !== null}
              onClick={() => complete(false)}
            >
              {send.pressed === false ? t("payment.button.processing") : t("payment.button.noReceipt")}
            </button>
            <button
              type="button"
              className={print ? "chooser-primary" : "chooser-secondary"}
              disabled={draft.block !== null}
              onClick={() => complete(true)}
            >
              {send.pressed === true ? t("payment.button.processing") : mainLabel}
            </button>
          </div>
        }
      >
        <div
          className="payment-body"
          onKeyDown={(event) => {
            if (event.key === "Enter" && !(event.target instanceof HTMLButtonElement)) {
              event.preventDefault();
              complete(print);
            } else if (event.altKey && !inputs.split && app === null && ["1", "2", "3"].includes(event.key)) {
              const wanted = (["cash", "card", "cod"] as const)[Number(event.key) - 1]!;
              if (methods.some((m) => m.method === wanted)) {
                event.preventDefault();
                change({ method: wanted, tendered: "" });
              }
            }
          }}
        >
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
          {exchangeNothingDue ? (
            <p className="payment-note">{plan.refund > 0 ? t("payment.exchange.refundDue") : t("payment.exchange.covered")}</p>
          ) : plan.nothingDue ? null : (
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
                  <button
                    type="button"
                    className="payment-split-toggle"
                    onClick={() => change({ split: !inputs.split, legs: [], tendered: "" })}
                  >
                    {inputs.split ? t("payment.split.single") : t("payment.split.toggle")}
                  </button>
                ) : null}
              </div>
              {inputs.split ? (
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
                  onChooseCustomer={() => setPicking(true)}
                />
              ) : inputs.method === "cash" ? (
                <CashTender plan={plan} settings={settings} inputs={inputs} draft={draft} onChange={change} />
              ) : inputs.method === "card" ? (
                <CardTender plan={plan} inputs={inputs} draft={draft} liraOffered={settings.liraOffered} onChange={change} />
              ) : (
                <AccountTender
                  plan={plan}
                  delivery={delivery}
                  app={app}
                  customerName={customer.id ? (customer.name ?? customer.id) : null}
                  denominations={settings.denominations}
                  inputs={inputs}
                  language={language}
                  onChange={change}
                  onChooseCustomer={() => setPicking(true)}
                />
              )}
              {offlineAccount ? <p className="payment-note">{t(offlineAccountSentenceKey(readiness))}</p> : null}
            </>
          )}
          {blockText ? <p className="chooser-warning">{blockText}</p> : null}
          {send.failure ? (
            <p className="chooser-error" role="alert">
              {send.failure}
            </p>
          ) : null}
        </div>
      </ChooserDialog>
      {send.approval}
    </>
  );
}
