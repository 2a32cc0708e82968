// The till's keyboard: key strings, the table of shortcuts, the matcher that
// turns a key press into a shortcut whatever the keyboard layout, the rule
// for presses inside text fields, the refusals of shortcuts not allowed, and
// the two-key navigation chords. Key presses arrive as plain records, so the
// rules know nothing of the DOM.

export interface KeyPress {
  key: string;
  code?: string;
  ctrlKey?: boolean;
  metaKey?: boolean;
  shiftKey?: boolean;
  altKey?: boolean;
  repeat?: boolean;
}

export interface KeyString {
  mod: boolean;
  shift: boolean;
  alt: boolean;
  base: string;
}

const NAMED_KEYS = new Set([
  "escape",
  "enter",
  "backspace",
  "delete",
  "insert",
  "tab",
  "space",
  "home",
  "end",
  "pageup",
  "pagedown",
  "arrowup",
  "arrowdown",
  "arrowleft",
  "arrowright",
  ...Array.from({ length: 12 }, (_, i) => `f${i + 1}`),
]);

function readModifiers(words: string[]): Omit<KeyString, "base"> | null {
  const out = { mod: false, shift: false, alt: false };
  for (const word of words.map((w) => w.toLowerCase())) {
    if (word === "ctrl" || word === "cmd" || word === "meta" || word === "mod") out.mod = true;
    else if (word === "shift") out.shift = true;
    else if (word === "alt" || word === "option") out.alt = true;
    else return null;
  }
  return out;
}

function splitKeyString(text: string): { words: string[]; base: string } {
  if (text.length > 1 && text.endsWith("+"))
    return {
      words: text
        .slice(0, -1)
        .split("+")
        .filter((w) => w !== ""),
      base: "+",
    };
  const parts = text.split("+");
  return { words: parts.slice(0, -1), base: parts[parts.length - 1]! };
}

/** Reads a key string ("Ctrl+Shift+P", "Ctrl++", "F10"); null when it is not a valid one. */
export function parseKeyString(text: string): KeyString | null {
  const { words, base } = splitKeyString(text);
  const modifiers = readModifiers(words);
  const lower = base.toLowerCase();
  if (!modifiers || lower === "" || (lower.length > 1 && !NAMED_KEYS.has(lower))) return null;
  return { ...modifiers, base: lower };
}

const isLetterOrDigit = (base: string) => /^[a-z0-9]$/.test(base);
const isFunctionKey = (base: string) => /^f([1-9]|1[0-2])$/.test(base);

function pressedKey(press: KeyPress): string {
  return press.key === " " ? "space" : press.key.toLowerCase();
}

function modifiersMatch(def: KeyString, press: KeyPress, shiftExact: boolean): boolean {
  const mod = !!(press.ctrlKey || press.metaKey);
  if (def.mod !== mod || def.alt !== !!press.altKey) return false;
  return shiftExact ? def.shift === !!press.shiftKey : !def.shift || !!press.shiftKey;
}

function matchesByValue(def: KeyString, press: KeyPress): boolean {
  if (def.base !== pressedKey(press)) return false;
  const shiftExact = isLetterOrDigit(def.base) || def.base.length > 1;
  return modifiersMatch(def, press, shiftExact);
}

/** The physical key of a letter or digit base: "KeyP", "Digit0". */
function physicalCode(base: string): string {
  return /^[0-9]$/.test(base) ? `Digit${base}` : `Key${base.toUpperCase()}`;
}

function matchesByCode(def: KeyString, physical: string, press: KeyPress): boolean {
  return press.code === physical && modifiersMatch(def, press, true);
}

export type ShortcutCategory = "Sale" | "Navigation" | "General";

export interface ShortcutDef {
  /** Names the description ("shortcuts.description.<id>") and the handler. */
  id: string;
  key: string;
  category: ShortcutCategory;
  global?: boolean;
  descriptive?: boolean;
  permission?: string;
  needsShift?: boolean;
  /** A physical key string ("Ctrl+Slash") matched by the key's code. */
  code?: string;
  /** A shorter text for refusals ("shortcuts.action.<action>"). */
  action?: string;
  /** Listed only inside the desktop shell. */
  shellOnly?: boolean;
  /** The in-page event the handler raises, with its detail. */
  event?: { name: string; detail?: unknown };
  /** The route the handler goes to. */
  route?: string;
}

