// The language switcher: a small menu that shows the short label of the
// language in force. Before anyone signs in it sets the device's language;
// for a signed-in person it keeps their choice and tells the server, warning
// when the choice stays on this device only.
import { Menu, UnstyledButton } from "@mantine/core";
import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { server } from "../server/client";
import { toServerCallError } from "../server/call-error";
import { procedureKey } from "../server/query-client";
import { useSessionStore } from "./session-store";
import { toast } from "../notify/toast-store";
import { LANGUAGES, languageInfo, type Language } from "../i18n/languages";
import { choosePersonLocale, setLocale, syncPersonLocale, useLocale } from "../i18n/locale-store";
import { i18n } from "../i18n";
import "./locale-switcher.css";

export const LOCALE_KEPT_TOAST_KEY = "locale-kept-here";

/** Applies the choice; for a signed-in person, also tells the server and reports how that went. */
export async function chooseLanguage(language: Language, personId: string | null, queryClient: QueryClient): Promise<void> {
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

export function LocaleSwitcher() {
  const { t } = useTranslation("auth");
  const current = useLocale((state) => state.locale);
  const personId = useSessionStore((state) => state.user?.id ?? null);
  const queryClient = useQueryClient();
  return (
    <Menu position="bottom-end" withinPortal>
      <Menu.Target>
        <UnstyledButton className="locale-switcher" aria-label={t("locale.label")}>
          <span lang={current}>{languageInfo(current).short}</span>
        </UnstyledButton>
      </Menu.Target>
      <Menu.Dropdown>
        {LANGUAGES.map((language) => (
          <Menu.Item
            key={language.code}
            lang={language.code}
            dir={language.rtl ? "rtl" : "ltr"}
            aria-current={language.code === current ? "true" : undefined}
            onClick={() => void chooseLanguage(language.code, personId, queryClient)}
          >
            {language.native}
          </Menu.Item>
        ))}
      </Menu.Dropdown>
    </Menu>
  );
}
