// The test-mode banner: a business that is not live yet rings sales that are
// not real, and every screen says so. The last mode of each business is kept
// so the banner is right at once, offline too.
import { useQuery } from "@tanstack/react-query";
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { procedureKey } from "../server/query-client";
import { keepBusinessMode, storedBusinessMode } from "../../domain/lib/kept-business-mode";
import { usePage } from "./page-objects";
import { readTokenPayload } from "./token";

export const BUSINESS_MODE_FRESH_MS = 60_000;
export const BUSINESS_MODE_EVERY_MS = 300_000;

/** The business of this session: the web token's, else the paired till's. */
function useBusinessId(): string | null {
  const { session, terminal: paired } = usePage();
  const web = session((state) => (state.sessionType === "web" ? (readTokenPayload(state.token)?.bid ?? null) : null));
  const terminal = paired.use().terminal;
  return web ?? terminal?.businessId ?? null;
}

export function BusinessModeBanner() {
  const { t } = useTranslation("auth");
  const businessId = useBusinessId();
  const { server } = usePage();
  const answer = useQuery({
    queryKey: procedureKey("business.mode"),
    queryFn: () => server.business.mode.query(),
    staleTime: BUSINESS_MODE_FRESH_MS,
    refetchInterval: BUSINESS_MODE_EVERY_MS,
    retry: false,
  });
  const answered = answer.data?.mode === "test" || answer.data?.mode === "live" ? answer.data.mode : null;
  useEffect(() => {
    if (businessId && answered) keepBusinessMode(businessId, answered);
  }, [businessId, answered]);
  const mode = answered ?? (businessId ? storedBusinessMode(businessId) : null);
  if (mode !== "test") return null;
  return (
    <div className="test-mode-banner" role="status">
      <strong>{t("session.testMode.title")}</strong>
      <span>{t("session.testMode.body")}</span>
    </div>
  );
}
