// The overview page of a workspace: its title and description, then a card
// per entry with its icon, label and description, the child pages it may
// open or their count. An entry the person may not open is dimmed and links
// nowhere; while the modules load, placeholder cards hold the places; a hub
// with nothing to open goes Home. Texts are keys of the "pos" namespace.
import { Link, Navigate } from "@tanstack/react-router";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { hubGoesHome, type HubCard } from "./hub-rules";
import "./hubs.css";

export const HUB_PLACEHOLDERS = 6;

export interface WorkspaceHubProps {
  titleKey: string;
  descriptionKey?: string;
  cards: readonly HubCard[];
  modulesKnown: boolean;
  /** Draws an entry's icon by its name. */
  icon?: (name: string) => ReactNode;
  /** Drawn at a card's end: its badge. */
  badge?: (path: string) => ReactNode;
}

function CardBody({ card, icon, badge }: { card: HubCard } & Pick<WorkspaceHubProps, "icon" | "badge">) {
  const { t } = useTranslation("pos");
  return (
    <>
      <span className="kit-hub-card-head">
        {icon ? <span className="kit-hub-icon">{icon(card.icon)}</span> : null}
        <span className="kit-hub-label">{t(card.labelKey)}</span>
        {badge?.(card.path)}
      </span>
      {card.descriptionKey ? <span className="kit-hub-description">{t(card.descriptionKey, { defaultValue: "" })}</span> : null}
    </>
  );
}

function Card({ card, icon, badge }: { card: HubCard } & Pick<WorkspaceHubProps, "icon" | "badge">) {
  const { t } = useTranslation("pos");
  if (!card.open) {
    return (
      <li className="kit-hub-card is-dimmed" aria-disabled="true" title={t("kitHubs.notYours")}>
        <CardBody card={card} icon={icon} badge={badge} />
      </li>
    );
  }
  return (
    <li className="kit-hub-card">
      <Link to={card.path} className="kit-hub-card-link">
        <CardBody card={card} icon={icon} badge={badge} />
      </Link>
      {card.links.length > 0 ? (
        <ul className="kit-hub-links">
          {card.links.map((link) => (
            <li key={link.path}>
              <Link to={link.path}>{t(link.labelKey)}</Link>
            </li>
          ))}
        </ul>
      ) : null}
      {card.pageCount !== null ? <span className="kit-hub-count">{t("kitHubs.pages", { count: card.pageCount })}</span> : null}
    </li>
  );
}

export function WorkspaceHub({ titleKey, descriptionKey, cards, modulesKnown, icon, badge }: WorkspaceHubProps) {
  const { t } = useTranslation("pos");
  if (hubGoesHome(cards, modulesKnown)) return <Navigate to="/home" replace />;
  return (
    <section className="kit-hub" aria-labelledby="kit-hub-title">
      <header className="kit-hub-header">
        <h1 id="kit-hub-title" className="page-title">
          {t(titleKey)}
        </h1>
        {descriptionKey ? <p className="kit-hub-lead">{t(descriptionKey, { defaultValue: "" })}</p> : null}
      </header>
      {modulesKnown ? (
        <ul className="kit-hub-grid">
          {cards.map((card) => (
            <Card key={card.path} card={card} icon={icon} badge={badge} />
          ))}
        </ul>
      ) : (
        <ul className="kit-hub-grid" aria-busy="true" aria-label={t("kitHubs.loading")}>
          {Array.from({ length: Math.max(HUB_PLACEHOLDERS, cards.length) }, (_, i) => (
            <li key={i} className="kit-hub-card is-placeholder" aria-hidden="true" />
          ))}
        </ul>
      )}
    </section>
  );
}
