// How a refused change reads to the person, told apart by the failure's
// code and domain code, never by its words (the two prefixes below are the
// server's marks, not words):
// - "BACKDATED:" or "NEGATIVE_BOX:": the text after the prefix, with a button
//   that repeats the same call with `allowBackdated` / `allowNegativeBox`
//   set (or, where the person may not override, the text alone);
// - a domain code the page names: the page's sentence, or the page's own
//   handling (the form that turns into "ask for their password");
// - a missing permission: the permission toast; a module that is off: its
//   sentence; no connection: the shared "needs a connection" warning;
// - anything else: an error toast titled with the action ("Post Entry")
//   and the server's message.
//
//   reportRefusal("Post Entry", error, { retry: (flag) => post({ ...input, [flag]: true }) });
import { i18n } from "../../i18n";
import { refusalSubject } from "../../../domain/account/permissions";
import { moduleName, permissionDenied } from "../../access/refusal";
import { ACTION_TOAST_MS, addToast, toast } from "../../notify/toast-store";
import { toServerCallError, type ServerCallError } from "../../../domain/lib/call-error";
import { reportMutationError } from "../../server/mutation-errors";

export const OVERRIDES = [
  { prefix: "BACKDATED:", flag: "allowBackdated" },
  { prefix: "NEGATIVE_BOX:", flag: "allowNegativeBox" },
] as const;

export type OverrideFlag = (typeof OVERRIDES)[number]["flag"];

export type Refusal =
  | { kind: "session" }
  | { kind: "noConnection" }
  | { kind: "override"; flag: OverrideFlag; text: string }
  | { kind: "domain"; code: string; failure: ServerCallError }
  | { kind: "permission"; key?: string }
  | { kind: "module"; id: string }
  | { kind: "message"; text: string };

export function readRefusal(error: unknown): Refusal {
  const failure = toServerCallError(error);
  const code = failure.data?.code;
  if (code === "UNAUTHORIZED") return { kind: "session" };
  if (failure.neverSent) return { kind: "noConnection" };
  const override = OVERRIDES.find(({ prefix }) => failure.message.startsWith(prefix));
  if (override) return { kind: "override", flag: override.flag, text: failure.message.slice(override.prefix.length).trim() };
  const domainCode = failure.data?.domainCode;
  if (domainCode) return { kind: "domain", code: domainCode, failure };
  const subject = refusalSubject(failure.message);
  if (subject?.kind === "module") return { kind: "module", id: subject.id };
  if (code === "FORBIDDEN") return { kind: "permission", key: subject?.kind === "permission" ? subject.key : undefined };
  return { kind: "message", text: failure.message };
}

/** A domain code's answer: the page's sentence, or its own handling (then nothing else is shown). */
export type DomainAnswer = string | ((failure: ServerCallError) => void);

export interface RefusalOptions {
  /** Repeats the same call with the override flag set; without it the override is only told. */
  retry?: (flag: OverrideFlag) => void;
  /** The override button's label ("Record anyway", "Post anyway", "Reverse anyway"). */
  overrideLabel?: string;
  /** What an override refusal says besides, when the person may not override it here. */
  overrideHint?: string;
  domain?: Readonly<Record<string, DomainAnswer>>;
}

function moduleText(id: string): string {
  const name = moduleName(id);
  return name ? i18n.t("permissions.panel.module", { ns: "admin", name }) : i18n.t("permissions.panel.moduleUnnamed", { ns: "admin" });
}

/** Tells the person why the change titled `title` was refused. */
export function reportRefusal(title: string, error: unknown, options: RefusalOptions = {}): void {
  const refusal = readRefusal(error);
  switch (refusal.kind) {
    case "session":
      // The query cache renews a refused session; there is nothing to say.
      return;
    case "noConnection":
      reportMutationError(error);
      return;
    case "override": {
      const { retry } = options;
      if (!retry) {
        toast.error(title, options.overrideHint ? `${refusal.text} ${options.overrideHint}` : refusal.text);
        return;
      }
      addToast({
        type: "error",
        title,
        description: refusal.text,
        duration: ACTION_TOAST_MS,
        action: {
          label: options.overrideLabel ?? i18n.t("kit.mutations.recordAnyway", { ns: "admin" }),
          onClick: () => retry(refusal.flag),
        },
      });
      return;
    }
    case "domain": {
      const answer = options.domain?.[refusal.code];
      if (typeof answer === "function") answer(refusal.failure);
      else toast.error(title, answer ?? refusal.failure.message);
      return;
    }
    case "permission":
      permissionDenied(refusal.key);
      return;
    case "module":
      toast.error(title, moduleText(refusal.id));
      return;
    case "message":
      toast.error(title, refusal.text);
  }
}
