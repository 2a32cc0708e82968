// The sale screen's catalogue: how many products a page holds so the first
// page fills the visible grid, how a cart line is laid out at a width, and
// which products can be sold.
import { isInStock } from "./stock";
import type { CatalogProduct } from "../offline/records";

export type CatalogueLayout = "full" | "compact";

export interface ScreenSize {
  width: number;
  height: number;
}

/** A screen at least 768 px wide that is at most 1,199 px wide or at most 700 px high. */
export function isDenseScreen(screen: ScreenSize): boolean {
  return screen.width >= 768 && (screen.width <= 1199 || screen.height <= 700);
}

interface TileMetrics {
  minWidth: number;
  height: number;
  gap: number;
  prefetchRows: number;
}

function metrics(layout: CatalogueLayout, screen: ScreenSize): TileMetrics {
  const dense = isDenseScreen(screen);
  if (layout === "compact") return { minWidth: dense ? 200 : 220, height: dense ? 44 : 48, gap: 6, prefetchRows: 6 };
  return { minWidth: dense ? 120 : screen.width >= 640 ? 160 : 130, height: dense ? 120 : 130, gap: 8, prefetchRows: 2 };
}

export const FIRST_PAGE_SIZE = 20;
const MIN_PAGE = 12;
const MAX_PAGE = 100;

/** The page size for the list's box; 20 before the box is measured. */
export function cataloguePageSize(layout: CatalogueLayout, box: { width: number; height: number } | null, screen: ScreenSize): number {
  if (!box) return FIRST_PAGE_SIZE;
  const m = metrics(layout, screen);
  const columns = Math.max(0, Math.floor((box.width + m.gap) / (m.minWidth + m.gap)));
  const rows = Math.max(0, Math.floor((box.height + m.gap) / (m.height + m.gap)));
  return Math.min(MAX_PAGE, Math.max(MIN_PAGE, columns * (rows + m.prefetchRows)));
}

export type CartRowLayout = "row" | "stacked" | "narrow";

/** A cart line's layout at the panel's width; amounts in lira and lines with packs need more room. */
export function cartRowLayout(panelWidth: number, amountsInLira: boolean, someLineHasPacks: boolean): CartRowLayout {
  const amount = amountsInLira ? 128 : 96;
  const pack = someLineHasPacks ? 208 : 160;
  const base = 38 + 44 + 136 + 6 + amount;
  if (panelWidth >= base + 6 + pack + 6 + amount) return "row";
  if (panelWidth >= base + 6 + amount) return "stacked";
  return "narrow";
}

/**
 * Whether a product can be sold: the offline catalogue's own stock rule (no
 * stock tracking, servings left of a recipe, or stock in a variant), so the
 * grid greys exactly what the local listing filters out.
 */
export const isAvailable: (product: CatalogProduct) => boolean = isInStock;

/** "Sold Out" shows when a product cannot be sold and has no servings left. */
export function isSoldOut(product: CatalogProduct): boolean {
  return !isAvailable(product) && product.availableServings === 0;
}

/** The catalogue's share of the sale screen's width, in percent. */
export const CATALOGUE_PERCENT = { min: 10, max: 75, initial: 60, step: 2 } as const;

/** Where the share is kept: per till and per person, so each cashier finds their own. */
export function cataloguePercentKey(terminalId: string | null, userId: string | null): string {
  return `pos:sale:catalogPercent:${terminalId ?? "browser"}:${userId ?? "anyone"}`;
}

/** A stored or dragged share within the allowed range; anything unreadable is the initial share. */
export function clampCataloguePercent(value: unknown): number {
  const n = typeof value === "string" && value.trim() !== "" ? Number(value) : typeof value === "number" ? value : NaN;
  if (!Number.isFinite(n)) return CATALOGUE_PERCENT.initial;
  return Math.min(CATALOGUE_PERCENT.max, Math.max(CATALOGUE_PERCENT.min, Math.round(n * 10) / 10));
}

/** The share a pointer at `x` gives, measured from the start side (the right in right-to-left). */
export function percentAtPointer(x: number, box: { left: number; width: number }, rtl: boolean): number {
  if (!(box.width > 0)) return CATALOGUE_PERCENT.initial;
  const fromStart = rtl ? box.left + box.width - x : x - box.left;
  return clampCataloguePercent((fromStart / box.width) * 100);
}

/** The arrow keys on the handle: the one towards the cart widens the catalogue. */
export function percentAfterKey(current: number, key: string, rtl: boolean): number | null {
  const widen = rtl ? "ArrowLeft" : "ArrowRight";
  const narrow = rtl ? "ArrowRight" : "ArrowLeft";
  if (key === widen) return clampCataloguePercent(current + CATALOGUE_PERCENT.step);
  if (key === narrow) return clampCataloguePercent(current - CATALOGUE_PERCENT.step);
  if (key === "Enter") return CATALOGUE_PERCENT.initial;
  return null;
}
