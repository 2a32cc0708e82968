// The blocks of the payment dialog: what is due, the method buttons, and the
// tender of each method (cash with its change, card, on account with a part
// paid now) or the legs of a split. Each block shows the draft and reports
// the cashier's input; none works out an amount of its own.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { type PaymentPlan, amountText, canAddSplit, nextLegDue, splitLegProblem } from "../../domain/till-core";
import { type Currency } from "../../../../contract/rules/currency";
import { type PaymentMethod } from "../../../../contract/rules/cash-rounding";
import { liraQuickAmounts } from "../../../../contract/rules/settlement";
import { type PaymentDraft, type PaymentInputs, newSplitLeg, splitRemaining } from "./payment-draft";
import type { OfferedMethod, PaymentSettings } from "./payment-settings";
import { isolated } from "../../platform/lib/outside-text";
import type { Language } from "../../domain/lib/languages";
import { readTypedAmount } from "../../domain/till-core/typed-amount";

type Change = (patch: Partial<PaymentInputs>) => void;

export function DueSummary({
  plan,
  totalUsd,
  liraOffered,
  returnNumber,
  loyaltyCreditUsd,
}: {
  plan: PaymentPlan;
  totalUsd: string;
  liraOffered: boolean;
  returnNumber: string | null;
  loyaltyCreditUsd: number;
}) {
  const { t } = useTranslation("pos");
  const lira = liraOffered && plan.rate > 0;
  return (
    <>
      <dl className="payment-due">
        {plan.credit > 0 ? (
          <>
            <div>
              <dt>{t("payment.exchange.subtotal")}</dt>
              <dd>{amountText(totalUsd, "USD")}</dd>
            </div>
            <div>
              <dt>{t("payment.exchange.credit", { returnNumber: returnNumber ?? "" })}</dt>
              <dd>{amountText(plan.credit, "USD", "-")}</dd>
            </div>
          </>
        ) : null}
        {plan.refund > 0 ? (
          <div className="payment-due-main">
            <dt>{t("payment.exchange.refund")}</dt>
            <dd>{amountText(plan.refund, "USD")}</dd>
          </div>
        ) : (
          <div className="payment-due-main">
            <dt>{t("payment.due.amount")}</dt>
            <dd data-testid="payment-due">
              {plan.liraMode ? amountText(plan.liraShownDue, "LBP") : amountText(plan.amountDueUsd, "USD")}
              {lira ? (
                <span className="payment-due-other">
                  {plan.liraMode ? amountText(plan.amountDueUsd, "USD") : amountText(plan.liraShownDue, "LBP")}
                </span>
              ) : null}
            </dd>
          </div>
        )}
      </dl>
      {loyaltyCreditUsd > 0 ? (
        <p className="payment-due-loyalty" data-testid="payment-due-loyalty">
          <bdi dir="ltr">
            {amountText(totalUsd, "USD")} − {amountText(loyaltyCreditUsd, "USD")}
          </bdi>{" "}
          {t("payment.loyalty.points")}
        </p>
      ) : null}
    </>
  );
}

/** The delivery app an order is rung for: its id, its name on this till and its order number. */
export interface OrderApp {
  id: string;
  name: string;
  orderNumber: string | null;
}

type Translate = (key: string, values?: Record<string, unknown>) => string;

/** An app order goes on the app's account whatever the method is called here. */
export function methodLabel(t: Translate, method: OfferedMethod, delivery: boolean, appName: string | null = null): string {
  if (method.method === "cod" && appName !== null) return t("payment.method.onApp", { app: isolated(appName) });
  if (method.label) return method.label;
  if (method.method === "cash") return t("payment.method.cash");
  if (method.method === "card") return t("payment.method.card");
  return delivery ? t("payment.method.cod") : t("payment.method.account");
}

export function MethodButtons({
  methods,
  chosen,
  delivery,
  appName = null,
  onChoose,
}: {
  methods: OfferedMethod[];
  chosen: PaymentMethod;
  delivery: boolean;
  appName?: string | null;
  onChoose: (method: PaymentMethod) => void;
}) {
  const { t } = useTranslation("pos");
  return (
    <div className="payment-methods" role="group" aria-label={t("payment.method.label")}>
      {methods.map((m) => (
        <button
          key={m.method}
          type="button"
          aria-pressed={chosen === m.method}
          className="payment-choice"
          onClick={() => onChoose(m.method)}
        >
          {methodLabel(t, m, delivery, appName)}
        </button>
      ))}
    </div>
  );
}

