// What the pages read behind them while someone is signed in: the enabled
// modules, the person's language and the till menu's settings item. The
// background loops (print station, warm-up, outbox) start with the page
// context instead (loops/page-loops.ts).
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { useEffect } from "react";
import { keepLastKnownModules } from "../../platform/access/last-known-modules";
import { isLanguage } from "../../domain/lib/languages";
import { adoptAccountLocale, restorePersonLocale, syncPersonLocale } from "../../platform/i18n/locale-store";
import { procedureKey } from "../../platform/server/query-client";
import { enabledModulesQuery } from "../../platform/server/queries";
import { useConnectivity } from "../../platform/server/use-connectivity";
import { useShellEvent } from "../../platform/shell/events";
import { isDesktop } from "../../platform/shell/platform";
import { usePage } from "../../platform/session/page-objects";

// Asked once per person: the page's cache is cleared at every change of person.
function EnabledModules() {
  const { server } = usePage();
  const answer = useQuery({ ...enabledModulesQuery(server), staleTime: Infinity });
  useEffect(() => {
    if (answer.data) keepLastKnownModules(answer.data);
  }, [answer.data]);
  return null;
}

function PersonLanguage({ personId }: { personId: string }) {
  const queryClient = useQueryClient();
  const { server } = usePage();
  const online = useConnectivity().status !== "disconnected";
  useEffect(() => restorePersonLocale(personId), [personId]);
  const answer = useQuery({
    queryKey: procedureKey("auth.myLocale"),
    queryFn: () => server.auth.myLocale.query(),
    retry: false,
  });
  const locale = answer.data?.locale;
  useEffect(() => {
    if (answer.data) adoptAccountLocale(personId, isLanguage(locale) ? locale : null);
  }, [answer.data, locale, personId]);
  useEffect(() => {
    if (!online) return;
    void syncPersonLocale(
      personId,
      (language) => server.auth.setMyLocale.mutate({ locale: language }),
      (language) => queryClient.setQueryData(procedureKey("auth.myLocale"), { locale: language }),
    );
  }, [online, personId, queryClient, server]);
  return null;
}

export function BackgroundServices() {
  const navigate = useNavigate();
  const { session } = usePage();
  const personId = session((state) => state.user?.id ?? null);

  useShellEvent("tivra://open-settings", () => void navigate({ to: "/settings" }), isDesktop());

  if (!personId) return null;
  return (
    <>
      <EnabledModules />
      <PersonLanguage personId={personId} />
    </>
  );
}
