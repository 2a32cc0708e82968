// The pin button beside a back-office page's name (in the sidebar's panel,
// list and flyouts, and the top bar's breadcrumbs): pins or unpins the page;
// a sixth pin is refused with a warning.
import { Pin, PinOff } from "lucide-react";
import { useTranslation } from "react-i18next";
import { toast } from "../../platform/notify/toast-store";
import { MAX_PINS, useSidebar } from "./sidebar-store";

export function PinPageButton({ path, always = false }: { path: string; always?: boolean }) {
  const { t } = useTranslation("pos");
  const pinned = useSidebar((state) => state.pinnedPaths.includes(path));
  const label = pinned ? t("frame.pin.unpin") : t("frame.pin.pin");
  const press = () => {
    const sidebar = useSidebar.getState();
    if (pinned) return sidebar.unpinPath(path);
    const answer = sidebar.pinPath(path);
    if (!answer.ok) toast.warning(t("frame.pin.limit", { max: MAX_PINS }));
  };
  return (
    <button type="button" className={`frame-pin${pinned || always ? " is-shown" : ""}`} aria-label={label} title={label} onClick={press}>
      {pinned ? <PinOff size={14} aria-hidden="true" /> : <Pin size={14} aria-hidden="true" />}
    </button>
  );
}
