// The half-and-half chooser: one item made of two or four flavours, each
// priced at its share of its own price. The flavours are the category's
// products sold by the piece; a product with several sizes takes the size of
// the first flavour when it has it, else the cashier picks one.
import { useQuery } from "@tanstack/react-query";
import { useEffect, useRef, useState, type RefObject } from "react";
import { useTranslation } from "react-i18next";
import type { CatalogueProduct, CatalogueVariant } from "../../../../../contract/server";
import { procedureKey } from "../../../platform/server/query-client";
import { usePage } from "../../../platform/session/page-objects";
import {
  firstEmptyPart,
  fractionText,
  resizeParts,
  splitReady,
  splitShares,
  type SplitCount,
  type SplitFlavour,
} from "../../../domain/till-core";
import { nameIn } from "../product-names";
import { ChooserDialog } from "../../../platform/dialogs/chooser-dialog";
import { lookupSingleItem, singleItemWarning, type SingleItem } from "./code-lookup";

const SEARCH_MS = 300;

export interface SplitPartChoice extends SplitFlavour {
  attributes: Record<string, string>;
}

export interface SplitChooserProps {
  registerId: string;
  category: string | null;
  /** The product the menu was opened on, as the first part. */
  first: SplitPartChoice | null;
  onAdd: (parts: { variantId: string; fraction: number }[]) => Promise<string | null>;
  onClose: () => void;
}

const compact = (attributes: Record<string, string>) => Object.values(attributes).filter(Boolean).join(" / ");

/** A flavour's name: the product's, with its size when the product has several. */
export function splitPartOf(product: CatalogueProduct, variant: CatalogueVariant, name: string): SplitPartChoice {
  const attributes = variant.attributes ?? {};
  const label = product.variants.length > 1 && compact(attributes) ? `${name} · ${compact(attributes)}` : name;
  return { variantId: variant.id, name: label, attributes };
}

function sameAttributes(a: Record<string, string>, b: Record<string, string>): boolean {
  const keys = Object.keys(a);
  return keys.length === Object.keys(b).length && keys.every((key) => a[key] === b[key]);
}

type FlavourSearch = { registerId: string; category: string | null; search: string; limit: number };

/** The category's products a split item can be made of: sold by the piece, with a variant to sell. */
async function searchFlavours(server: ReturnType<typeof usePage>["server"], query: FlavourSearch) {
  const page = await server.catalog.list.query({
    paging: "keyset",
    limit: query.limit,
    search: query.search || undefined,
    category: query.category,
    includeStock: true,
    status: "active",
    registerId: query.registerId,
    classifications: ["sellable", "finished_good"],
  });
  return page.items.filter((p) => p.productType !== "weighted" && p.variants.length > 0);
}

function useFlavours(registerId: string, category: string | null, search: string) {
  const { server } = usePage();
  return useQuery({
    queryKey: procedureKey("catalog.list", { split: true, registerId, category, search }),
    queryFn: () => searchFlavours(server, { registerId, category, search, limit: 100 }),
  });
}

/** A looked-up item as a flavour: its size shown when it has one. */
function flavourOf(found: Extract<SingleItem, { kind: "item" }>): SplitPartChoice {
  const size = compact(found.attributes);
  return { variantId: found.variantId, name: size ? `${found.name} · ${size}` : found.name, attributes: found.attributes };
}

/**
 * The parts of the item and the flavour each holds: choosing fills the part
 * being chosen and moves on to the first empty one; a product with several
 * sizes takes the first flavour's size, else asks for one.
 */
