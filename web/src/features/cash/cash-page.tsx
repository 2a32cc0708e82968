// The till's cash screen: the cards that record a drop, a pay in, a payout
// or a no-sale opening, the way into closing the shift, and the shift's
// drawer log. Nothing shows until the till has both a register and a shift.
import { useQuery } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { liraFeaturesOffered } from "../../../../contract/rules/currency";
import type { PermissionHolder } from "../../domain/account/permissions";
import { NO_SALE_REST_MS, cashActions, noSaleRequest, type DrawerOwner } from "../../domain/till-core/drawer-movement";
import { getTenderSettingsCached } from "../../domain/offline/settings-caches";
import { permissionName } from "../../platform/access/refusal";
import { useBusinessFormat } from "../../platform/format/currency-config";
import { procedureKey } from "../../platform/server/query-client";
import { usePage } from "../../platform/session/page-objects";
import { requestShiftClose, useTillSession } from "../../platform/session/till-session";
import { useTerminalIdentity } from "../../platform/terminal/identity";
import { DrawerLog } from "./drawer-log";
import { MovementDialog, type MovementType } from "./movement-dialog";
import { useRecordMovement } from "./record-movement";
import "./cash.css";

const nameOf = (key: string) => permissionName(key) ?? key;

/** Lira is offered beside dollars once the business's cash rounding is known: from the server, else as the till last kept it. */
function useLiraOffered(): boolean {
  const { server } = usePage();
  const currency = useBusinessFormat((state) => state.currency);
  const businessId = useTerminalIdentity().terminal?.businessId ?? null;
  const rounding = useQuery({
    queryKey: procedureKey("business.cashRounding.get"),
    queryFn: () => server.business.cashRounding.get.query(),
    staleTime: 300_000,
    retry: false,
  });
  const kept = useQuery({
    queryKey: ["cash", "cached-tender-settings", businessId],
    queryFn: () => getTenderSettingsCached(businessId!),
    enabled: businessId !== null && rounding.isError,
    staleTime: Infinity,
  });
  const known = (rounding.data ?? kept.data?.settings.cashRounding ?? null) !== null;
  return liraFeaturesOffered(currency, known);
}

export function CashPage() {
  const { session } = usePage();
  const user = session((state) => state.user);
  const registerId = useTillSession((state) => state.registerId);
  const shiftId = useTillSession((state) => state.shiftId);
  if (!registerId || !shiftId || !user) return null;
  return <CashScreen owner={{ registerId, shiftId, userId: user.id }} person={user} />;
}

function CashScreen({ owner, person }: { owner: DrawerOwner; person: PermissionHolder }) {
  const { t } = useTranslation("pos");
  const offersLira = useLiraOffered();
  const may = cashActions(person);
  const [open, setOpen] = useState<MovementType | null>(null);
  const notes = {
    drop: t("cash.cards.drop.notAllowed", { name: nameOf("pos.cash.drop") }),
    pay_in: t("cash.cards.payIn.notAllowed", { name: nameOf("pos.cash.drop") }),
    payout: t("cash.cards.payout.notAllowed"),
  };
  const card = (type: MovementType, key: "drop" | "payIn" | "payout", allowed: boolean) => (
    <CashCard
      key={type}
      id={key}
      title={t(`cash.cards.${key}.title`)}
      description={t(`cash.cards.${key}.description`)}
      note={allowed ? null : notes[type]}
    >
      <button type="button" className="cash-button" disabled={!allowed} onClick={() => setOpen(type)}>
        {t(`cash.cards.${key}.button`)}
      </button>
    </CashCard>
  );
  return (
    <div className="cash-screen">
      <div className="cash-cards">
        {card("drop", "drop", may.drop)}
        {card("pay_in", "payIn", may.payIn)}
        {card("payout", "payout", may.payout)}
        <NoSaleCard owner={owner} allowed={may.noSale} note={notes.drop} />
        {may.endShift ? (
          <CashCard id="endShift" title={t("cash.cards.endShift.title")} description={t("cash.cards.endShift.description")} note={null}>
            <button type="button" className="cash-button is-quiet" onClick={requestShiftClose}>
              {t("cash.cards.endShift.button")}
            </button>
          </CashCard>
        ) : null}
      </div>
      <DrawerLog shiftId={owner.shiftId} person={person} />
      {open ? (
        <MovementDialog
          type={open}
          owner={owner}
          person={person}
          offersLira={offersLira}
          notAllowed={notes[open]}
          onClose={() => setOpen(null)}
        />
      ) : null}
    </div>
  );
}

interface CashCardProps {
  id: string;
  title: string;
  description: string;
  /** Why the person cannot use the card, or null. */
  note: string | null;
  children: React.ReactNode;
}

function CashCard({ id, title, description, note, children }: CashCardProps) {
  return (
    <section className="cash-card" data-card={id} aria-labelledby={`cash-card-${id}`}>
      <h2 id={`cash-card-${id}`}>{title}</h2>
      <p className="cash-muted">{description}</p>
      <div className="cash-card-action">{children}</div>
      {note ? <p className="cash-note">{note}</p> : null}
    </section>
  );
}

type NoSaleState = { at: "ready" } | { at: "opened" } | { at: "failed"; message: string };

/** After a no-sale the button rests, reading "Drawer Opened", so one press is one opening. */
function NoSaleCard({ owner, allowed, note }: { owner: DrawerOwner; allowed: boolean; note: string }) {
  const { t } = useTranslation("pos");
  const { record, busy } = useRecordMovement();
  const [state, setState] = useState<NoSaleState>({ at: "ready" });
  useEffect(() => {
    if (state.at !== "opened") return;
    const timer = window.setTimeout(() => setState({ at: "ready" }), NO_SALE_REST_MS);
    return () => window.clearTimeout(timer);
  }, [state]);
  const press = async () => {
    const outcome = await record(noSaleRequest(owner, t("cash.cards.noSale.notes")));
    if (outcome.kind === "recorded") setState({ at: "opened" });
    else if (outcome.kind === "refused") setState({ at: "failed", message: outcome.failure.message });
  };
  const opened = state.at === "opened";
  return (
    <CashCard
      id="noSale"
      title={t("cash.cards.noSale.title")}
      description={t("cash.cards.noSale.description")}
      note={allowed ? null : note}
    >
      <button type="button" className="cash-button" disabled={!allowed || opened || busy} onClick={() => void press()}>
        {opened ? t("cash.cards.noSale.opened") : t("cash.cards.noSale.button")}
      </button>
      {opened ? (
        <p className="cash-success" role="status">
          {t("cash.cards.noSale.recorded")}
        </p>
      ) : null}
      {state.at === "failed" ? (
        <p className="cash-error" role="alert">
          {state.message}
        </p>
      ) : null}
    </CashCard>
  );
}
