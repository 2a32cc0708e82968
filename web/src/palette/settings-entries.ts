// The settings pages the palette can send a person to: the pages of the
// settings area that are not back-office navigation entries already, each
// with the rows it holds and who may see them. A page is offered when the
// person may see at least one of its rows. Only pages the till has are
// listed; the others join as they are built.
import type { SessionKind } from "../session/renewal";
import { paletteEntries } from "./palette-entries";

/** Who sees a row: everyone, or only a till session (never the web application). */
export type RowGate = { from: "everyone" } | { from: "own"; session: "terminal" };

export interface SettingsRow {
  key: string;
  /** A key of the "pos" namespace. */
  labelKey: string;
  gate: RowGate;
}

export interface SettingsPage {
  key: string;
  /** A key of the "pos" namespace. */
  labelKey: string;
  path: string;
  rows: readonly SettingsRow[];
}

const everyone: RowGate = { from: "everyone" };
const tillOnly: RowGate = { from: "own", session: "terminal" };

const row = (page: string, key: string, gate: RowGate): SettingsRow => ({
  key,
  labelKey: `settingsApp.rows.${page}.${key}`,
  gate,
});

const page = (key: string, rows: [string, RowGate][]): SettingsPage => ({
  key,
  labelKey: `settingsApp.items.${key}`,
  path: `/settings/${key}`,
  rows: rows.map(([name, gate]) => row(key, name, gate)),
});

export const settingsPages: readonly SettingsPage[] = [
  page("account", [
    ["profile", everyone],
    ["password", everyone],
    ["pin", everyone],
    ["business", everyone],
  ]),
  page("sync", [
    ["syncQueue", tillOnly],
    ["syncHistory", tillOnly],
  ]),
];

export function rowVisible(gate: RowGate, session: SessionKind): boolean {
  return gate.from === "everyone" || gate.session === session;
}

const navigationPaths = new Set(paletteEntries.map((entry) => entry.path));

/** The settings pages a person is offered, for their kind of session ("web" when it is not known). */
export function visibleSettingsPages(session: SessionKind | null | undefined): SettingsPage[] {
  const kind = session ?? "web";
  return settingsPages.filter((p) => !navigationPaths.has(p.path) && p.rows.some((r) => rowVisible(r.gate, kind)));
}

/** What a settings page is found by: its name, its rows' names, the word for settings and its path. */
export function settingsSearchTexts(page: SettingsPage, text: (key: string) => string): string[] {
  return [text(page.labelKey), ...page.rows.map((r) => text(r.labelKey)), text("settingsApp.title"), page.path];
}