function CurrencyChoice({ label, value, onChoose }: { label: string; value: Currency; onChoose: (currency: Currency) => void }) {
  const { t } = useTranslation("pos");
  return (
    <div className="payment-currency" role="group" aria-label={label}>
      <span>{label}</span>
      {(["USD", "LBP"] as const).map((c) => (
        <button key={c} type="button" aria-pressed={value === c} className="payment-choice" onClick={() => onChoose(c)}>
          {c === "USD" ? t("payment.currency.dollars") : t("payment.currency.lira")}
        </button>
      ))}
    </div>
  );
}

function ChangeBlock({
  draft,
  inputs,
  liraOffered,
  onChange,
}: {
  draft: PaymentDraft;
  inputs: PaymentInputs;
  liraOffered: boolean;
  onChange: Change;
}) {
  const { t } = useTranslation("pos");
  return (
    <>
      {draft.change ? (
        <p className="payment-change" data-testid="payment-change">
          <span>{t("payment.tender.changeDue")}</span> <strong>{amountText(draft.change.amount, draft.change.currency)}</strong>
        </p>
      ) : null}
      {liraOffered ? (
        <CurrencyChoice
          label={t("payment.tender.changeIn")}
          value={inputs.changeCurrency ?? inputs.payCurrency}
          onChoose={(changeCurrency) => onChange({ changeCurrency })}
        />
      ) : null}
    </>
  );
}

export function CashTender({
  plan,
  settings,
  inputs,
  draft,
  onChange,
}: {
  plan: PaymentPlan;
  settings: PaymentSettings;
  inputs: PaymentInputs;
  draft: PaymentDraft;
  onChange: Change;
}) {
  const { t } = useTranslation("pos");
  const lira = inputs.payCurrency === "LBP";
  const preview = draft.preview;
  const exact = preview?.dueNative ?? plan.amountDueUsd.toFixed(2);
  const rounded = preview && preview.dueNative !== null && preview.exactNative !== null && preview.dueNative !== preview.exactNative;
  const quick = lira ? (preview?.dueNative ? liraQuickAmounts(preview.dueNative) : []) : settings.denominations.map(String);
  const errorText =
    draft.tenderError === "tooLarge"
      ? t("payment.tender.tooLarge")
      : draft.tenderError === "invalid"
        ? lira
          ? t("payment.tender.liraInvalid")
          : t("payment.tender.invalid")
        : draft.tenderError === "short"
          ? t("payment.tender.minimum", { amount: amountText(exact, inputs.payCurrency) })
          : null;
  return (
    <section className="payment-tender">
      {settings.liraOffered && plan.rate > 0 ? (
        <CurrencyChoice
          label={t("payment.tender.paidIn")}
          value={inputs.payCurrency}
          onChoose={(payCurrency) => onChange({ payCurrency, tendered: "" })}
        />
      ) : null}
      {lira ? (
        <p className="payment-line">
          {t("payment.tender.dueInLira")} <strong>{amountText(exact, "LBP")}</strong>
        </p>
      ) : null}
      {rounded ? (
        <p className="payment-hint">{t("payment.tender.roundedFrom", { amount: amountText(preview.exactNative!, inputs.payCurrency) })}</p>
      ) : null}
      <div className="payment-quick">
        <button type="button" className="payment-note-button" onClick={() => onChange({ tendered: exact })}>
          {lira ? t("payment.tender.exactPlain") : t("payment.tender.exact", { amount: amountText(exact, "USD") })}
        </button>
        {quick.map((note) => (
          <button key={note} type="button" className="payment-note-button" onClick={() => onChange({ tendered: note })}>
            {lira ? amountText(note, "LBP") : `$${note}`}
          </button>
        ))}
      </div>
      <label className="chooser-field">
        <span>{lira ? t("payment.tender.liraTendered") : t("payment.tender.tendered")}</span>
        <input
          className="chooser-search"
          inputMode="decimal"
          data-autofocus=""
          placeholder={lira ? exact : undefined}
          value={inputs.tendered}
          aria-invalid={errorText !== null}
          onChange={(event) => onChange({ tendered: event.target.value })}
        />
      </label>
      {errorText ? <p className="chooser-error">{errorText}</p> : null}
      <ChangeBlock draft={draft} inputs={inputs} liraOffered={settings.liraOffered} onChange={onChange} />
    </section>
  );
}

