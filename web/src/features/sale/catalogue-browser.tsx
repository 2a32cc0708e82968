// The catalogue half of the sale screen: category chips, the deals chip and
// the stock filter (on a narrow screen, a bar with the order type and the
// category as drop-downs), the pinned band, and the grid of products as tiles or
// rows, paged by the size of the visible grid and loaded further as the
// cashier scrolls. A tap hands the product to the sale flow.
import { Info } from "lucide-react";
import {
  memo,
  useCallback,
  useEffect,
  useMemo,
  useRef,
  useState,
  type CSSProperties,
  type Dispatch,
  type KeyboardEvent,
  type ReactNode,
  type SetStateAction,
} from "react";
import { useTranslation } from "react-i18next";
import type { CatalogueProduct } from "../../../../contract/server";
import {
  amountText,
  cataloguePageSize,
  isAvailable,
  isSoldOut,
  shownPrice,
  type CatalogueLayout,
  type PricingContext,
} from "../../domain/till-core";
import type { CatalogProduct } from "../../domain/offline/records";
import { hasPermission } from "../../domain/account/permissions";
import { usePage } from "../../platform/session/page-objects";
import {
  useCatalogueProducts,
  useCatalogueTotal,
  useCategories,
  useDeals,
  useLocalPreview,
  usePinToggle,
  usePinnedProducts,
} from "./catalogue-source";
import { nameIn } from "./product-names";
import { ContextMenu, menuPoint, useContextMenu, type MenuEntry } from "../../platform/lib/context-menu";
import { splitPartOf, type SplitPartChoice } from "./choosers/split-chooser";
import { NarrowSaleBar } from "./narrow-sale";
import { useSalePrefs } from "./sale-prefs";
import { CategoryIcon, chipColour } from "./category-icon";

const available = (product: CatalogueProduct) => isAvailable(product as unknown as CatalogProduct);

export interface CatalogueBrowserProps {
  registerId: string;
  businessId: string | null;
  search: string;
  /** The catalogue's own search field's text, once the cashier stops typing. */
  onSearch: (text: string) => void;
  /** The hint under the catalogue for the part of the screen that has focus. */
  hint: string | null;
  pricing: PricingContext;
  onTap: (product: CatalogueProduct, name: string, available: boolean) => void;
  onDeal: (bundleId: string) => void;
  onDetails: (product: CatalogueProduct, name: string) => void;
  /** Opens the half-and-half chooser for the category, with a first flavour when one was chosen. */
  onSplit: ((category: string | null, first: SplitPartChoice | null) => void) | null;
  /** On a narrow screen the chips give way to a bar that holds this chooser of the order type beside the category's. */
  narrowBar?: { orderType: ReactNode } | null;
}

const ALL_CHOICE = "all";
const DEALS_CHOICE = "deals";
const CATEGORY_CHOICE = "category:";

/** The product's right-click menu: add, pin or unpin for whoever may change the catalogue, details, half-and-half. */
function useProductMenu(
  registerId: string,
  businessId: string | null,
  { onTap, onDetails, onSplit }: Pick<CatalogueBrowserProps, "onTap" | "onDetails" | "onSplit">,
) {
  const { t } = useTranslation("pos");
  const productMenu = useContextMenu();
  const openMenu = productMenu.open;
  const pinned = usePinnedProducts(registerId, businessId);
  const pinnedIds = pinned.ids;
  const canPin = hasPermission(
    usePage().session((state) => state.user),
    "admin.catalog.update",
  );
  const setPinned = usePinToggle(businessId);
  const onMenu = useCallback(
    (product: CatalogueProduct, name: string, at: { x: number; y: number }) => {
      const canSell = available(product);
      const isPinned = pinnedIds.includes(product.id);
      const entries: MenuEntry[] = [
        { label: t("sale.catalogue.menu.add"), run: () => onTap(product, name, canSell), disabled: !canSell },
        ...(canPin
          ? [
              {
                label: t(isPinned ? "sale.catalogue.menu.unpin" : "sale.catalogue.menu.pin"),
                run: () => setPinned({ productId: product.id, pinned: !isPinned }),
              },
            ]
          : []),
        { label: t("sale.catalogue.menu.details"), run: () => onDetails(product, name) },
      ];
      const only = product.variants.length === 1 ? product.variants[0] : undefined;
      if (onSplit && product.productType !== "weighted")
        entries.push({
          label: t("sale.catalogue.menu.split"),
          run: () => onSplit(product.category, only ? splitPartOf(product, only, name) : null),
        });
      openMenu({ ...at, entries });
    },
    [openMenu, onTap, onDetails, onSplit, t, pinnedIds, canPin, setPinned],
  );
  return { productMenu, pinned, onMenu };
}

