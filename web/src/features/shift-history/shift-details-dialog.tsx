// One shift's details, read while the dialog is open: its status and times,
// how its cash reconciled (the difference green within a dollar, red past
// it either way), the drawer events of the shift, newest first, and its
// shift report, which a manager can reprint from here.
import { useQuery } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import type { ShiftDetails } from "../../../../contract/server";
import { drawerEventLook, drawerEventMoney, newestFirst } from "../../domain/till-core/drawer-log";
import { COUNT_CHECK_TONE, countCheck, SHIFT_STATUS_TONE } from "../../domain/till-core/shift-history";
import { toServerCallError } from "../../domain/lib/call-error";
import { ChooserDialog } from "../../platform/dialogs/chooser-dialog";
import { localeFormat } from "../../platform/format/locale-format";
import { OutsideText } from "../../platform/lib/outside-text";
import { ShiftReport } from "../../platform/reports/shift-report";
import { procedureKey } from "../../platform/server/query-client";
import { usePage } from "../../platform/session/page-objects";
import { ToneBadge } from "./tone-badge";

function Reconciliation({ shift }: { shift: ShiftDetails }) {
  const { t } = useTranslation("pos");
  const format = localeFormat();
  const check = countCheck(shift.discrepancy);
  const present = (amount: string | null) => amount !== null && amount !== "";
  return (
    <section>
      <h3>{t("shiftHistory.details.reconciliation")}</h3>
      <dl>
        <dt>{t("shiftHistory.details.openingCash")}</dt>
        <dd>
          <bdi>{format.formatUsdFromString(shift.openingCash)}</bdi>
        </dd>
        {present(shift.expectedCash) ? (
          <>
            <dt>{t("shiftHistory.details.expectedCash")}</dt>
            <dd>
              <bdi>{format.formatUsdFromString(shift.expectedCash)}</bdi>
            </dd>
          </>
        ) : null}
        {present(shift.closingCash) ? (
          <>
            <dt>{t("shiftHistory.details.countedCash")}</dt>
            <dd>
              <bdi>{format.formatUsdFromString(shift.closingCash)}</bdi>
            </dd>
          </>
        ) : null}
        {check !== "none" ? (
          <>
            <dt>{t("shiftHistory.details.discrepancy")}</dt>
            <dd>
              <bdi className={check === "ok" ? "is-good" : "is-bad"}>{format.formatUsdFromString(shift.discrepancy, true)}</bdi>
              <ToneBadge tone={COUNT_CHECK_TONE.details[check]}>{t(`shiftHistory.check.${check}`)}</ToneBadge>
            </dd>
          </>
        ) : null}
      </dl>
    </section>
  );
}

function DrawerEvents({ shiftId }: { shiftId: string }) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const format = localeFormat();
  const events = useQuery({
    queryKey: procedureKey("pos.shifts.drawerEvents", { shiftId }),
    queryFn: () => server.pos.shifts.drawerEvents.query({ shiftId }),
  });
  const body = () => {
    if (events.isPending) return <p>{t("shiftHistory.details.loading")}</p>;
    if (events.isError)
      return <p role="alert">{t("shiftHistory.details.eventsFailed", { message: toServerCallError(events.error).message })}</p>;
    if (events.data.length === 0) return <p>{t("shiftHistory.details.noDrawerEvents")}</p>;
    return (
      <table className="shift-events">
        <tbody>
          {newestFirst(events.data).map((event) => {
            const look = drawerEventLook(event.type);
            const money = drawerEventMoney(event);
            return (
              <tr key={event.id}>
                <td>
                  <ToneBadge tone={look.tone}>{look.known ? t(`shiftHistory.eventType.${look.kind}`) : look.raw}</ToneBadge>
                </td>
                <td>{event.notes ? <OutsideText text={event.notes} /> : null}</td>
                <td className="shift-money">
                  <bdi>
                    {money.currency === "LBP"
                      ? format.formatCurrencyFromString(money.amount, "LBP", 0)
                      : format.formatUsdFromString(money.amount)}
                  </bdi>
                </td>
                <td>{format.formatTime(event.createdAt)}</td>
              </tr>
            );
          })}
        </tbody>
      </table>
    );
  };
  return (
    <section>
      <h3>{t("shiftHistory.details.drawerEvents")}</h3>
      {body()}
    </section>
  );
}

export function ShiftDetailsDialog({ shiftId, onClose }: { shiftId: string; onClose: () => void }) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const format = localeFormat();
  const shift = useQuery({
    queryKey: procedureKey("pos.shifts.get", { shiftId }),
    queryFn: () => server.pos.shifts.get.query({ shiftId }),
  });
  const content = () => {
    if (shift.isPending) return <p>{t("shiftHistory.details.loading")}</p>;
    if (shift.isError) return <p role="alert">{toServerCallError(shift.error).message}</p>;
    if (!shift.data) return <p>{t("shiftHistory.details.notFound")}</p>;
    const found = shift.data;
    return (
      <>
        <section>
          <h3>{t("shiftHistory.details.information")}</h3>
          <dl>
            <dt>{t("shiftHistory.details.status")}</dt>
            <dd>
              <ToneBadge tone={SHIFT_STATUS_TONE.details[found.status]}>{t(`shiftHistory.status.${found.status}`)}</ToneBadge>
            </dd>
            <dt>{t("shiftHistory.details.openedAt")}</dt>
            <dd>{format.formatDateTime(found.openedAt)}</dd>
            {found.closedAt ? (
              <>
                <dt>{t("shiftHistory.details.closedAt")}</dt>
                <dd>{format.formatDateTime(found.closedAt)}</dd>
              </>
            ) : null}
          </dl>
        </section>
        <Reconciliation shift={found} />
        <DrawerEvents shiftId={shiftId} />
        <section>
          <ShiftReport shiftId={shiftId} />
        </section>
      </>
    );
  };
  return (
    <ChooserDialog
      title={t("shiftHistory.details.title")}
      onClose={onClose}
      wide
      footer={
        <div className="shift-details-actions">
          <button type="button" onClick={onClose}>
            {t("shiftHistory.details.close")}
          </button>
        </div>
      }
    >
      <div className="shift-details">{content()}</div>
    </ChooserDialog>
  );
}
