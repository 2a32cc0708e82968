// The sizes chooser: a product with several variants. The attributes with
// the fewest values are filters above; the last one is the grid of variants,
// cheapest first, each with its price and stock. Choosing a variant adds it,
// or opens the options chooser when the product has options.
import { useMemo, useState, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import type { CatalogueVariant, ProductDetails } from "../../../../../contract/server";
import {
  amountText,
  attributeOrder,
  chooseFilter,
  gridVariants,
  initialFilters,
  shownPrice,
  valuesOf,
  type ChooserVariant,
  type PricingContext,
} from "../../../domain/till-core";
import { nameIn } from "../product-names";
import { ChooserDialog } from "../../../platform/dialogs/chooser-dialog";
import { ProductDetailsSheet } from "./product-details";
import { useProduct } from "./use-product";

export interface SizesChooserProps {
  productId: string;
  registerId: string;
  businessId: string | null;
  pricing: PricingContext;
  optionsAsked: boolean;
  onAdd: (variant: CatalogueVariant, product: ProductDetails, name: string) => Promise<string | null>;
  onOptions: (variant: CatalogueVariant, product: ProductDetails, name: string) => void;
  onClose: () => void;
}

const isAvailable = (product: ProductDetails, variant: CatalogueVariant) =>
  product.stockTracking === "not_tracked" || variant.availableStock === null || variant.availableStock > 0;

export function SizesChooser({ productId, registerId, businessId, pricing, optionsAsked, onAdd, onOptions, onClose }: SizesChooserProps) {
  const { t, i18n } = useTranslation("pos");
  const product = useProduct(productId, registerId, businessId);
  const details = product.data ?? null;
  const name = details ? nameIn(i18n.language, details) : "";
  const variants: ChooserVariant[] = useMemo(
    () =>
      (details?.variants ?? []).map((v) => ({
        id: v.id,
        attributes: v.attributes ?? {},
        price: Number(v.priceUsd),
        available: isAvailable(details!, v),
      })),
    [details],
  );
  const order = useMemo(() => attributeOrder(variants), [variants]);
  const filters = order.slice(0, -1);
  const gridAttribute = order[order.length - 1];
  const [chosen, setChosen] = useState<Record<string, string> | null>(null);
  const filterValues = chosen ?? initialFilters(variants, filters);
  const grid = gridVariants(variants, filterValues, gridAttribute);
  const [adding, setAdding] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [showingDetails, setShowingDetails] = useState(false);

  const choose = async (variantId: string) => {
    const variant = details?.variants.find((v) => v.id === variantId);
    if (!details || !variant || adding) return;
    if (details.hasModifiers && optionsAsked) {
      onOptions(variant, details, name);
      return;
    }
    setAdding(variantId);
    setError(null);
    const failure = await onAdd(variant, details, name);
    setAdding(null);
    if (failure) setError(failure);
  };

  const lowest = variants.length ? Math.min(...variants.map((v) => v.price)) : 0;
  return (
    <ChooserDialog
      title={details ? name : t("sale.chooser.loading")}
      description={
        details
          ? amountText(
              shownPrice(
                details,
                details.variants.find((v) => Number(v.priceUsd) === lowest),
                pricing,
              ).amount,
              pricing.currency,
            )
          : null
      }
      onClose={onClose}
      wide
    >
      {product.isError ? <p className="chooser-error">{t("sale.chooser.productFailed")}</p> : null}
      <div className="sizes-keys" onKeyDown={moveBetweenChoices}>
        {filters.map((filter) => {
          const values = valuesOf(variants, filter);
          return (
            <div key={filter} className="chooser-filter" role="radiogroup" aria-label={filter} data-sizes-row="filter">
              {values.length === 1 ? (
                <span className="chooser-filter-single">
                  {filter}: {values[0]}
                </span>
              ) : (
                values.map((value) => (
                  <button
                    key={value}
                    type="button"
                    role="radio"
                    aria-checked={filterValues[filter] === value}
                    className="chip"
                    onClick={() => setChosen(chooseFilter(variants, filters, filterValues, filter, value))}
                  >
                    {value}
                  </button>
                ))
              )}
            </div>
          );
        })}
        <div className="sizes-grid" data-sizes-row="grid">
          {grid.map((cell) => {
            const variant = details!.variants.find((v) => v.id === cell.id)!;
            const price = shownPrice(details!, variant, pricing);
            // A product sized by one attribute names its variants in the cashier's language where it can.
            const value = cell.attributes[gridAttribute ?? ""] ?? "";
            const label = !gridAttribute
              ? t("sale.sizes.addToCart")
              : order.length === 1
                ? nameIn(i18n.language, { ...variant, name: value })
                : value;
            return (
              <button key={cell.id} type="button" className="sizes-cell" disabled={!cell.available} onClick={() => void choose(cell.id)}>
                <span className="sizes-value">{adding === cell.id ? t("sale.sizes.adding") : label}</span>
                <span className="sizes-price">{adding === cell.id ? "…" : amountText(price.amount, price.currency)}</span>
                {details!.stockTracking === "tracked" && variant.availableStock !== null ? (
                  <span className="sizes-stock">{t("sale.sizes.stock", { count: variant.availableStock })}</span>
                ) : null}
              </button>
            );
          })}
        </div>
      </div>
      {error ? (
        <p className="chooser-error" role="alert">
          {error}
        </p>
      ) : null}
      {details ? (
        <button type="button" className="chooser-secondary sizes-details" onClick={() => setShowingDetails(true)}>
          {t("sale.catalogue.menu.details")}
        </button>
      ) : null}
      {showingDetails ? (
        <ProductDetailsSheet
          productId={productId}
          name={name}
          registerId={registerId}
          businessId={businessId}
          pricing={pricing}
          onClose={() => setShowingDetails(false)}
        />
      ) : null}
    </ChooserDialog>
  );
}

/** Cells in a row of the grid; Up and Down move by a row. */
const GRID_COLUMNS = 4;

const enabledIn = (row: Element) => [...row.querySelectorAll<HTMLButtonElement>("button:not(:disabled)")];

/**
 * The chooser by keyboard. In the filters, Left and Right move within one,
 * Down goes to the next filter (from the last into the grid) and Up to the
 * one before. In the grid, Left and Right move by a cell, Up and Down by a
 * row, and Up from the first row goes back to the last filter. Enter is the
 * focused button's own.
 */
export function moveBetweenChoices(event: KeyboardEvent<HTMLElement>) {
  const rows = [...event.currentTarget.querySelectorAll<HTMLElement>("[data-sizes-row]")].filter((row) => enabledIn(row).length > 0);
  const focused = document.activeElement;
  const rowAt = rows.findIndex((row) => row.contains(focused));
  if (rowAt < 0 || !(focused instanceof HTMLButtonElement)) return;
  const row = rows[rowAt]!;
  const inGrid = row.dataset.sizesRow === "grid";
  const enterRow = (index: number) => {
    const target = rows[index];
    if (!target) return;
    const buttons = enabledIn(target);
    const chosen = target.dataset.sizesRow === "grid" ? null : buttons.find((b) => b.getAttribute("aria-checked") === "true");
    (chosen ?? buttons[0])?.focus();
  };
  const forward = (event.key === "ArrowRight") !== (document.documentElement.dir === "rtl");
  if (event.key === "ArrowLeft" || event.key === "ArrowRight") {
    const buttons = enabledIn(row);
    const at = buttons.indexOf(focused);
    const next = at + (forward ? 1 : -1);
    // A filter's values go round; the grid stops at its ends.
    (inGrid ? buttons[next] : buttons[(next + buttons.length) % buttons.length])?.focus();
  } else if (event.key === "ArrowDown" || event.key === "ArrowUp") {
    const down = event.key === "ArrowDown";
    if (!inGrid) enterRow(rowAt + (down ? 1 : -1));
    else {
      const cells = [...row.querySelectorAll<HTMLButtonElement>("button")];
      const target = cells.indexOf(focused) + (down ? GRID_COLUMNS : -GRID_COLUMNS);
      if (target < 0) enterRow(rowAt - 1);
      else if (cells[target] && !cells[target].disabled) cells[target].focus();
    }
  } else return;
  event.preventDefault();
}
