// The pairing screen at "/pair": the operator types the code an admin issued
// and the device becomes a terminal of that business.
import { useEffect, useId, useRef, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { useQuery } from "@tanstack/react-query";
import { Link, useNavigate } from "@tanstack/react-router";
import { ProductMark } from "../../../platform/brand/product-mark";
import { isolated } from "../../../platform/lib/outside-text";
import type { ServerClient } from "../../../platform/server/client";
import { SERVER_BASE_URL } from "../../../platform/server/address";
import { isDesktop } from "../../../platform/shell/platform";
import { offlineStore } from "../../../domain/offline/store";
import { saveTerminalIdentity } from "../../../platform/terminal/identity";
import { usePage } from "../../../platform/session/page-objects";
import { recentTerminalEvents } from "../../../platform/terminal/events";
import { giveBackPairing } from "../../../platform/terminal/unpair";
import { pairWithCode, resumePairing, type Message, type PairingDeps, type PairingOutcome } from "./pairing-flow";
import { pendingRedemptionStore } from "./pending-redemption";
import { timeAgo } from "./relative-time";
import "../sign-in.css";

// Agreed with the server: it names the desktop shell, not the product.
export const DESKTOP_PLATFORM = "desktop";

export interface TerminalEventRecord {
  at: number;
  kind: string;
  reason: string | null;
}

export function defaultPairingDeps(server: ServerClient): PairingDeps {
  return {
    redeem: (code) => server.pos.terminals.redeemPairingCode.mutate({ code, platform: isDesktop() ? DESKTOP_PLATFORM : "web" }),
    countForeignUnsent: async (businessId) => (await offlineStore()).countForeignUnsent(businessId),
    countUnsentOnOtherRegisters: async (businessId, registerId) =>
      (await offlineStore()).countUnsentOnOtherRegisters(businessId, registerId),
    setAsideForeignUnsent: async (businessId) => (await offlineStore()).setAsideForeignUnsent(businessId),
    restoreSetAside: async (businessId) => (await offlineStore()).restoreSetAside(businessId),
    save: saveTerminalIdentity,
    giveBack: giveBackPairing,
    pending: pendingRedemptionStore(),
    serverBaseUrl: SERVER_BASE_URL,
  };
}

/** The last event of this device, when it was an unpairing; nothing while it is read or when it cannot be. */
function useLastUnpair(): TerminalEventRecord | null {
  const events = useQuery({
    queryKey: ["terminal", "last-event"],
    queryFn: () => recentTerminalEvents(1),
    retry: false,
    // read again each time the screen opens, never an earlier visit's answer
    gcTime: 0,
  });
  const last = events.data?.[0];
  return last?.kind === "unpaired" ? last : null;
}

export function PairPage() {
  const navigate = useNavigate();
  const { server, terminal: paired } = usePage();
  const { terminal, hydrated } = paired.use();
  const lastUnpair = useLastUnpair();
  useEffect(() => {
    if (terminal) void navigate({ to: "/login", replace: true });
  }, [terminal, navigate]);
  const [deps] = useState(() => defaultPairingDeps(server));
  return (
    <PairScreen
      deps={deps}
      identityKnown={hydrated}
      storedTerminalId={terminal?.terminalId ?? null}
      lastUnpair={lastUnpair}
      inShell={isDesktop()}
      onPaired={() => void navigate({ to: "/login" })}
    />
  );
}

export interface PairScreenProps {
  deps: PairingDeps;
  /** The stored identity has been read; until then a pending pairing waits. */
  identityKnown?: boolean;
  storedTerminalId?: string | null;
  lastUnpair: TerminalEventRecord | null;
  inShell: boolean;
  onPaired(): void;
}

type Prompt = Extract<PairingOutcome, { kind: "askStranded" | "askOtherRegister" }>;

export function PairScreen({ deps, identityKnown = true, storedTerminalId = null, lastUnpair, inShell, onPaired }: PairScreenProps) {
  const { t } = useTranslation("auth");
  const [typed, setTyped] = useState("");
  const [error, setError] = useState<Message | null>(null);
  const [stranded, setStranded] = useState<Extract<Prompt, { kind: "askStranded" }> | null>(null);
  const [otherRegister, setOtherRegister] = useState<Extract<Prompt, { kind: "askOtherRegister" }> | null>(null);
  const [busy, setBusy] = useState(false);
  const errorId = useId();

  const follow = async (step: () => Promise<PairingOutcome>) => {
    setBusy(true);
    setError(null);
    setStranded(null);
    setOtherRegister(null);
    let outcome: PairingOutcome;
    try {
      outcome = await step();
    } catch {
      outcome = { kind: "refused", message: { key: "pairing.errors.failed" } };
    }
    setBusy(false);
    if (outcome.kind === "paired") onPaired();
    else if (outcome.kind === "refused") setError(outcome.message);
    else if (outcome.kind === "askStranded") setStranded(outcome);
    else setOtherRegister(outcome);
  };

  usePendingPairing(deps, identityKnown, storedTerminalId, follow);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!busy) void follow(() => pairWithCode(typed, deps));
  };

  return (
    <main className="sign-in-screen">
      <form className="sign-in-card" onSubmit={submit} noValidate>
        <ProductMark stacked />
        <h1 className="sign-in-title">{t("pairing.title")}</h1>
        <p className="sign-in-lead">{t("pairing.lead")}</p>
        {lastUnpair ? <LastUnpair event={lastUnpair} /> : null}
        <label className="visually-hidden" htmlFor={`${errorId}-code`}>
          {t("pairing.codeLabel")}
        </label>
        <input
          id={`${errorId}-code`}
          className="pairing-code"
          type="text"
          value={typed.toUpperCase()}
          onChange={(event) => setTyped(event.target.value)}
          placeholder="XXXX-XXXX"
          autoFocus
          autoComplete="one-time-code"
          autoCorrect="off"
          autoCapitalize="characters"
          spellCheck={false}
          aria-invalid={error ? true : undefined}
          aria-describedby={error ? errorId : undefined}
        />
        {error ? (
          <p id={errorId} className="sign-in-error" role="alert">
            {t(error.key, error.values)}
          </p>
        ) : null}
        {stranded ? (
          <div className="sign-in-prompt" role="group">
            <p>{t("pairing.strandedSales.text", { count: stranded.count, businessName: isolated(stranded.businessName) })}</p>
            <button type="button" className="sign-in-button" disabled={busy} onClick={() => void follow(stranded.keep)}>
              {t("pairing.strandedSales.keep")}
            </button>
            <button type="button" className="sign-in-button is-quiet" disabled={busy} onClick={() => void follow(stranded.stop)}>
              {t("pairing.strandedSales.stop")}
            </button>
          </div>
        ) : null}
        {otherRegister ? (
          <div className="sign-in-prompt" role="group">
            <p>
              {t(otherRegister.count === 1 ? "pairing.otherRegister.textOne" : "pairing.otherRegister.textMany", {
                count: otherRegister.count,
              })}
            </p>
            <button type="button" className="sign-in-button" disabled={busy} onClick={() => void follow(otherRegister.pairAnyway)}>
              {t("pairing.otherRegister.pairAnyway")}
            </button>
          </div>
        ) : null}
        <button type="submit" className="sign-in-button" disabled={busy} aria-busy={busy}>
          {busy ? t("pairing.pairing") : t("pairing.submit")}
        </button>
        <p className="sign-in-hint">{t("pairing.adminHint")}</p>
        {inShell ? null : (
          <Link to="/web-login" className="sign-in-link">
            {t("pairing.backOffice")}
          </Link>
        )}
      </form>
    </main>
  );
}

// A pairing redeemed before a reload is finished (asking again what was
// being asked) or given back; one already saved is only forgotten.
function usePendingPairing(
  deps: PairingDeps,
  identityKnown: boolean,
  storedTerminalId: string | null,
  follow: (step: () => Promise<PairingOutcome>) => Promise<void>,
): void {
  const taken = useRef(false);
  useEffect(() => {
    if (!identityKnown || taken.current) return;
    const pending = deps.pending.read();
    if (!pending) return;
    taken.current = true;
    if (storedTerminalId === pending.terminalId) deps.pending.forget();
    else if (storedTerminalId) void deps.giveBack(pending).finally(() => deps.pending.forget());
    else void follow(() => resumePairing(pending, deps));
  }, [deps, identityKnown, storedTerminalId, follow]);
}

function LastUnpair({ event }: { event: TerminalEventRecord }) {
  const { t, i18n } = useTranslation("auth");
  const ago = timeAgo(event.at, Date.now(), i18n.language);
  return (
    <p className="sign-in-notice">
      {t("pairing.lastUnpair", {
        when: ago.kind === "justNow" ? t("pairing.justNow") : ago.text,
        reason: event.reason ?? t("pairing.reasonNotRecorded"),
      })}
    </p>
  );
}