export interface FieldContext {
  /** The key was pressed in a text input or a text area. */
  inTextField: boolean;
  /** That field holds text. */
  fieldHasText: boolean;
}

function firesIn(def: ShortcutDef, parsed: KeyString, field: FieldContext): boolean {
  if (!field.inTextField) return true;
  if ((parsed.base === "backspace" || parsed.base === "delete") && field.fieldHasText) return false;
  return !!def.global || parsed.base === "escape" || isFunctionKey(parsed.base);
}

/**
 * The entry a key press fires, or null: first by the key's value, then by its
 * physical key, so Ctrl+P still works when the layout types an Arabic letter.
 */
export function matchShortcut(defs: readonly ShortcutDef[], press: KeyPress, field: FieldContext): ShortcutDef | null {
  if (press.repeat || !press.key) return null;
  const live = defs.filter((def) => !def.descriptive);
  for (const def of live) {
    const parsed = parseKeyString(def.key);
    if (parsed && matchesByValue(parsed, press) && firesIn(def, parsed, field)) return def;
  }
  const otherLayout = press.key.length === 1 && !/^[a-z0-9]$/i.test(press.key);
  for (const def of live) {
    const parsed = parseKeyString(def.key);
    if (!parsed) continue;
    let physical: { key: KeyString; code: string } | null = null;
    if (def.code) {
      const { words, base } = splitKeyString(def.code);
      const modifiers = readModifiers(words);
      if (modifiers) physical = { key: { ...modifiers, base }, code: base };
    } else if (otherLayout && (parsed.mod || parsed.alt) && isLetterOrDigit(parsed.base)) {
      physical = { key: parsed, code: physicalCode(parsed.base) };
    }
    if (physical && matchesByCode(physical.key, physical.code, press) && firesIn(def, parsed, field)) return def;
  }
  return null;
}

/** A key string as the sheet and the refusals show it: "⌘" on a Mac, "Ctrl+" elsewhere. */
export function displayKey(key: string, mac: boolean): string {
  return key.replace(/^(ctrl|cmd|meta|mod)\+/i, mac ? "⌘" : "Ctrl+");
}

export type ShortcutOutcome =
  | { kind: "run" }
  /** Only the browser's default is prevented: the entry has no handler here. */
  | { kind: "inactive" }
  | { kind: "refuse"; key: "shortcuts.refusal.role" | "shortcuts.refusal.shift"; params: { key: string; action: { key: string } } };

export interface ShortcutContext {
  shiftOpen: boolean;
  hasPermission(permission: string): boolean;
  hasHandler(def: ShortcutDef): boolean;
  mac: boolean;
}

function actionText(def: ShortcutDef): { key: string } {
  return { key: def.action ? `shortcuts.action.${def.action}` : `shortcuts.description.${def.id}` };
}

/** What a matched entry does for this user: run, refuse with a sentence, or nothing but stop the default. */
export function shortcutOutcome(def: ShortcutDef, ctx: ShortcutContext): ShortcutOutcome {
  const params = { key: displayKey(def.key, ctx.mac), action: actionText(def) };
  const allowed = !def.permission || ctx.hasPermission(def.permission);
  if (!ctx.shiftOpen) {
    if (def.needsShift) return { kind: "refuse", key: allowed ? "shortcuts.refusal.shift" : "shortcuts.refusal.role", params };
    if (def.category !== "General" || !ctx.hasHandler(def)) return { kind: "inactive" };
  }
  if (!allowed) return { kind: "refuse", key: "shortcuts.refusal.role", params };
  return ctx.hasHandler(def) ? { kind: "run" } : { kind: "inactive" };
}

const pay = (mode: string) => ({ name: "pos:open-payment", detail: { mode } });