function useSplitParts(first: SplitPartChoice | null, searchRef: RefObject<HTMLInputElement | null>) {
  const { i18n } = useTranslation("pos");
  const [count, setCount] = useState<SplitCount>(2);
  const [parts, setParts] = useState<(SplitPartChoice | null)[]>(() => [first, null]);
  const [active, setActive] = useState(first ? 1 : 0);
  const [sizesOf, setSizesOf] = useState<CatalogueProduct | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [note, setNote] = useState<string | null>(null);

  const choose = (part: SplitPartChoice) => {
    const next = parts.map((p, i) => (i === active ? part : p));
    setParts(next);
    setActive(firstEmptyPart(next));
    setSizesOf(null);
    setError(null);
    setNote(null);
    // The next flavour is scanned or typed into the search, over what it holds:
    // a scan's Enter must never land on the flavour just tapped.
    searchRef.current?.focus();
    searchRef.current?.select();
  };
  const pickProduct = (product: CatalogueProduct) => {
    const name = nameIn(i18n.language, product);
    const firstChosen = parts.find((p) => p !== null);
    const matching = firstChosen ? product.variants.find((v) => sameAttributes(v.attributes ?? {}, firstChosen.attributes)) : undefined;
    const only = product.variants.length === 1 ? product.variants[0] : matching;
    if (only) choose(splitPartOf(product, only, name));
    else setSizesOf(product);
  };
  const changeCount = (next: SplitCount) => {
    const resized = resizeParts(parts, next);
    setCount(next);
    setParts(resized);
    setActive(firstEmptyPart(resized));
  };
  return { count, parts, active, setActive, sizesOf, setSizesOf, error, setError, note, setNote, choose, pickProduct, changeCount };
}

type SplitParts = ReturnType<typeof useSplitParts>;

/** The flavour search: what is typed, and the list for it once the cashier pauses. */
function useFlavourSearch(registerId: string, category: string | null) {
  const [typed, setTyped] = useState("");
  const [search, setSearch] = useState("");
  useEffect(() => {
    const timer = window.setTimeout(() => setSearch(typed.trim()), SEARCH_MS);
    return () => window.clearTimeout(timer);
  }, [typed]);
  const flavours = useFlavours(registerId, category, search);
  return { typed, setTyped, search, flavours };
}

type FlavourSearchState = ReturnType<typeof useFlavourSearch>;

/**
 * A typed or scanned code: the one product the list (or, while the list
 * still shows an earlier search, a two-item search) finds is taken, several
 * wait for more typing, and none sends the code to the lookup.
 */
function useCodeEntry(registerId: string, category: string | null, searching: FlavourSearchState, split: SplitParts) {
  const { t } = useTranslation("pos");
  const { server } = usePage();
  const { typed, setTyped, search, flavours } = searching;
  return async () => {
    const text = typed.trim();
    if (!text) return;
    let found: CatalogueProduct[] | null = text === search && flavours.isSuccess ? flavours.data : null;
    if (found === null) {
      try {
        found = await searchFlavours(server, { registerId, category, search: text, limit: 2 });
      } catch {
        found = [];
      }
    }
    if (found.length > 1) return;
    setTyped("");
    if (found.length === 1) return split.pickProduct(found[0]!);
    const item = await lookupSingleItem(server, text);
    if (item.kind !== "item") return split.setNote(singleItemWarning(t, item, text));
    if (item.weighted) return split.setNote(t("sale.split.weighted", { name: item.name }));
    split.choose(flavourOf(item));
  };
}

