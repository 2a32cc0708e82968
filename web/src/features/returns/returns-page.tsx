// The till's returns screen: a completed sale is found, the lines coming back
// chosen, a refund or an exchange recorded, and what to hand back shown, in
// four numbered steps. "/returns?sale=<transaction number>" opens on that
// sale, as the transactions screen links to it. The sale is always asked of the
// server afresh: what it still has to return changes with every return.
import { useQueryClient } from "@tanstack/react-query";
import { useSearch } from "@tanstack/react-router";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { ReturnLookup, ReturnRecorded } from "../../../../contract/server";
import { hasPermission } from "../../domain/account/permissions";
import { toServerCallError } from "../../domain/lib/call-error";
import type { ReturnKind } from "../../domain/till-core/return-refund";
import { localeFormat } from "../../platform/format/locale-format";
import { usePage } from "../../platform/session/page-objects";
import { pendingExchangeKey } from "../../platform/session/pending-exchange";
import { useTillSession } from "../../platform/session/till-session";
import { CompleteStep, type Completed } from "./complete-step";
import { ConfirmStep } from "./confirm-step";
import { FindStep, type LookupState } from "./find-step";
import { useReturnReceipt } from "./return-receipt";
import { SelectStep, type Chosen } from "./select-step";
import "./returns.css";

const STEPS = ["find", "select", "confirm", "complete"] as const;
type Step = (typeof STEPS)[number];

export function ReturnsPage() {
  const { t } = useTranslation("pos");
  const { session } = usePage();
  const allowed = session((state) => hasPermission(state.user, "pos.return.create"));
  if (!allowed)
    return (
      <div className="returns-screen">
        <section className="returns-card is-notice" role="status">
          <h2>{t("returns.noPermission.title")}</h2>
          <p>{t("returns.noPermission.body")}</p>
        </section>
      </div>
    );
  return <ReturnFlow />;
}

/** The sale named in the address, when the screen was opened for one. */
function useSaleAsked(): string {
  const search = useSearch({ strict: false }) as { sale?: unknown };
  return typeof search.sale === "string" || typeof search.sale === "number" ? String(search.sale).trim() : "";
}

function ReturnFlow() {
  const { server } = usePage();
  const queryClient = useQueryClient();
  const registerId = useTillSession((state) => state.registerId);
  const asked = useSaleAsked();
  const printReceipt = useReturnReceipt();
  const [step, setStep] = useState<Step>("find");
  const [typed, setTyped] = useState(asked);
  const [lookup, setLookup] = useState<LookupState>({ kind: "idle" });
  const [sale, setSale] = useState<ReturnLookup | null>(null);
  const [chosen, setChosen] = useState<Chosen>({});
  const [done, setDone] = useState<Completed | null>(null);
  // Only the last search answers: an earlier one still on its way is dropped.
  const searchCount = useRef(0);

  const search = (text: string) => {
    const number = text.trim();
    if (number === "") return;
    const mine = ++searchCount.current;
    setLookup({ kind: "searching" });
    server.pos.returns.lookupOrder.query({ transactionNumber: number }).then(
      (answer) => {
        if (mine === searchCount.current) setLookup({ kind: "answered", typed: number, answer });
      },
      (error: unknown) => {
        if (mine === searchCount.current) setLookup({ kind: "failed", message: toServerCallError(error).message });
      },
    );
  };

  useEffect(() => {
    if (asked === "") return;
    setStep("find");
    setTyped(asked);
    search(asked);
    // Only the sale the screen was opened for is looked up by itself.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [asked]);

  const startOver = () => {
    searchCount.current += 1;
    setStep("find");
    setTyped("");
    setLookup({ kind: "idle" });
    setSale(null);
    setChosen({});
    setDone(null);
  };

  const recorded = (answer: ReturnRecorded, kind: ReturnKind) => {
    setDone({ recorded: answer, kind, legs: answer.refundLegs });
    setStep("complete");
    if (kind === "exchange" && registerId) void queryClient.invalidateQueries({ queryKey: pendingExchangeKey(registerId) });
    const cashOut = answer.refundLegs.some((leg) => leg.method === "cash" && Number(leg.amountNative) > 0);
    printReceipt(answer.id, cashOut);
  };

  return (
    <div className="returns-screen">
      <StepStrip step={step} />
      {step === "find" ? (
        <FindStep
          typed={typed}
          onTyped={setTyped}
          lookup={lookup}
          onSearch={() => search(typed)}
          onStart={(found) => {
            setSale(found);
            setChosen({});
            setStep("select");
          }}
        />
      ) : null}
      {step === "select" && sale ? (
        <SelectStep
          sale={sale}
          chosen={chosen}
          onChosen={setChosen}
          onBack={() => {
            setChosen({});
            setStep("find");
          }}
          onContinue={() => setStep("confirm")}
        />
      ) : null}
      {step === "confirm" && sale ? (
        <ConfirmStep sale={sale} chosen={chosen} registerId={registerId} onBack={() => setStep("select")} onRecorded={recorded} />
      ) : null}
      {step === "complete" && done ? (
        <CompleteStep
          done={done}
          registerId={registerId}
          onRefunded={(legs) => setDone({ ...done, kind: "refund", legs })}
          onNewReturn={startOver}
        />
      ) : null}
    </div>
  );
}

function StepStrip({ step }: { step: Step }) {
  const { t } = useTranslation("pos");
  const at = STEPS.indexOf(step);
  return (
    <ol className="returns-steps" aria-label={t("returns.steps.label")}>
      {STEPS.map((name, index) => (
        <li
          key={name}
          className={index < at ? "is-passed" : index === at ? "is-current" : undefined}
          aria-current={index === at ? "step" : undefined}
        >
          <span className="returns-step-mark" aria-hidden="true">
            {index < at ? "✓" : localeFormat().formatNumber(index + 1)}
          </span>
          {t(`returns.steps.${name}`)}
        </li>
      ))}
    </ol>
  );
}