/** The till's shortcuts, in the order the sheet lists them. */
export const TILL_SHORTCUTS: readonly ShortcutDef[] = [
  { id: "newSale", key: "F1", category: "Sale", global: true },
  { id: "searchProducts", key: "F2", category: "Sale", global: true, route: "/sale" },
  { id: "voidCart", key: "Ctrl+Backspace", category: "Sale", global: true },
  { id: "holdOrder", key: "Ctrl+H", category: "Sale", global: true },
  {
    id: "applyDiscount",
    key: "Ctrl+D",
    category: "Sale",
    global: true,
    action: "applyDiscount",
    permission: "pos.sale.create",
    event: { name: "pos:apply-discount" },
  },
  { id: "removeSelected", key: "Delete", category: "Sale", descriptive: true },
  { id: "openPayment", key: "Ctrl+P", category: "Sale", global: true, event: pay("pay") },
  { id: "payNoReceipt", key: "Ctrl+Shift+P", category: "Sale", global: true, event: pay("pay-no-receipt") },
  { id: "quickCash", key: "F10", category: "Sale", global: true, event: pay("quick") },
  { id: "quickCashNoReceipt", key: "Shift+F10", category: "Sale", global: true, event: pay("quick-no-receipt") },
  { id: "printLastReceipt", key: "F6", category: "Sale", global: true, event: { name: "pos:print-last-receipt" } },
  { id: "printBill", key: "F7", category: "Sale", global: true, event: { name: "pos:print-bill" } },
  { id: "calculator", key: "F4", category: "General", global: true },
  { id: "openDrawer", key: "Ctrl+Shift+O", category: "Sale", global: true, permission: "pos.cash.drop", needsShift: true },
  { id: "chooseCustomer", key: "Ctrl+Shift+C", category: "Sale", global: true, event: { name: "pos:open-customer-picker" } },
  { id: "lineNote", key: "Ctrl+Shift+N", category: "Sale", global: true, event: { name: "pos:edit-line-note" } },
  {
    id: "sellToEmployee",
    key: "Ctrl+Shift+E",
    category: "Sale",
    global: true,
    action: "sellToEmployee",
    permission: "pos.sale.employee",
    event: { name: "pos:sell-to-employee" },
  },
  { id: "deliveryDetails", key: "Ctrl+Shift+D", category: "Sale", global: true, event: { name: "pos:delivery-details" } },
  { id: "clearSelection", key: "Alt+Backspace", category: "Sale", global: true, event: { name: "pos:clear-line-selection" } },
  { id: "focusSearch", key: "Ctrl+B", category: "Sale", global: true, route: "/sale" },
  { id: "goToBarcode", key: "Tab", category: "Sale", descriptive: true },
  { id: "cartFromBarcode", key: "↑ / ↓", category: "Sale", descriptive: true },
  { id: "navigate", key: "↑↓←→", category: "Sale", descriptive: true },
  { id: "select", key: "Enter", category: "Sale", descriptive: true },
  { id: "toggleSelection", key: "Space", category: "Sale", descriptive: true },
  { id: "adjustQuantity", key: "+/−", category: "Sale", descriptive: true },
  { id: "changePack", key: "Tab → ↑↓", category: "Sale", descriptive: true },
  { id: "printReceipt", key: "P", category: "Sale", descriptive: true },
  { id: "openOrders", key: "F3", category: "Navigation", global: true, route: "/open-orders" },
  { id: "returns", key: "F5", category: "Navigation", global: true, route: "/returns" },
  { id: "cashManagement", key: "F8", category: "Navigation", global: true, route: "/cash" },
  { id: "userManagement", key: "F9", category: "Navigation", global: true, permission: "pos.user.view", route: "/users" },
  { id: "toggleAdmin", key: "Ctrl+\\", category: "Navigation", global: true },
  { id: "commandPalette", key: "Ctrl+K", category: "General", global: true },
  { id: "settings", key: "Ctrl+,", category: "Navigation", global: true, route: "/settings" },
  { id: "displaySmaller", key: "Ctrl+-", category: "General", descriptive: true, shellOnly: true },
  { id: "displayLarger", key: "Ctrl++", category: "General", descriptive: true, shellOnly: true },
  { id: "displayReset", key: "Ctrl+0", category: "General", descriptive: true, shellOnly: true },
  { id: "lockScreen", key: "Ctrl+L", category: "General", global: true },
  { id: "switchMode", key: "Ctrl+Shift+M", category: "Navigation", global: true, permission: "admin.dashboard.view", route: "/home" },
  { id: "showShortcuts", key: "Ctrl+/", category: "General", global: true },
  { id: "showShortcutsHelp", key: "?", category: "General" },
  { id: "closeDialog", key: "Escape", category: "General", global: true },
];

