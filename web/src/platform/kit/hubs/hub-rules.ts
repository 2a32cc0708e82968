// What a workspace's overview page shows: one card per entry that has a page
// of its own (hidden ones left out), dimmed when the person may not open it,
// with the child pages it may open as links, or, for an entry that groups
// its pages in clusters, only their count; and whether the page has nothing
// to offer and goes Home. Pure; the hub component draws it.

export interface HubGate {
  permission?: string;
  module?: string;
}

export interface HubChild extends HubGate {
  path: string;
  labelKey: string;
  hidden?: boolean;
}

export interface HubEntry extends HubGate {
  path: string;
  labelKey: string;
  icon: string;
  descriptionKey?: string;
  hidden?: boolean;
  children?: readonly HubChild[];
  /** The entry's pages are grouped in clusters: the card gives their count. */
  clustered?: boolean;
}

export interface HubCard {
  path: string;
  labelKey: string;
  icon: string;
  descriptionKey?: string;
  /** The person may open it: a link, not dimmed. */
  open: boolean;
  links: { path: string; labelKey: string }[];
  /** For a clustered entry: how many of its pages the person may open. */
  pageCount: number | null;
}

export interface HubViewer {
  /** Whether the person may open a page with this gate (its permission held, its module on). */
  mayOpen(gate: HubGate): boolean;
  /** Whether a path is a page of its own. */
  hasPage(path: string): boolean;
}

function cardOf(entry: HubEntry, viewer: HubViewer): HubCard {
  const open = viewer.mayOpen(entry);
  const children = (entry.children ?? []).filter((child) => !child.hidden && viewer.hasPage(child.path) && viewer.mayOpen(child));
  return {
    path: entry.path,
    labelKey: entry.labelKey,
    icon: entry.icon,
    ...(entry.descriptionKey ? { descriptionKey: entry.descriptionKey } : {}),
    open,
    links: open && !entry.clustered ? children.map(({ path, labelKey }) => ({ path, labelKey })) : [],
    pageCount: open && entry.clustered ? children.length : null,
  };
}

export function hubCards(entries: readonly HubEntry[], viewer: HubViewer): HubCard[] {
  return entries.filter((entry) => !entry.hidden && viewer.hasPage(entry.path)).map((entry) => cardOf(entry, viewer));
}

/** Once the modules are known, a hub where nothing may be opened sends the person Home. */
export function hubGoesHome(cards: readonly HubCard[], modulesKnown: boolean): boolean {
  return modulesKnown && !cards.some((card) => card.open);
}