export function CardTender({
  plan,
  inputs,
  draft,
  liraOffered,
  onChange,
}: {
  plan: PaymentPlan;
  inputs: PaymentInputs;
  draft: PaymentDraft;
  liraOffered: boolean;
  onChange: Change;
}) {
  const { t } = useTranslation("pos");
  const preview = draft.cardPreview;
  const amount = preview?.dueNative ?? plan.amountDueUsd.toFixed(2);
  const rounded = preview && preview.dueNative !== preview.exactNative && preview.exactNative !== null;
  return (
    <section className="payment-tender">
      {liraOffered && plan.rate > 0 ? (
        <CurrencyChoice
          label={t("payment.tender.paidIn")}
          value={inputs.payCurrency}
          onChoose={(payCurrency) => onChange({ payCurrency })}
        />
      ) : null}
      <p className="payment-line">
        {t("payment.cardTender.process")} <strong>{amountText(amount, inputs.payCurrency)}</strong>
      </p>
      {rounded ? (
        <p className="payment-hint">{t("payment.tender.roundedFrom", { amount: amountText(preview.exactNative!, inputs.payCurrency) })}</p>
      ) : null}
    </section>
  );
}

/** Asks whose account an account sale goes on. */
function AccountCustomerPrompt({ onChooseCustomer }: { onChooseCustomer: () => void }) {
  const { t } = useTranslation("pos");
  return (
    <div className="payment-account-prompt">
      <p className="payment-line">{t("payment.account.who")}</p>
      <button type="button" className="chooser-primary" onClick={onChooseCustomer}>
        {t("payment.account.choose")}
      </button>
    </div>
  );
}

export function AccountTender({
  plan,
  delivery,
  app = null,
  customerName,
  denominations,
  inputs,
  language,
  onChange,
  onChooseCustomer,
}: {
  plan: PaymentPlan;
  language: Language;
  delivery: boolean;
  /** The delivery app of an app order, whose rider collects the money. */
  app?: OrderApp | null;
  customerName: string | null;
  denominations: number[];
  inputs: PaymentInputs;
  onChange: Change;
  onChooseCustomer: () => void;
}) {
  const { t } = useTranslation("pos");
  const [asked, setAsked] = useState(false);
  if (delivery) {
    return (
      <section className="payment-tender">
        <p className="payment-line">
          {t("payment.account.collect")}{" "}
          <strong>{plan.liraMode ? amountText(plan.liraShownDue, "LBP") : amountText(plan.amountDueUsd, "USD")}</strong>
        </p>
        {plan.liraMode ? (
          <p className="payment-hint">{t("payment.account.orDollars", { amount: amountText(plan.amountDueUsd, "USD") })}</p>
        ) : null}
      </section>
    );
  }
  if (app) {
    const name = isolated(app.name);
    return (
      <section className="payment-tender">
        <p className="payment-line">
          {t("payment.method.onApp", { app: name })} <strong>{amountText(plan.amountDueUsd, "USD")}</strong>
        </p>
        {app.orderNumber ? (
          <p className="payment-line">{t("payment.account.appOrder", { app: name, number: isolated(app.orderNumber) })}</p>
        ) : null}
        <p className="payment-hint">{t("payment.account.rider", { app: name })}</p>
      </section>
    );
  }
  if (!customerName) {
    return (
      <section className="payment-tender">
        <AccountCustomerPrompt onChooseCustomer={onChooseCustomer} />
      </section>
    );
  }
  const paid = Number(readTypedAmount(inputs.paidNow, language) ?? "");
  const remainder = Number.isFinite(paid) ? Math.max(0, Math.round((plan.amountDueUsd - paid) * 100) / 100) : plan.amountDueUsd;
  const below = denominations.filter((n) => n < plan.amountDueUsd).slice(-3);
  return (
    <section className="payment-tender">
      <p className="payment-line">
        <strong>{customerName}</strong>{" "}
        <button type="button" className="payment-link" onClick={onChooseCustomer}>
          {t("payment.account.change")}
        </button>
      </p>
      {!asked ? (
        <>
          <p className="payment-line">{t("payment.account.paidAnything")}</p>
          <button type="button" className="chooser-secondary" onClick={() => setAsked(true)}>
            {t("payment.account.partPaid")}
          </button>
        </>
      ) : (
        <>
          <div className="payment-quick">
            {below.map((note) => (
              <button key={note} type="button" className="payment-note-button" onClick={() => onChange({ paidNow: String(note) })}>
                {`$${note}`}
              </button>
            ))}
          </div>
          <label className="chooser-field">
            <span>{plan.liraMode ? t("payment.account.paidNowUsd") : t("payment.account.paidNow")}</span>
            <input
              className="chooser-search"
              inputMode="decimal"
              value={inputs.paidNow}
              onChange={(event) => onChange({ paidNow: event.target.value })}
            />
          </label>
          <button type="button" className="payment-link" onClick={() => onChange({ paidNow: "" })}>
            {t("payment.account.allOnAccount")}
          </button>
        </>
      )}
      <p className="payment-line" data-testid="payment-on-account">
        {t("payment.account.added")} <strong>{amountText(remainder, "USD")}</strong>
      </p>
    </section>
  );
}

