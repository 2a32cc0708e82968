// The frame every settings page is drawn in, and its building blocks: a
// bordered card whose rows are parted by rules (with a title of its own where
// the card is a section of a form), a row (icon, title, one-line
// description, value or its placeholder, a control, or a link with a chevron),
// and a section title between cards.
import { Link } from "@tanstack/react-router";
import { ChevronLeft, ChevronRight } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { SettingsIcon } from "./settings-icons";
import "./settings.css";

export type SettingsWidth = "default" | "wide" | "full";

export function SettingsPage({
  title,
  description,
  action,
  width = "default",
  children,
}: {
  title: ReactNode;
  description?: ReactNode;
  action?: ReactNode;
  width?: SettingsWidth;
  children: ReactNode;
}) {
  return (
    <section className={`settings-page is-${width}`}>
      <header className="settings-page-head">
        <div>
          <h1 className="page-title">{title}</h1>
          {description ? <p className="settings-page-desc">{description}</p> : null}
        </div>
        {action ? <div className="settings-page-action">{action}</div> : null}
      </header>
      {children}
    </section>
  );
}

export function SettingsCard({
  children,
  label,
  title,
  description,
}: {
  children: ReactNode;
  label?: string;
  /** A card with a title of its own is a region named by it, its heading the card's first part. */
  title?: string;
  description?: ReactNode;
}) {
  if (title === undefined) {
    return (
      <div className="settings-card" role="group" aria-label={label}>
        {children}
      </div>
    );
  }
  return (
    <section className="settings-card is-titled" aria-label={label ?? title}>
      <header className="settings-card-head">
        <h2 className="settings-card-title">{title}</h2>
        {description ? <p className="settings-card-desc">{description}</p> : null}
      </header>
      {children}
    </section>
  );
}

export function SettingsSectionHeading({ children }: { children: ReactNode }) {
  return <h2 className="settings-section-heading">{children}</h2>;
}

export interface SettingsRowProps {
  icon?: string;
  title: ReactNode;
  description?: ReactNode;
  /** The value beside the title; `loading` draws its placeholder instead. */
  value?: ReactNode;
  loading?: boolean;
  control?: ReactNode;
  /** A path inside the page: the whole row becomes its link. */
  to?: string;
  /** What the row is about, for a control's label. */
  id?: string;
}

function RowBody({ icon, title, description, value, loading, control, id }: SettingsRowProps) {
  return (
    <>
      {icon ? (
        <span className="settings-row-icon">
          <SettingsIcon name={icon} />
        </span>
      ) : null}
      <span className="settings-row-text">
        <span className="settings-row-title" id={id}>
          {title}
        </span>
        {description ? <span className="settings-row-desc">{description}</span> : null}
      </span>
      {loading ? <span className="settings-row-value is-loading" aria-hidden="true" /> : null}
      {!loading && value !== undefined && value !== null ? <span className="settings-row-value">{value}</span> : null}
      {control ? <span className="settings-row-control">{control}</span> : null}
    </>
  );
}

export function SettingsRow(props: SettingsRowProps) {
  const { i18n } = useTranslation();
  if (!props.to) {
    return (
      <div className="settings-row">
        <RowBody {...props} />
      </div>
    );
  }
  const Chevron = i18n.dir() === "rtl" ? ChevronLeft : ChevronRight;
  return (
    <Link to={props.to} className="settings-row is-link">
      <RowBody {...props} />
      <Chevron className="settings-row-chevron" size={16} aria-hidden="true" />
    </Link>
  );
}
