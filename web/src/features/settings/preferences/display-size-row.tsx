// The display size on the Preferences page: in the till, one button per size
// of the till's table with the current one pressed, set through the till's
// command (a second choice while one runs is ignored); in a browser, only
// the hint about the browser's own zoom.
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "../../../platform/notify/toast-store";
import { callCommand } from "../../../platform/shell/commands";
import { DISPLAY_SIZES, knownDisplaySize, takeDisplaySize, useDisplaySize, type DisplaySize } from "../../../platform/shell/display-size";
import { errorText } from "../../../platform/shell/error-text";
import { isDesktop, shortcutLabel } from "../../../platform/shell/platform";
import { SettingsRow } from "../settings-page";
import { Choice } from "./choice";

// A key's text reads left to right inside a sentence of either direction.
const keyText = (keys: string) => `\u2066${shortcutLabel(keys)}\u2069`;

export function DisplaySizeRow() {
  const { t } = useTranslation("admin");
  const size = useDisplaySize((state) => state.size);
  const running = useRef(false);
  const [busy, setBusy] = useState(false);
  const desktop = isDesktop();
  useEffect(() => {
    if (!desktop || knownDisplaySize() !== null) return;
    callCommand("display_size_get").then(takeDisplaySize, (error: unknown) => console.error("[display-size]", error));
  }, [desktop]);
  const choose = async (percent: DisplaySize) => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    try {
      takeDisplaySize(await callCommand("display_size_set", { percent }));
    } catch (error) {
      toast.error(t("settingsApp.preferences.displaySize.failed"), errorText(error));
    } finally {
      running.current = false;
      setBusy(false);
    }
  };
  const hint = desktop
    ? t("settingsApp.preferences.displaySize.tillHint", { smaller: keyText("Ctrl+-"), larger: keyText("Ctrl++"), reset: keyText("Ctrl+0") })
    : t("settingsApp.preferences.displaySize.browserHint");
  return (
    <SettingsRow
      icon="zoom"
      title={t("settingsApp.rows.preferences.displaySize")}
      description={hint}
      control={
        desktop ? (
          <Choice
            label={t("settingsApp.rows.preferences.displaySize")}
            options={DISPLAY_SIZES.map((percent) => ({ value: percent, label: `${percent}%` }))}
            value={size}
            onChange={(percent) => void choose(percent)}
            disabled={busy}
          />
        ) : undefined
      }
    />
  );
}
