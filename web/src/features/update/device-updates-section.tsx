// The device settings page's Updates section: the version this till runs,
// the update panel with its check, when a check last ended, and the revert.
// A browser tab has nothing to update, and the section says so. The page
// that holds it loads the "pos" texts in its route; the section's title and
// description are among them, so that they stay out of the first screen's
// texts.
import { useTranslation } from "react-i18next";
import { RevertSection } from "./revert-section";
import { LastChecked, UpdatePanel } from "./update-panel";
import { useUpdate } from "./update-context";
import "./update.css";

export function DeviceUpdatesSection() {
  const { t } = useTranslation("pos");
  const update = useUpdate();
  const title = t("settingsApp.device.updates.title");
  return (
    <section className="update-device" aria-label={title}>
      <header>
        <h2 className="update-about-title">{title}</h2>
        <p className="update-panel-detail">{t("settingsApp.device.updates.desc")}</p>
      </header>
      {update ? (
        <>
          <p className="update-row">
            <span className="update-row-label">{t("updates.currentVersion")}</span>
            {/* A version and a build read left to right in every language. */}
            <bdi dir="ltr">
              {update.build
                ? t("updates.versionBuild", { version: update.snapshot.current, build: update.build })
                : update.snapshot.current}
            </bdi>
          </p>
          <UpdatePanel update={update} showCheck />
          <LastChecked at={update.lastCheckedAt} />
          <RevertSection update={update} />
        </>
      ) : (
        <p>{t("update.desktopOnly")}</p>
      )}
    </section>
  );
}
