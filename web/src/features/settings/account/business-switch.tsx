// Switching the web application to another business the person works in:
// the new session replaces the old one, every cached read goes, and the page
// starts again at its landing.
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { useTranslation } from "react-i18next";
import { resetModules } from "../../../platform/access/last-known-modules";
import { toast } from "../../../platform/notify/toast-store";
import { usePage } from "../../../platform/session/page-objects";
import { myBusinessesQuery } from "./account-queries";
import { serverWords } from "./page-fields";
import { SettingsCard, SettingsRow } from "../settings-page";

export function BusinessSwitch() {
  const { t } = useTranslation("pos");
  const page = usePage();
  const queries = useQueryClient();
  const navigate = useNavigate();
  const businesses = useQuery(myBusinessesQuery(page.server)).data ?? [];
  const switchTo = useMutation({
    mutationFn: (businessId: string) => page.server.auth.switchWebBusiness.mutate({ businessId }),
    meta: { ownsErrors: true },
    onSuccess: (answer) => {
      resetModules();
      page.session.getState().setAuth(answer.accessToken, answer.user, answer.refreshToken, "web");
      queries.clear();
      toast.success(t("accountPage.business.switched"));
      void navigate({ to: "/" });
    },
    onError: (error) => toast.error(t("accountPage.business.switchFailed"), serverWords(error)),
  });
  if (businesses.length < 2) return null;
  return (
    <SettingsCard title={t("accountPage.business.title")} description={t("accountPage.business.description")}>
      {businesses.map((business) => (
        <SettingsRow
          key={business.id}
          title={business.name}
          control={
            <button
              type="button"
              className="settings-button"
              disabled={business.current || switchTo.isPending}
              onClick={() => switchTo.mutate(business.id)}
            >
              {business.current ? t("accountPage.business.current") : t("accountPage.business.switch")}
            </button>
          }
        />
      ))}
    </SettingsCard>
  );
}
