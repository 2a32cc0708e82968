// Choosing a language: before anyone signs in it sets the device's language;
// for a signed-in person it keeps their choice and tells the server, warning
// when the choice stays on this device only.
import type { QueryClient } from "@tanstack/react-query";
import type { ServerClient } from "../server/client";
import { toServerCallError } from "../../domain/lib/call-error";
import { procedureKey } from "../server/query-client";
import { toast } from "../notify/toast-store";
import type { Language } from "../../domain/lib/languages";
import { choosePersonLocale, setLocale, syncPersonLocale } from "../i18n/locale-store";
import { i18n } from "../i18n";

export const LOCALE_KEPT_TOAST_KEY = "locale-kept-here";

/** Applies the choice; for a signed-in person, also tells the server and reports how that went. */
export async function chooseLanguage(
  language: Language,
  personId: string | null,
  { server, queryClient }: { server: ServerClient; queryClient: QueryClient },
): Promise<void> {
  if (personId === null) {
    setLocale(language);
    return;
  }
  choosePersonLocale(personId, language);
  const outcome = await syncPersonLocale(
    personId,
    (locale) => server.auth.setMyLocale.mutate({ locale }),
    (locale) => queryClient.setQueryData(procedureKey("auth.myLocale"), { locale }),
  );
  if (outcome.outcome !== "failed") return;
  const failure = toServerCallError(outcome.error);
  // Texts in the language just chosen, which is the one now in force.
  if (failure.transport || failure.neverSent) {
    toast.warning(i18n.t("locale.keptHere", { ns: "auth" }), i18n.t("locale.keptHereHint", { ns: "auth" }), LOCALE_KEPT_TOAST_KEY);
  } else {
    toast.error(i18n.t("locale.notSaved", { ns: "auth" }), failure.message);
  }
}
