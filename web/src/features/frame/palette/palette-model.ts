// The command palette's rules: the mode a prefix selects, the commands the
// current screen and the frame offer, how entries match a query, and which
// quick searches run. Pure; the palette component draws what these answer.
import { hasPermission, type PermissionHolder } from "../../../domain/account/permissions";
import { searchScore } from "../../../platform/lib/search-text";

export type PaletteMode = "default" | "navigation" | "commands" | "orders" | "customers";

const PREFIXES: Record<string, PaletteMode> = { "/": "navigation", ">": "commands", "#": "orders", "@": "customers" };

/** The input's first character selects the mode; the rest is the query. */
export function readPaletteInput(input: string): { mode: PaletteMode; query: string } {
  const mode = PREFIXES[input.charAt(0)];
  return mode ? { mode, query: input.slice(1) } : { mode: "default", query: input };
}

export type PaletteGroup = "commands" | "navigation" | "settings" | "recent" | "search";

const GROUPS_BY_MODE: Record<PaletteMode, readonly PaletteGroup[]> = {
  default: ["commands", "navigation", "settings", "recent", "search"],
  commands: ["commands"],
  navigation: ["navigation", "settings"],
  orders: ["search"],
  customers: ["search"],
};

export function groupsOf(mode: PaletteMode): readonly PaletteGroup[] {
  return GROUPS_BY_MODE[mode];
}

export type QuickSearchKind = "product" | "customer" | "order";
export const QUICK_SEARCH_MIN = 2;

/** The server searches a query runs in a mode: none under two characters; customers only with their module. */
export function quickSearches(mode: PaletteMode, query: string, customersOn: boolean): QuickSearchKind[] {
  if (query.trim().length < QUICK_SEARCH_MIN) return [];
  const kinds: QuickSearchKind[] =
    mode === "default" ? ["product", "customer", "order"] : mode === "orders" ? ["order"] : mode === "customers" ? ["customer"] : [];
  return kinds.filter((kind) => kind !== "customer" || customersOn);
}

// ---- matching ----

/** How well a query finds an entry by its texts (its names and its path), by the one search score. */
export function entryScore(query: string, texts: readonly string[]): number {
  return searchScore(query, texts.join(" "));
}

// ---- commands ----

export type CommandSection = "contextual" | "global" | "help";

export interface CommandContext {
  path: string;
  user: PermissionHolder | null | undefined;
  theme: "dark" | "light" | "system";
  collapsed: boolean;
  desktop: boolean;
}

export interface PaletteCommandDef {
  id: string;
  /** Key under "palette.command." in the "nav" dictionary. */
  labelKey: string;
  section: CommandSection;
  keywords: readonly string[];
  shortcut?: string;
}

const at = (path: string, base: string) => path.startsWith(base);

/** The commands offered where the person stands, in the palette's order. */
export function paletteCommands(ctx: CommandContext): PaletteCommandDef[] {
  const list: (PaletteCommandDef | false)[] = [
    at(ctx.path, "/sale") && {
      id: "hold-order",
      labelKey: "holdOrder",
      section: "contextual",
      shortcut: "Ctrl+H",
      keywords: ["hold", "pause", "save"],
    },
    at(ctx.path, "/sale") &&
      hasPermission(ctx.user, "pos.sale.create") && {
        id: "apply-discount",
        labelKey: "applyDiscount",
        section: "contextual",
        shortcut: "Ctrl+D",
        keywords: ["discount", "percent", "off"],
      },
    at(ctx.path, "/products") && {
      id: "new-product",
      labelKey: "newProduct",
      section: "contextual",
      keywords: ["create", "add", "product"],
    },
    at(ctx.path, "/orders") && {
      id: "search-by-sku",
      labelKey: "searchBySku",
      section: "contextual",
      keywords: ["sku", "barcode", "search"],
    },
    { id: "lock-screen", labelKey: "lockScreen", section: "global", shortcut: "Ctrl+L", keywords: ["lock", "security"] },
    {
      id: "toggle-theme",
      labelKey: ctx.theme === "dark" ? "lightMode" : "darkMode",
      section: "global",
      keywords: ["theme", "dark", "light", "mode"],
    },
    {
      id: "toggle-sidebar",
      labelKey: ctx.collapsed ? "expandSidebar" : "collapseSidebar",
      section: "global",
      keywords: ["sidebar", "panel", "collapse", "expand"],
    },
    { id: "logout", labelKey: "logout", section: "global", keywords: ["logout", "sign out", "exit"] },
    {
      id: "keyboard-shortcuts",
      labelKey: "keyboardShortcuts",
      section: "global",
      shortcut: "Ctrl+/",
      keywords: ["keyboard", "shortcuts", "hotkeys", "keybindings"],
    },
    {
      id: "report-performance",
      labelKey: "reportPerformance",
      section: "help",
      keywords: ["performance", "slow", "report", "bug", "problem"],
    },
    { id: "tivra-status", labelKey: "status", section: "help", keywords: ["status", "uptime", "health", "outage"] },
    { id: "send-feedback", labelKey: "sendFeedback", section: "help", keywords: ["feedback", "suggestion", "idea"] },
    { id: "contact-support", labelKey: "contactSupport", section: "help", keywords: ["support", "help", "contact", "email"] },
    ctx.desktop && { id: "about-tivra", labelKey: "about", section: "help", keywords: ["about", "version", "update", "build"] },
  ];
  return list.filter((entry): entry is PaletteCommandDef => entry !== false);
}

/** "General" when the screen offers commands of its own, else "Actions". */
export function globalHeadingKey(commands: readonly PaletteCommandDef[]): "general" | "actions" {
  return commands.some((command) => command.section === "contextual") ? "general" : "actions";
}
