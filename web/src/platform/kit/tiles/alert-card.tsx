// A card that draws the eye to one matter: its title, icon and tone, the
// words beneath and, where there is one, the action that deals with it.
import type { LucideIcon } from "lucide-react";
import type { ReactNode } from "react";
import "./tiles.css";

export type AlertTone = "info" | "success" | "warning" | "danger";

export interface AlertCardProps {
  title: string;
  icon: LucideIcon;
  tone: AlertTone;
  children?: ReactNode;
  action?: ReactNode;
}

export function AlertCard({ title, icon: Icon, tone, children, action }: AlertCardProps) {
  return (
    <section className={`kit-tile kit-alert is-${tone}`} role={tone === "danger" || tone === "warning" ? "alert" : undefined}>
      <Icon className="kit-alert-icon" size={20} aria-hidden="true" />
      <div className="kit-alert-body">
        <h3 className="kit-tile-title">{title}</h3>
        {children ? <div className="kit-tile-description">{children}</div> : null}
        {action ? <div className="kit-alert-action">{action}</div> : null}
      </div>
    </section>
  );
}
