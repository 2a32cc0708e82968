// The float check after a shift opens: for dollars, then for lira where the
// business offers it, the server says whether the counted float differs from
// what the books say the drawer holds. A difference is shown with the move
// that would explain it, to record from or to the safe; no answer, or a
// failed read, ends that currency's check without a word.
import { Modal } from "@mantine/core";
import "@mantine/core/styles/Paper.css";
import "@mantine/core/styles/Overlay.css";
import "@mantine/core/styles/CloseButton.css";
import "@mantine/core/styles/ModalBase.css";
import "@mantine/core/styles/Modal.css";
import { useMutation, useQuery } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { FloatCheck } from "../../../../contract/server";
import { isolated } from "../../platform/lib/outside-text";
import { toast } from "../../platform/notify/toast-store";
import { toServerCallError } from "../../domain/lib/call-error";
import { procedureKey } from "../../platform/server/query-client";
import { usePage } from "../../platform/session/page-objects";
import { amountText } from "../../domain/till-core/display";
import { floatCheckCurrencies, floatMove, type FloatCurrency } from "../../domain/till-core/shift";
import { ComponentLibrary } from "../../platform/theme/component-library";
import "./shift.css";

export interface FloatCheckProps {
  shiftId: string;
  offersLira: boolean;
  /** Called once every currency has been checked. */
  onDone: () => void;
}

export function FloatCheckFlow({ shiftId, offersLira, onDone }: FloatCheckProps) {
  const currencies = floatCheckCurrencies(offersLira);
  const [step, setStep] = useState(0);
  const currency = currencies[step];
  const next = () => {
    if (step + 1 >= currencies.length) onDone();
    setStep(step + 1);
  };
  if (!currency) return null;
  return <CurrencyCheck key={currency} shiftId={shiftId} currency={currency} onNext={next} />;
}

function CurrencyCheck({ shiftId, currency, onNext }: { shiftId: string; currency: FloatCurrency; onNext: () => void }) {
  const { server } = usePage();
  const check = useQuery({
    queryKey: procedureKey("pos.shifts.floatCheck", { shiftId, currency }),
    queryFn: () => server.pos.shifts.floatCheck.query({ shiftId, currency }),
    retry: false,
    staleTime: Infinity,
    gcTime: 0,
  });
  const nothingToCheck = check.isError || (check.isSuccess && check.data === null);
  const movedOn = useRef(false);
  useEffect(() => {
    if (!nothingToCheck || movedOn.current) return;
    movedOn.current = true;
    onNext();
  }, [nothingToCheck, onNext]);
  if (!check.isSuccess || check.data === null) return null;
  return <FloatCheckDialog shiftId={shiftId} currency={currency} check={check.data} onNext={onNext} />;
}

interface DialogProps {
  shiftId: string;
  currency: FloatCurrency;
  check: FloatCheck;
  onNext: () => void;
}

export function FloatCheckDialog({ shiftId, currency, check, onNext }: DialogProps) {
  const { t, i18n } = useTranslation("pos");
  const { server } = usePage();
  const arabic = i18n.language === "ar";
  const box = isolated((arabic && check.boxNameAr) || check.boxName);
  const vault = isolated((arabic && check.vaultNameAr) || check.vaultName || "");
  const move = floatMove(check);
  const money = (value: string) => isolated(amountText(value, currency));
  // A second press before the page draws the first one's pending state would
  // record the same float twice in the books.
  const sending = useRef(false);
  const recording = useMutation({
    mutationKey: procedureKey("pos.shifts.recordFloat"),
    meta: { ownsErrors: true },
    mutationFn: () => server.pos.shifts.recordFloat.mutate({ shiftId, currency }),
    onSuccess: (recorded) => {
      const amount = currency === "LBP" ? amountText(recorded.amount, "LBP") : amountText(recorded.amountUsd, "USD");
      toast.success(t("shift.floatCheck.recorded", { amount: isolated(amount), number: isolated(recorded.transferNumber) }));
      onNext();
    },
    onError: (error) => {
      toast.error(t("shift.floatCheck.notRecorded"), toServerCallError(error).message);
      onNext();
    },
  });
  return (
    <ComponentLibrary>
      <Modal opened onClose={onNext} title={t("shift.floatCheck.title")} centered closeOnClickOutside={false}>
        <div className="shift-dialog">
          <p>{t("shift.floatCheck.books", { box, books: money(check.books), float: money(check.float) })}</p>
          <p>{t(`shift.floatCheck.${move.kind}`, { amount: money(move.amount), box, vault })}</p>
          <div className="shift-dialog-actions">
            <button type="button" className="shift-button is-quiet" onClick={onNext} disabled={recording.isPending}>
              {t("shift.floatCheck.notNow")}
            </button>
            {move.kind === "noSafe" ? (
              <button type="button" className="shift-button" onClick={onNext}>
                {t("shift.floatCheck.ok")}
              </button>
            ) : (
              <button
                type="button"
                className="shift-button"
                onClick={() => {
                  if (sending.current) return;
                  sending.current = true;
                  recording.mutate();
                }}
                disabled={recording.isPending}
              >
                {recording.isPending ? t("shift.floatCheck.recording") : t("shift.floatCheck.record")}
              </button>
            )}
          </div>
        </div>
      </Modal>
    </ComponentLibrary>
  );
}
