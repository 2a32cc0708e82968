// The safe update's part of the About dialog: the panel with its check,
// when a check last ended, the revert and the way to the recovery tool.
import { useTranslation } from "react-i18next";
import { RecoveryLink, RevertSection } from "./revert-section";
import { LastChecked, UpdatePanel } from "./update-panel";
import type { UpdateContextValue } from "./update-context";
import "./update.css";

/** The About dialog's part: the panel with its check, when a check last ended, the revert and the recovery tool. */
export function AboutUpdateSection({ update }: { update: UpdateContextValue }) {
  const { t } = useTranslation("pos");
  return (
    <section className="update-about" aria-label={t("updates.settingsTitle")}>
      <h3 className="update-about-title">{t("updates.settingsTitle")}</h3>
      <UpdatePanel update={update} showCheck />
      <LastChecked at={update.lastCheckedAt} />
      <RevertSection update={update} />
      <RecoveryLink update={update} />
    </section>
  );
}