interface CatalogueQuery {
  registerId: string;
  businessId: string | null;
  search: string;
  category: string | null;
  onlyInStock: boolean;
}

/**
 * The products for the grid, a page the size of the visible grid at a time,
 * the next page loaded as the marker under the grid scrolls into view; the
 * list goes back to its top whenever the search or the filter changes.
 */
function useCatalogueList(query: CatalogueQuery, layout: CatalogueLayout) {
  const [box, setBox] = useState<{ width: number; height: number } | null>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const markerRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const list = listRef.current;
    if (!list || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(([entry]) => {
      if (entry) setBox({ width: Math.round(entry.contentRect.width), height: Math.round(entry.contentRect.height) });
    });
    observer.observe(list);
    return () => observer.disconnect();
  }, []);
  const limit = cataloguePageSize(layout, box, { width: window.innerWidth, height: window.innerHeight });
  const { registerId, businessId, search, category, onlyInStock } = query;
  const products = useCatalogueProducts({ registerId, businessId, search, category, onlyInStock, limit });
  const preview = useLocalPreview(
    { registerId, businessId, search, category, onlyInStock, limit },
    products.data === undefined && products.isPending,
  );
  const loaded = useMemo(() => products.data?.pages.flatMap((page) => page.items), [products.data]);
  const items = loaded ?? preview;
  const total = useCatalogueTotal({ registerId, businessId, search, category, onlyInStock, limit }, products.data?.pages[0]?.total ?? null);

  useEffect(() => {
    listRef.current?.scrollTo?.({ top: 0 });
  }, [search, category, onlyInStock]);
  const { hasNextPage, isFetchingNextPage, fetchNextPage } = products;
  useEffect(() => {
    const marker = markerRef.current;
    if (!marker || typeof IntersectionObserver === "undefined") return;
    const observer = new IntersectionObserver(
      ([entry]) => {
        if (entry?.isIntersecting && hasNextPage && !isFetchingNextPage) void fetchNextPage();
      },
      { root: listRef.current, rootMargin: "0px 0px 400px 0px" },
    );
    observer.observe(marker);
    return () => observer.disconnect();
  }, [hasNextPage, isFetchingNextPage, fetchNextPage]);
  return { listRef, markerRef, products, items, total };
}