/** The in-page events between the till's screens. */
export const TILL_EVENTS = {
  openPayment: "pos:open-payment",
  printLastReceipt: "pos:print-last-receipt",
  printBill: "pos:print-bill",
  openCustomerPicker: "pos:open-customer-picker",
  editLineNote: "pos:edit-line-note",
  sellToEmployee: "pos:sell-to-employee",
  deliveryDetails: "pos:delivery-details",
  applyDiscount: "pos:apply-discount",
  holdOrder: "pos:hold-order",
  showShortcuts: "pos:show-shortcuts",
  navigate: "pos:navigate",
  scannedCode: "pos:scanned-code",
  clearLineSelection: "pos:clear-line-selection",
} as const;

export interface ChordDef {
  id: string;
  first: string;
  second: string;
  route: string | null;
  permission?: string;
  /** Offered at the till. */
  atTill: boolean;
}

const chord = (second: string, id: string, route: string | null, permission?: string, atTill = true): ChordDef => ({
  id,
  first: "g",
  second,
  route,
  permission,
  atTill,
});

/** The "Navigation" chords: "g" then a letter. */
export const TILL_CHORDS: readonly ChordDef[] = [
  chord("s", "goToSale", "/sale"),
  chord("r", "goToReturns", "/returns"),
  chord("c", "goToCash", "/cash"),
  chord("t", "goToTransactions", "/transactions"),
  chord("e", "goToReports", "/reports"),
  chord("h", "goToOpenOrders", "/open-orders"),
  chord("p", "goToProducts", "/products", "admin.catalog.view"),
  chord("i", "goToInventory", "/inventory", "admin.inventory.view"),
  chord("o", "goToOrders", "/orders", "admin.orders.view"),
  chord("d", "goToDashboard", "/dashboard", "admin.dashboard.view"),
  chord("w", "goToHome", "/home", undefined, false),
  chord("u", "goToUsers", "/users", "pos.user.view"),
  chord("m", "goToModules", "/modules", "admin.modules.view"),
  chord("x", "switchMode", "/home", "admin.dashboard.view"),
];

export const CHORD_WINDOW_MS = 1500;

export type ChordStep = { kind: "none" } | { kind: "pending"; first: string } | { kind: "cancelled" } | { kind: "run"; chord: ChordDef };

/** The letter a key stands for, by value or by physical key, so chords work under any layout. */
function chordLetter(press: KeyPress): string | null {
  const value = press.key.toLowerCase();
  if (/^[a-z0-9]$/.test(value)) return value;
  const physical = /^(?:Key([A-Z])|Digit([0-9]))$/.exec(press.code ?? "");
  return physical ? (physical[1] ?? physical[2]!).toLowerCase() : null;
}

/** Two-key chords: a first key opens a 1.5-second window for the second. */
export class ChordTracker {
  private pending: { first: string; at: number } | null = null;

  constructor(
    private readonly chords: readonly ChordDef[],
    private readonly now: () => number,
  ) {}

  /** The first key waiting for its second, while the window is open. */
  pendingFirst(): string | null {
    if (this.pending && this.now() - this.pending.at > CHORD_WINDOW_MS) this.pending = null;
    return this.pending?.first ?? null;
  }

  /** Feeds a key without modifiers pressed outside text inputs; `allowed` filters by shift and permission. */
  key(press: KeyPress, allowed: (chord: ChordDef) => boolean): ChordStep {
    if (press.ctrlKey || press.metaKey || press.altKey || press.repeat) return { kind: "none" };
    const first = this.pendingFirst();
    if (first !== null) {
      this.pending = null;
      if (press.key === "Escape") return { kind: "cancelled" };
      const letter = chordLetter(press);
      const found = this.chords.find((c) => c.first === first && c.second === letter && allowed(c));
      return found ? { kind: "run", chord: found } : { kind: "none" };
    }
    const letter = chordLetter(press);
    if (letter && this.chords.some((c) => c.first === letter && allowed(c))) {
      this.pending = { first: letter, at: this.now() };
      return { kind: "pending", first: letter };
    }
    return { kind: "none" };
  }
}
