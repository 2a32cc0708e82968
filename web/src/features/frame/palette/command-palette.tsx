// The command palette: one search box over the commands of the screen and
// the frame, the pages the person may open, the till pages opened lately,
// and products, customers and orders on the server. A first "/", ">", "#"
// or "@" narrows it to pages, commands, orders or customers.
import { useNavigate, useLocation } from "@tanstack/react-router";
import { useDebouncedValue } from "@mantine/hooks";
import { Command } from "cmdk";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { SEARCH_DEBOUNCE_MS } from "../../../domain/kit/search-pause";
import { useModuleCheck } from "../../../platform/access/modules";
import { localeFormat } from "../../../platform/format/locale-format";
import { usePage } from "../../../platform/session/page-objects";
import { isDesktop, shortcutLabel } from "../../../platform/shell/platform";
import { useTheme } from "../../../platform/theme/theme-store";
import { useSidebar } from "../sidebar-store";
import { entrySearchTexts, tillLabelKey, visibleEntries } from "./palette-entries";
import { SETTINGS_TITLE_KEY } from "../../../platform/settings/catalogue";
import { settingsEntries } from "./settings-entries";
import { runPaletteCommand } from "./palette-actions";
import {
  entryScore,
  globalHeadingKey,
  groupsOf,
  paletteCommands,
  quickSearches,
  readPaletteInput,
  type PaletteCommandDef,
  type QuickSearchKind,
} from "./palette-model";
import { useQuickSearch, type QuickResult } from "./quick-search";
import { tillPageOf, useRecentPages, type RecentPage } from "./recent-pages";
import "./palette.css";

export interface CommandPaletteProps {
  open: boolean;
  onOpenChange(open: boolean): void;
}

function byScore<T>(list: readonly T[], query: string, texts: (entry: T) => string[]): T[] {
  return list
    .map((entry) => ({ entry, score: entryScore(query, texts(entry)) }))
    .filter((scored) => scored.score > 0)
    .sort((a, b) => b.score - a.score)
    .map((scored) => scored.entry);
}

export function CommandPalette({ open, onOpenChange }: CommandPaletteProps) {
  const { t, i18n } = useTranslation("pos");
  const [input, setInput] = useState("");
  const close = (next: boolean) => {
    if (!next) setInput("");
    onOpenChange(next);
  };
  return (
    <Command.Dialog
      open={open}
      onOpenChange={close}
      label={t("palette.label")}
      shouldFilter={false}
      loop
      className="palette"
      overlayClassName="palette-overlay"
      contentClassName="palette-content"
      dir={i18n.dir()}
    >
      <Command.Input value={input} onValueChange={setInput} placeholder={t("palette.placeholder")} className="palette-input" />
      {open ? <PaletteList input={input} close={() => close(false)} /> : null}
      <div className="palette-footer" aria-hidden="true">
        <span>
          <kbd>/</kbd> {t("palette.prefix.nav")}
        </span>
        <span>
          <kbd>&gt;</kbd> {t("palette.prefix.cmd")}
        </span>
        <span>
          <kbd>#</kbd> {t("palette.prefix.orders")}
        </span>
        <span>
          <kbd>@</kbd> {t("palette.prefix.customers")}
        </span>
        <span>
          <kbd>{shortcutLabel("Ctrl+K")}</kbd> {t("palette.prefix.toggle")}
        </span>
      </div>
    </Command.Dialog>
  );
}