/** Drawn again only when what it shows changes, not with every change of the cart beside it. */
export const CatalogueBrowser = memo(function CatalogueBrowser({
  registerId,
  businessId,
  search,
  onSearch,
  hint,
  pricing,
  onTap,
  onDeal,
  onDetails,
  onSplit,
  narrowBar = null,
}: CatalogueBrowserProps) {
  const { t, i18n } = useTranslation("pos");
  const { productMenu, pinned, onMenu } = useProductMenu(registerId, businessId, { onTap, onDetails, onSplit });
  const [category, setCategory] = useState<string | null>(null);
  const { hideOutOfStock, catalogueLayout } = useSalePrefs();
  const layout = catalogueLayout.catalogue;
  const [showDeals, setShowDeals] = useState(false);
  const list = useCatalogueList({ registerId, businessId, search, category, onlyInStock: hideOutOfStock }, layout);
  const { products, items, total } = list;
  const categories = useCategories();
  const deals = useDeals();
  const categoryNames = useMemo(
    () => new Map((categories.data ?? []).map((c) => [c.name, nameIn(i18n.language, c)])),
    [categories.data, i18n.language],
  );

  const dealsShown = showDeals && search === "";
  const grid = { pricing, categoryNames, onTap, onDetails, onMenu };
  return (
    <section className="catalogue" aria-label={t("sale.catalogue.label")}>
      <CatalogueSearch search={search} onSearch={onSearch} />
      <CatalogueFilters
        narrowBar={narrowBar}
        categories={categories.data ?? []}
        dealsOffered={(deals.data?.length ?? 0) > 0}
        dealsShown={dealsShown}
        category={category}
        onCategory={setCategory}
        onDeals={setShowDeals}
        onSplit={onSplit}
      />
      {pinned.products.length > 0 && !dealsShown && search === "" ? (
        <div className="catalogue-pinned">
          <h3 className="catalogue-band-title">{t("sale.catalogue.pinned")}</h3>
          <ProductGrid products={pinned.products} layout={catalogueLayout.pinned} {...grid} />
        </div>
      ) : null}
      <div className="catalogue-list" ref={list.listRef}>
        {dealsShown ? (
          <DealList deals={deals.data ?? []} onDeal={onDeal} />
        ) : (
          <>
            <ProductGrid products={items} layout={layout} {...grid} />
            {products.isPending ? <p className="catalogue-note">{t("sale.catalogue.loading")}</p> : null}
            {products.isSuccess && items.length === 0 ? <p className="catalogue-note">{t("sale.catalogue.empty")}</p> : null}
            <div ref={list.markerRef} className="catalogue-marker" />
            {products.isFetchingNextPage ? <p className="catalogue-note">{t("sale.catalogue.loadingMore")}</p> : null}
          </>
        )}
      </div>
      {productMenu.menu ? <ContextMenu menu={productMenu.menu} label={t("sale.catalogue.menu.label")} onClose={productMenu.close} /> : null}
      {total !== null && !dealsShown ? (
        <p className="catalogue-footer">{t("sale.catalogue.count", { loaded: items.length, total })}</p>
      ) : null}
      {hint ? <p className="catalogue-hint">{hint}</p> : null}
    </section>
  );
});

type CategoryRecord = NonNullable<ReturnType<typeof useCategories>["data"]>[number];

interface CatalogueFiltersProps {
  narrowBar: CatalogueBrowserProps["narrowBar"];
  categories: CategoryRecord[];
  dealsOffered: boolean;
  dealsShown: boolean;
  category: string | null;
  onCategory: Dispatch<SetStateAction<string | null>>;
  onDeals: Dispatch<SetStateAction<boolean>>;
  onSplit: CatalogueBrowserProps["onSplit"];
}

/** What the grid shows: a category, the deals, all; on a narrow screen as the bar's drop-down beside the order type. */
function CatalogueFilters(props: CatalogueFiltersProps) {
  const { t, i18n } = useTranslation("pos");
  const { narrowBar, categories, dealsOffered, dealsShown, category, onCategory, onDeals, onSplit } = props;
  const splitChip = onSplit ? (
    <button type="button" className="chip chip-split" onClick={() => onSplit(category, null)}>
      {t("sale.catalogue.split")}
    </button>
  ) : null;
  if (narrowBar) {
    return (
      <NarrowSaleBar
        orderType={narrowBar.orderType}
        choices={[
          { key: ALL_CHOICE, label: t("sale.catalogue.all") },
          ...(dealsOffered ? [{ key: DEALS_CHOICE, label: t("sale.catalogue.deals") }] : []),
          ...categories.map((c) => ({ key: CATEGORY_CHOICE + c.name, label: nameIn(i18n.language, c) })),
        ]}
        chosen={dealsShown ? DEALS_CHOICE : category === null ? ALL_CHOICE : CATEGORY_CHOICE + category}
        onChoose={(key) => {
          onDeals(key === DEALS_CHOICE);
          onCategory(key.startsWith(CATEGORY_CHOICE) ? key.slice(CATEGORY_CHOICE.length) : null);
        }}
      >
        {splitChip}
        <QuietChips />
      </NarrowSaleBar>
    );
  }
  return (
    <div className="catalogue-chips" role="toolbar" aria-label={t("sale.catalogue.categories")}>
      {dealsOffered ? (
        <button type="button" className="chip" aria-pressed={dealsShown} onClick={() => onDeals((shown) => !shown)}>
          {t("sale.catalogue.deals")}
        </button>
      ) : null}
      {splitChip}
      <button
        type="button"
        className="chip"
        aria-pressed={category === null && !dealsShown}
        onClick={() => {
          onCategory(null);
          onDeals(false);
        }}
      >
        {t("sale.catalogue.all")}
      </button>
      {categories.map((c) => (
        <button
          key={c.name}
          type="button"
          className="chip chip-category"
          style={chipColour(c.color) ? ({ "--chip-colour": chipColour(c.color) } as CSSProperties) : undefined}
          aria-pressed={category === c.name && !dealsShown}
          onClick={() => {
            onDeals(false);
            onCategory((current) => (current === c.name ? null : c.name));
          }}
        >
          <CategoryIcon name={c.icon} />
          {nameIn(i18n.language, c)}
        </button>
      ))}
      <QuietChips />
    </div>
  );
}