interface SplitFacts {
  plan: PaymentPlan;
  settings: PaymentSettings;
  methods: OfferedMethod[];
  inputs: PaymentInputs;
  language: Language;
  customerId: string | null;
  delivery: boolean;
  onChange: Change;
}

/**
 * The next leg of a split as the cashier types it: its method, currency,
 * amount and (for dollars in cash) what was handed over, whether it reads,
 * what keeps it from being added, and adding it.
 */
function useSplitLeg({ plan, settings, methods, inputs, language, customerId, delivery, onChange }: SplitFacts, remaining: string) {
  const [method, setMethod] = useState<PaymentMethod>(methods.some((m) => m.method === "cash") ? "cash" : (methods[0]?.method ?? "card"));
  const [currency, setCurrency] = useState<Currency>(plan.liraMode ? "LBP" : "USD");
  const [amount, setAmount] = useState("");
  const [tendered, setTendered] = useState("");
  const legCurrency: Currency = method === "cod" ? (plan.liraMode ? "LBP" : "USD") : currency;
  const remainingDue = nextLegDue(plan, inputs.legs, method, legCurrency, settings.rounding);
  const typed = readTypedAmount(amount, language) ?? "";
  const amountValid = /^\d+(?:\.\d{1,2})?$/.test(typed) && (legCurrency === "USD" || /^\d+$/.test(typed));
  const tenderedTyped = readTypedAmount(tendered, language);
  const tenderedValid = tenderedTyped === "" || (tenderedTyped !== null && /^\d+(?:\.\d{1,2})?$/.test(tenderedTyped));
  const cashInDollars = method === "cash" && legCurrency === "USD";
  const valid = amountValid && (!cashInDollars || tenderedValid);
  const typedTender = cashInDollars ? (tenderedTyped ?? "") : "";
  const problem = valid ? splitLegProblem({ currency: legCurrency, method, amount: typed, tendered: typedTender }, remainingDue) : null;
  const unreadable = (amount.trim() !== "" && !amountValid) || (cashInDollars && !tenderedValid);
  const allowed =
    valid &&
    canAddSplit({
      amount: typed,
      currency: legCurrency,
      method,
      liraMode: plan.liraMode,
      remaining,
      remainingDue,
      onAccountWithoutCustomer: method === "cod" && !customerId && !delivery,
      problem,
    });
  const add = () => {
    if (!allowed) return;
    onChange({
      legs: [...inputs.legs, newSplitLeg(plan, { method, currency: legCurrency, amount: typed, tendered: typedTender }, remainingDue)],
    });
    setAmount("");
    setTendered("");
  };
  const typing = { method, setMethod, currency, setCurrency, amount, setAmount, tendered, setTendered };
  return { ...typing, legCurrency, remainingDue, typed, cashInDollars, problem, unreadable, allowed, add };
}

type NextLeg = ReturnType<typeof useSplitLeg>;

export function SplitPanel(
  props: SplitFacts & {
    draft: PaymentDraft;
    onChooseCustomer: () => void;
  },
) {
  const { plan, inputs, draft } = props;
  const remaining = splitRemaining(plan, inputs.legs);
  const leg = useSplitLeg(props, remaining);
  // Two columns: what the legs come to beside the next leg, so "Add Split" and the due stay in view.
  return (
    <section className={draft.splitComplete ? "payment-tender payment-split is-settled" : "payment-tender payment-split"}>
      <SplitState {...props} remaining={remaining} />
      {!draft.splitComplete ? <SplitLegForm {...props} leg={leg} /> : null}
    </section>
  );
}

