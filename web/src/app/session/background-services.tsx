// What runs behind the pages while someone is signed in: the enabled modules,
// the person's language, the warm-up of the till's cached settings, the print
// station and the till menu's settings item.
// Each is started here and stopped when the person leaves.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { useEffect } from "react";
import { setModules, useModules } from "../../platform/access/modules";
import { isLanguage } from "../../platform/i18n/languages";
import { WarmupLoop } from "../loops/cache-loops";
import { OutboxLoops } from "../loops/outbox-loops";
import { adoptAccountLocale, restorePersonLocale, syncPersonLocale } from "../../platform/i18n/locale-store";
import { procedureKey } from "../../platform/server/query-client";
import { useConnectivity } from "../../platform/server/use-connectivity";
import { useShellEvent } from "../../platform/shell/events";
import { isDesktop } from "../../platform/shell/platform";
import { printStationLoop } from "../../platform/session/print-station";
import { usePage } from "../../platform/session/page-objects";

function EnabledModules({ personId }: { personId: string }) {
  const { server } = usePage();
  const loaded = useModules((state) => state.isLoaded);
  const answer = useQuery({
    queryKey: [...procedureKey("module.enabled"), personId],
    queryFn: () => server.module.enabled.query(),
    enabled: !loaded,
    staleTime: Infinity,
  });
  useEffect(() => {
    if (answer.data) setModules(answer.data);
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
  const { server, session, terminal } = usePage();
  const personId = session((state) => state.user?.id ?? null);

  useEffect(() => {
    if (!isDesktop()) return undefined;
    return printStationLoop(server, () => terminal.current()?.terminalId ?? null);
  }, [personId, server, terminal]);

  useShellEvent("tivra://open-settings", () => void navigate({ to: "/settings" }), isDesktop());

  // ---- the till's sync services start here as they are built: the outbox
  // runner, the open-orders poll and the outbox report; the warm-up of the
  // till's cached settings runs below ----

  if (!personId) return null;
  return (
    <>
      <EnabledModules personId={personId} />
      <PersonLanguage personId={personId} />
      <WarmupLoop />
      {isDesktop() ? <OutboxLoops /> : null}
    </>
  );
}
