// "Selling offline": whether the business's tills may take payment while the
// server is out of reach. Read from the server and written at once; only a
// person who may change the business's configuration can switch it.
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { hasPermission } from "../../../domain/account/permissions";
import { toast } from "../../../platform/notify/toast-store";
import { toServerCallError } from "../../../domain/lib/call-error";
import { useConnectivity } from "../../../platform/server/use-connectivity";
import { procedureKey } from "../../../platform/server/query-client";
import { usePage } from "../../../platform/session/page-objects";
import { serverWords } from "../account/page-fields";
import { SettingsCard, SettingsRow } from "../settings-page";

export function OfflineSelling() {
  const { t } = useTranslation("pos");
  const page = usePage();
  const queries = useQueryClient();
  const user = page.session((state) => state.user);
  const connectivity = useConnectivity();
  const key = procedureKey("business.offlineSelling.get");
  const read = useQuery({ queryKey: key, queryFn: () => page.server.business.offlineSelling.get.query(), retry: false });
  const write = useMutation({
    mutationFn: (enabled: boolean) => page.server.business.offlineSelling.set.mutate({ enabled }),
    meta: { ownsErrors: true },
    onSuccess: (answer) => {
      queries.setQueryData(key, answer);
      toast.success(t(answer.enabled ? "businessProfile.offline.on" : "businessProfile.offline.off"));
    },
    onError: (error) => toast.error(t("businessProfile.offline.failed"), serverWords(error)),
  });
  const known = read.data;
  const failure = read.error ? toServerCallError(read.error) : null;
  const unreachable = connectivity.status === "disconnected" || !!failure?.transport || !!failure?.neverSent;
  const mayChange = hasPermission(user, "admin.business.update_config");
  return (
    <SettingsCard title={t("businessProfile.offline.title")} description={t("businessProfile.offline.rule")}>
      <SettingsRow
        title={<label htmlFor="offline-selling">{t("businessProfile.offline.label")}</label>}
        control={
          <input
            id="offline-selling"
            type="checkbox"
            role="switch"
            className="settings-switch"
            checked={known?.enabled ?? false}
            disabled={!known || !mayChange || write.isPending}
            onChange={(event) => write.mutate(event.target.checked)}
          />
        }
      />
      {read.isError ? (
        <p className="settings-pages-muted" role="status">
          {t(unreachable ? "businessProfile.offline.unknownOffline" : "businessProfile.offline.unknownFailed")}
        </p>
      ) : null}
      {known && !mayChange ? <p className="settings-pages-muted">{t("businessProfile.offline.noPermission")}</p> : null}
    </SettingsCard>
  );
}