/** What the legs so far come to, each leg with its change and a way to remove it, and what the last leg must be. */
function SplitState({
  plan,
  methods,
  inputs,
  draft,
  delivery,
  onChange,
  remaining,
}: SplitFacts & { draft: PaymentDraft; remaining: string }) {
  const { t } = useTranslation("pos");
  const paid = plan.liraMode
    ? amountText(Math.max(0, plan.dueLbp - Number(remaining)), "LBP")
    : amountText(
        inputs.legs.reduce((sum, leg) => sum + Number(leg.amountUsd), 0),
        "USD",
      );
  return (
    <div className="payment-split-state">
      <dl className="payment-split-summary">
        <div>
          <dt>{t("payment.split.paid")}</dt>
          <dd>{paid}</dd>
        </div>
        <div>
          <dt>{t("payment.split.remaining")}</dt>
          <dd data-testid="payment-remaining">
            {draft.splitComplete ? amountText(0, plan.liraMode ? "LBP" : "USD") : amountText(remaining, plan.liraMode ? "LBP" : "USD")}
          </dd>
        </div>
        {draft.settlement && Number(draft.settlement.roundingUsd) !== 0 ? (
          <div>
            <dt>{t("payment.split.rounding")}</dt>
            <dd>{amountText(draft.settlement.roundingUsd, "USD", "auto")}</dd>
          </div>
        ) : null}
      </dl>
      {inputs.legs.length > 0 ? (
        <>
          <h3 className="payment-subtitle">{t("payment.split.legs")}</h3>
          <ul className="payment-legs">
            {inputs.legs.map((leg, i) => (
              <li key={i}>
                <span className="payment-badge">
                  {methodLabel(t, methods.find((m) => m.method === leg.method) ?? { method: leg.method, label: null }, delivery)}
                </span>
                <span>{amountText(leg.amountNative, leg.currency)}</span>
                {draft.legChanges[i] ? (
                  <span className="payment-leg-change" data-testid="payment-leg-change">
                    {t("payment.tender.changeDue")} <strong>{amountText(draft.legChanges[i].amount, draft.legChanges[i].currency)}</strong>
                  </span>
                ) : null}
                <button type="button" className="payment-link" onClick={() => onChange({ legs: inputs.legs.filter((_, at) => at !== i) })}>
                  {t("payment.split.remove")}
                </button>
              </li>
            ))}
          </ul>
        </>
      ) : null}
      {draft.lastDue ? (
        <p className="chooser-warning">
          {t("payment.split.lastMustBe", { amount: amountText(draft.lastDue.amount, draft.lastDue.currency) })}
        </p>
      ) : null}
    </div>
  );
}

/** The next leg: its method, currency and amount, why it cannot be added yet, and the buttons that fill and add it. */
function SplitLegForm({
  plan,
  settings,
  methods,
  customerId,
  delivery,
  onChooseCustomer,
  leg,
}: SplitFacts & { onChooseCustomer: () => void; leg: NextLeg }) {
  const { t } = useTranslation("pos");
  const { method, legCurrency, problem, remainingDue } = leg;
  const amountLabel =
    legCurrency === "USD" ? t("payment.split.amountUsd") : method === "card" ? t("payment.split.liraOnCard") : t("payment.split.amountLbp");
  return (
    <div className="payment-leg-form">
      <MethodButtons methods={methods} chosen={method} delivery={delivery} onChoose={leg.setMethod} />
      {method === "cod" && !customerId && !delivery ? <AccountCustomerPrompt onChooseCustomer={onChooseCustomer} /> : null}
      {settings.liraOffered && plan.rate > 0 && method !== "cod" ? (
        <CurrencyChoice label={t("payment.tender.paidIn")} value={leg.currency} onChoose={leg.setCurrency} />
      ) : null}
      <label className="chooser-field">
        <span>{amountLabel}</span>
        <input className="chooser-search" inputMode="decimal" value={leg.amount} onChange={(event) => leg.setAmount(event.target.value)} />
      </label>
      {leg.cashInDollars ? (
        <label className="chooser-field">
          <span>{t("payment.split.tendered")}</span>
          <input
            className="chooser-search"
            inputMode="decimal"
            placeholder={leg.typed || undefined}
            value={leg.tendered}
            onChange={(event) => leg.setTendered(event.target.value)}
          />
        </label>
      ) : null}
      {leg.unreadable ? (
        <p className="chooser-error">{legCurrency === "LBP" ? t("payment.tender.liraInvalid") : t("payment.tender.invalid")}</p>
      ) : null}
      {problem ? (
        <p className="chooser-error">
          {problem.key === "payment.split.onlyRemains"
            ? t(problem.key, { amount: amountText(problem.amount, legCurrency) })
            : t(problem.key)}
        </p>
      ) : null}
      <div className="payment-quick">
        <button
          type="button"
          className="chooser-secondary"
          disabled={remainingDue === null}
          onClick={() => leg.setAmount(remainingDue ?? "")}
        >
          {t("payment.split.fillRemaining")}
        </button>
        <button type="button" className="chooser-primary" disabled={!leg.allowed} onClick={leg.add}>
          {t("payment.split.add")}
        </button>
      </div>
    </div>
  );
}