/** The cashier's own view of the grid: whether sold-out products show, and tiles or rows. */
function QuietChips() {
  const { t } = useTranslation("pos");
  const { hideOutOfStock, setHideOutOfStock, catalogueLayout, setCatalogueLayout } = useSalePrefs();
  const layout = catalogueLayout.catalogue;
  return (
    <>
      <button type="button" className="chip chip-quiet" onClick={() => setHideOutOfStock(!hideOutOfStock)}>
        {hideOutOfStock ? t("sale.catalogue.showOutOfStock") : t("sale.catalogue.hideOutOfStock")}
      </button>
      <button
        type="button"
        className="chip chip-quiet"
        onClick={() => setCatalogueLayout("catalogue", layout === "full" ? "compact" : "full")}
      >
        {layout === "full" ? t("sale.catalogue.asRows") : t("sale.catalogue.asTiles")}
      </button>
    </>
  );
}

const SEARCH_MS = 300;

/**
 * The catalogue's own search field; it also shows a search that came from the
 * scan field. Only the cashier's own typing is sent back as a search, so a
 * search taken over from the scan field is never sent again late.
 */
function CatalogueSearch({ search, onSearch }: { search: string; onSearch: (text: string) => void }) {
  const { t } = useTranslation("pos");
  const [text, setText] = useState(search);
  const [shown, setShown] = useState(search);
  if (search !== shown) {
    setShown(search);
    if (text.trim() !== search) setText(search);
  }
  const timer = useRef<number | null>(null);
  const stop = () => {
    if (timer.current !== null) window.clearTimeout(timer.current);
    timer.current = null;
  };
  useEffect(() => stop, []);
  const type = (next: string) => {
    setText(next);
    stop();
    timer.current = window.setTimeout(() => onSearch(next.trim()), SEARCH_MS);
  };
  return (
    <div className="catalogue-search-row">
      <input
        className="catalogue-search"
        type="search"
        autoComplete="off"
        maxLength={200}
        placeholder={t("sale.catalogue.searchPlaceholder")}
        aria-label={t("sale.catalogue.search")}
        value={text}
        onChange={(event) => type(event.target.value)}
        onKeyDown={(event) => {
          // Enter searches at once rather than after the pause.
          if (event.key === "Enter") {
            event.preventDefault();
            stop();
            onSearch(text.trim());
          }
        }}
      />
      {text !== "" && text.trim() === "" ? (
        <p className="catalogue-note" role="status">
          {t("sale.catalogue.spacesOnly")}
        </p>
      ) : null}
    </div>
  );
}

function DealList({ deals, onDeal }: { deals: { id: string; name: string; priceUsd: string }[]; onDeal: (id: string) => void }) {
  const { t } = useTranslation("pos");
  if (deals.length === 0) return <p className="catalogue-note">{t("sale.catalogue.noDeals")}</p>;
  return (
    <div className="product-grid product-grid-full">
      {deals.map((deal) => (
        <button key={deal.id} type="button" className="product-tile" onClick={() => onDeal(deal.id)}>
          <span className="product-initials" aria-hidden="true">
            %
          </span>
          <span className="product-name">{deal.name}</span>
          <span className="product-price">{amountText(deal.priceUsd, "USD")}</span>
        </button>
      ))}
    </div>
  );
}

