// The landing at "/": it sends a signed-in person to their first page, after
// the register chooser when a till has no register yet.
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate, useSearch } from "@tanstack/react-router";
import { persistedState, safeLocalStorage } from "../../../domain/lib/storage";
import { usePage } from "../../../platform/session/page-objects";
import { useTillSession } from "../../../platform/session/till-session";
import { landingTarget } from "./landing-rules";
import { RegisterChooser } from "./register-chooser";

/** The mode the side navigation remembers; the till's own until the person picks the back office. */
export function preferredMode(storage: Storage | undefined = safeLocalStorage()): "pos" | "admin" {
  return persistedState(storage, "pos_sidebar")?.preferredMode === "admin" ? "admin" : "pos";
}

export function LandingPage() {
  const { t } = useTranslation("auth");
  const navigate = useNavigate();
  const search = useSearch({ strict: false }) as { redirect?: unknown };
  const { session } = usePage();
  const user = session((state) => state.user);
  const sessionType = session((state) => state.sessionType);
  const registerId = useTillSession((state) => state.registerId);
  const landing = landingTarget({ sessionType, user, registerId, redirect: search.redirect, preferredMode: preferredMode() });
  const to = landing.kind === "go" ? landing.to : null;
  useEffect(() => {
    // A return path may carry its own search, so it goes as a whole address.
    if (to) void navigate({ href: to, replace: true });
  }, [to, navigate]);
  if (landing.kind === "chooseRegister") return <RegisterChooser />;
  return <p className="sign-in-opening">{t("landing.opening")}</p>;
}