export function SplitChooser({ registerId, category, first, onAdd, onClose }: SplitChooserProps) {
  const { t } = useTranslation("pos");
  const searchRef = useRef<HTMLInputElement>(null);
  const split = useSplitParts(first, searchRef);
  const { count, parts, active, setActive, sizesOf, error, note } = split;
  const searching = useFlavourSearch(registerId, category);
  const enter = useCodeEntry(registerId, category, searching, split);
  const [sending, setSending] = useState(false);
  const shares = splitShares(parts, count);
  const ready = splitReady(parts, count);
  const twoNeeded = parts.every((p) => p !== null) && shares.length < 2;
  const add = async () => {
    setSending(true);
    const failure = await onAdd(shares.map(({ variantId, fraction }) => ({ variantId, fraction })));
    setSending(false);
    if (failure) split.setError(t("sale.split.failed", { message: failure }));
  };

  return (
    <ChooserDialog
      title={t("sale.split.title")}
      description={t("sale.split.description")}
      onClose={onClose}
      wide
      footer={
        <>
          <button type="button" className="chooser-secondary" onClick={onClose}>
            {t("sale.split.cancel")}
          </button>
          <button type="button" className="chooser-primary" disabled={!ready || sending} onClick={() => void add()}>
            {t("sale.split.add")}
          </button>
        </>
      }
    >
      <div className="chooser-filter" role="radiogroup" aria-label={t("sale.split.parts")}>
        {([2, 4] as const).map((n) => (
          <button key={n} type="button" className="chip" role="radio" aria-checked={count === n} onClick={() => split.changeCount(n)}>
            {n === 2 ? t("sale.split.halves") : t("sale.split.quarters")}
          </button>
        ))}
      </div>
      <div className="split-parts">
        {parts.map((part, i) => (
          <button key={i} type="button" className="split-part" aria-pressed={i === active} onClick={() => setActive(i)}>
            <span className="split-part-number">{t("sale.split.part", { n: i + 1 })}</span>
            <span>{part?.name ?? t("sale.split.choose")}</span>
          </button>
        ))}
      </div>
      {note ? (
        <p className="chooser-warning" role="status">
          {note}
        </p>
      ) : null}
      {shares.length > 0 ? (
        <p className="chooser-total" aria-live="polite">
          {shares.map((share) => `${fractionText(share.fraction)} ${share.name}`).join(" · ")}
        </p>
      ) : null}
      {twoNeeded ? (
        <p className="chooser-warning" role="alert">
          {t("sale.split.twoNeeded")}
        </p>
      ) : null}
      {sizesOf ? (
        <SizesPanel product={sizesOf} part={active} onChoose={split.choose} onBack={() => split.setSizesOf(null)} />
      ) : (
        <FlavourPanel searching={searching} searchRef={searchRef} onEnter={() => void enter()} onPick={split.pickProduct} />
      )}
      {error ? (
        <p className="chooser-error" role="alert">
          {error}
        </p>
      ) : null}
    </ChooserDialog>
  );
}

/** The sizes of a product the first flavour's size does not settle, for the part being chosen. */
function SizesPanel({
  product,
  part,
  onChoose,
  onBack,
}: {
  product: CatalogueProduct;
  part: number;
  onChoose: (part: SplitPartChoice) => void;
  onBack: () => void;
}) {
  const { t, i18n } = useTranslation("pos");
  return (
    <div className="split-sizes">
      <p className="chooser-hint">{t("sale.split.part", { n: part + 1 })}</p>
      <div className="sizes-grid">
        {product.variants.map((variant) => (
          <button
            key={variant.id}
            type="button"
            className="sizes-cell"
            onClick={() => onChoose(splitPartOf(product, variant, nameIn(i18n.language, product)))}
          >
            <span className="sizes-value">{compact(variant.attributes ?? {}) || variant.sku}</span>
          </button>
        ))}
      </div>
      <button type="button" className="chooser-secondary" onClick={onBack}>
        {t("sale.split.back")}
      </button>
    </div>
  );
}

/** The search for a flavour, by name or by a scanned code, and the category's flavours it finds. */
function FlavourPanel({
  searching,
  searchRef,
  onEnter,
  onPick,
}: {
  searching: FlavourSearchState;
  searchRef: RefObject<HTMLInputElement | null>;
  onEnter: () => void;
  onPick: (product: CatalogueProduct) => void;
}) {
  const { t, i18n } = useTranslation("pos");
  const { typed, setTyped, flavours } = searching;
  return (
    <>
      <input
        ref={searchRef}
        className="chooser-search"
        type="search"
        data-autofocus=""
        aria-label={t("sale.split.search")}
        placeholder={t("sale.split.search")}
        value={typed}
        onChange={(event) => setTyped(event.target.value)}
        onKeyDown={(event) => {
          if (event.key !== "Enter") return;
          event.preventDefault();
          onEnter();
        }}
      />
      <div className="sizes-grid split-flavours">
        {(flavours.data ?? []).map((product) => (
          <button key={product.id} type="button" className="sizes-cell" onClick={() => onPick(product)}>
            <span className="sizes-value">{nameIn(i18n.language, product)}</span>
          </button>
        ))}
      </div>
      {flavours.isSuccess && flavours.data.length === 0 ? <p className="chooser-hint">{t("sale.split.none")}</p> : null}
    </>
  );
}