function PaletteList({ input, close }: { input: string; close(): void }) {
  const { t, i18n } = useTranslation("pos");
  const page = usePage();
  const navigate = useNavigate();
  const path = useLocation({ select: (location) => location.pathname });
  const user = page.session((state) => state.user);
  const sessionType = page.session((state) => state.sessionType);
  const web = sessionType === "web";
  const theme = useTheme((state) => state.theme);
  const collapsed = useSidebar((state) => state.collapsed);
  const recent = useRecentPages((state) => state.pages);
  const { mode, query } = readPaletteInput(input);
  const groups = groupsOf(mode);
  const [settled] = useDebouncedValue(query.trim(), SEARCH_DEBOUNCE_MS);
  const moduleOn = useModuleCheck();
  const kinds = quickSearches(mode, settled, moduleOn("customer-mgmt"));
  const search = useQuickSearches(kinds, settled);

  const commands = groups.includes("commands")
    ? byScore(paletteCommands({ path, user, theme, collapsed, desktop: isDesktop() }), query, (c) => [
        c.id,
        t(`palette.command.${c.labelKey}`),
        ...c.keywords,
      ])
    : [];
  const pages = groups.includes("navigation")
    ? byScore(visibleEntries(user, web, moduleOn), query, (entry) => entrySearchTexts(entry, t))
    : [];
  const adminText = (key: string) => t(key, { ns: "admin" });
  const settingsPages =
    groups.includes("settings") && user
      ? byScore(settingsEntries({ user, session: sessionType, moduleOn }, adminText), query, (entry) => entry.texts).map(
          (entry) => entry.item,
        )
      : [];
  // A till page is named in the language of now; the stored label is for any other.
  const recentLabel = (entry: RecentPage) => (tillPageOf(entry.path) === entry.path ? t(tillLabelKey(entry.path)) : entry.label);
  const recentPages = groups.includes("recent") ? byScore(recent, query, (entry) => [recentLabel(entry), entry.path]) : [];

  const run = (command: PaletteCommandDef) => {
    close();
    runPaletteCommand(command.id, {
      server: page.server,
      session: page.session,
      language: i18n.language,
      failedText: t("palette.feedbackFailed"),
    });
  };
  const go = (to: string, search?: Record<string, string>) => {
    close();
    void navigate({ to, search: search ?? {} });
  };
  const section = (name: PaletteCommandDef["section"]) => commands.filter((command) => command.section === name);
  const commandItem = (command: PaletteCommandDef) => (
    <Command.Item key={command.id} value={`command:${command.id}`} onSelect={() => run(command)} className="palette-item">
      <span>{t(`palette.command.${command.labelKey}`)}</span>
      {command.shortcut ? <kbd className="palette-shortcut">{shortcutLabel(command.shortcut)}</kbd> : null}
    </Command.Item>
  );
  return (
    <Command.List className="palette-list">
      {section("contextual").length > 0 ? (
        <Command.Group heading={t("palette.group.actions")}>{section("contextual").map(commandItem)}</Command.Group>
      ) : null}
      {section("global").length > 0 ? (
        <Command.Group heading={t(`palette.group.${globalHeadingKey(commands)}`)}>{section("global").map(commandItem)}</Command.Group>
      ) : null}
      {section("help").length > 0 ? (
        <Command.Group heading={t("palette.group.help")}>{section("help").map(commandItem)}</Command.Group>
      ) : null}
      {pages.length > 0 ? (
        <Command.Group heading={t("palette.group.navigation")}>
          {pages.map((entry) => (
            <Command.Item key={entry.path} value={`page:${entry.path}`} onSelect={() => go(entry.path)} className="palette-item">
              <span>
                {entry.parentKey && t(entry.parentKey) !== t(entry.labelKey) ? (
                  <span className="palette-parent">{t(entry.parentKey)} › </span>
                ) : null}
                {t(entry.labelKey)}
              </span>
              <span className="palette-tag">{t(entry.section === "admin" ? "palette.tag.admin" : "palette.tag.pos")}</span>
            </Command.Item>
          ))}
        </Command.Group>
      ) : null}
      {settingsPages.length > 0 ? (
        <Command.Group heading={t("palette.group.settings")}>
          {settingsPages.map((entry) => (
            <Command.Item key={entry.path} value={`settings:${entry.path}`} onSelect={() => go(entry.path)} className="palette-item">
              <span>
                <span className="palette-parent">{adminText(SETTINGS_TITLE_KEY)} › </span>
                {adminText(entry.labelKey)}
              </span>
            </Command.Item>
          ))}
        </Command.Group>
      ) : null}
      {recentPages.length > 0 ? (
        <Command.Group heading={t("palette.group.recent")}>
          {recentPages.map((entry) => (
            <Command.Item key={entry.path} value={`recent:${entry.path}`} onSelect={() => go(entry.path)} className="palette-item">
              {recentLabel(entry)}
            </Command.Item>
          ))}
        </Command.Group>
      ) : null}
      <QuickSearchGroups search={search} onGo={go} />
      {commands.length + pages.length + settingsPages.length + recentPages.length + search.found === 0 && !search.searching ? (
        <p className="palette-empty" role="status">
          {t("palette.noResults")}
        </p>
      ) : null}
    </Command.List>
  );
}

const HEADINGS: Record<QuickSearchKind, string> = { product: "products", customer: "customers", order: "orders" };

interface QuickSearchAnswers {
  all: [QuickSearchKind, QuickResult[]][];
  searching: boolean;
  found: number;
}

/** The three server searches of the query; each runs only when its kind is asked for. */
function useQuickSearches(kinds: readonly QuickSearchKind[], query: string): QuickSearchAnswers {
  const { i18n } = useTranslation("pos");
  const { server } = usePage();
  const format = localeFormat();
  const shown = { language: i18n.language, formatDate: (at: Date) => format.formatDate(at) };
  const products = useQuickSearch(server, "product", query, kinds.includes("product"), shown);
  const customers = useQuickSearch(server, "customer", query, kinds.includes("customer"), shown);
  const orders = useQuickSearch(server, "order", query, kinds.includes("order"), shown);
  const all: [QuickSearchKind, QuickResult[]][] = [
    ["product", products.results],
    ["customer", customers.results],
    ["order", orders.results],
  ];
  return {
    all,
    searching: products.loading || customers.loading || orders.loading,
    found: all.reduce((sum, [, results]) => sum + results.length, 0),
  };
}

/** The server's answers, after every group found here: a spinner while any is loading. */
function QuickSearchGroups({ search, onGo }: { search: QuickSearchAnswers; onGo(path: string, search?: Record<string, string>): void }) {
  const { t } = useTranslation("pos");
  return (
    <>
      {search.searching ? <Command.Loading className="palette-loading">{t("palette.searching")}</Command.Loading> : null}
      {search.all.map(([kind, results]) =>
        results.length > 0 ? (
          <Command.Group key={kind} heading={t(`palette.group.${HEADINGS[kind]}`)}>
            {results.map((result) => (
              <Command.Item
                key={`${kind}:${result.id}`}
                value={`${kind}:${result.id}`}
                onSelect={() => onGo(result.path)}
                className="palette-item"
              >
                {/* The server's words in their own direction: a phone's "+" stays before its digits in Arabic. */}
                <span className="palette-result">
                  <span>
                    <bdi>{result.title}</bdi>
                  </span>
                  {result.subtitle ? (
                    <span className="palette-subtitle">
                      <bdi>{result.subtitle}</bdi>
                    </span>
                  ) : null}
                </span>
                {result.secondary ? (
                  <button
                    type="button"
                    className="palette-secondary"
                    onClick={(event) => {
                      event.stopPropagation();
                      onGo(result.secondary!.path, result.secondary!.search);
                    }}
                  >
                    {t(result.secondary.labelKey)}
                  </button>
                ) : null}
              </Command.Item>
            ))}
          </Command.Group>
        ) : null,
      )}
    </>
  );
}