/** Arrow keys move between the tiles a cashier can sell, a row at a time up and down. */
function moveFocus(event: KeyboardEvent<HTMLDivElement>) {
  const keys = ["ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Home", "End"];
  if (!keys.includes(event.key)) return;
  const tiles = [...event.currentTarget.querySelectorAll<HTMLButtonElement>("button.product-tile")];
  const at = tiles.indexOf(document.activeElement as HTMLButtonElement);
  if (at < 0) return;
  const top = tiles[0]?.offsetTop ?? 0;
  const measured = tiles.findIndex((tile) => tile.offsetTop !== top);
  const columns = measured > 0 ? measured : 4;
  const rtl = document.documentElement.dir === "rtl";
  const steps: Record<string, number> = {
    ArrowLeft: rtl ? 1 : -1,
    ArrowRight: rtl ? -1 : 1,
    ArrowUp: -columns,
    ArrowDown: columns,
    Home: -at,
    End: tiles.length - 1 - at,
  };
  const step = steps[event.key]!;
  const direction = Math.sign(step) || 1;
  let next = Math.min(tiles.length - 1, Math.max(0, at + step));
  while (next >= 0 && next < tiles.length && tiles[next]!.disabled) next += direction;
  const target = tiles[next];
  if (target && !target.disabled) {
    event.preventDefault();
    target.focus();
  }
}

function initials(name: string): string {
  return name
    .split(/\s+/)
    .filter(Boolean)
    .slice(0, 2)
    .map((word) => [...word][0])
    .join("")
    .toUpperCase();
}

/** The product's picture, or its initials when it has none or the picture does not load. */
function ProductPicture({ url, name }: { url: string | null; name: string }) {
  const [failed, setFailed] = useState(false);
  if (!url || failed)
    return (
      <span className="product-initials" aria-hidden="true">
        {initials(name)}
      </span>
    );
  return <img className="product-image" src={url} alt="" loading="lazy" onError={() => setFailed(true)} />;
}

function ProductGrid({
  products,
  layout,
  pricing,
  categoryNames,
  onTap,
  onDetails,
  onMenu,
}: {
  products: CatalogueProduct[];
  layout: CatalogueLayout;
  pricing: PricingContext;
  /** The categories' names in the interface language, by the name the business keeps. */
  categoryNames: Map<string, string>;
  onTap: CatalogueBrowserProps["onTap"];
  onDetails: CatalogueBrowserProps["onDetails"];
  onMenu: (product: CatalogueProduct, name: string, at: { x: number; y: number }) => void;
}) {
  const { t, i18n } = useTranslation("pos");
  return (
    <div className={`product-grid product-grid-${layout}`} onKeyDown={moveFocus}>
      {products.map((product) => {
        const name = nameIn(i18n.language, product);
        const price = shownPrice(product, product.variants[0], pricing);
        const canSell = available(product);
        const image = product.images[0];
        return (
          <div
            key={product.id}
            className="product-cell"
            data-context-menu=""
            onContextMenu={(event) => {
              event.preventDefault();
              onMenu(product, name, menuPoint(event));
            }}
            onKeyDown={(event) => {
              if (event.key !== "ContextMenu") return;
              event.preventDefault();
              onMenu(product, name, menuPoint(event));
            }}
          >
            <button
              type="button"
              className="product-tile"
              disabled={!canSell}
              onClick={() => onTap(product, name, canSell)}
              data-product-id={product.id}
            >
              {layout === "full" ? <ProductPicture url={image?.url ?? null} name={name} /> : null}
              <span className="product-name">{name}</span>
              <span className="product-price-row">
                <span className="product-price">{amountText(price.amount, price.currency)}</span>
                {product.category ? (
                  <span className="product-category">{categoryNames.get(product.category) ?? product.category}</span>
                ) : null}
              </span>
              {isSoldOut(product as unknown as CatalogProduct) ? (
                <span className="product-badge">{t("sale.catalogue.soldOut")}</span>
              ) : null}
              {product.sellsFromRecipe && (product.availableServings ?? 0) > 0 ? (
                <span className="product-badge">{t("sale.catalogue.servings", { count: product.availableServings ?? 0 })}</span>
              ) : null}
            </button>
            <button
              type="button"
              className="product-details-button"
              tabIndex={-1}
              aria-label={t("sale.catalogue.viewDetails", { name })}
              title={t("sale.catalogue.menu.details")}
              onClick={() => onDetails(product, name)}
            >
              <Info size={14} aria-hidden="true" />
            </button>
          </div>
        );
      })}
    </div>
  );
}
