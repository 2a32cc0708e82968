// The count on a section tab or a hub card ("99+" above 99), in the colour
// its page gives it. Nothing is drawn for no count.
import { useTranslation } from "react-i18next";
import { badgeText } from "../../../domain/kit/tiles/badge-count";
import "./hubs.css";

export type BadgeColour = "warning" | "destructive" | "success" | "primary" | "muted";

export function TabBadge({ count, colour = "primary" }: { count: number | null | undefined; colour?: BadgeColour }) {
  const { t } = useTranslation("pos");
  const label = badgeText(count);
  if (label === null) return null;
  return (
    // "99+" reads the same way in Arabic.
    <span className={`kit-badge is-${colour}`} dir="ltr" aria-label={t("kitHubs.badge", { count: count ?? 0 })}>
      {label}
    </span>
  );
}
