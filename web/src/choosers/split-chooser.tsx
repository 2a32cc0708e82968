// The half-and-half chooser: one item made of two or four flavours, each
// priced at its share of its own price. The flavours are the category's
// products sold by the piece; a product with several sizes takes the size of
// the first flavour when it has it, else the cashier picks one.
import { useQuery } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import type { CatalogueProduct, CatalogueVariant } from "../../../contract/server";
import { procedureKey } from "../server/query-client";
import { usePage } from "../session/page-objects";
import { firstEmptyPart, fractionText, resizeParts, splitReady, splitShares, type SplitCount, type SplitFlavour } from "../till-core";
import { nameIn } from "../sale/product-names";
import { ChooserDialog } from "./chooser-dialog";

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

function useFlavours(registerId: string, category: string | null, search: string) {
  const { server } = usePage();
  return useQuery({
    queryKey: procedureKey("catalog.list", { split: true, registerId, category, search }),
    queryFn: async () => {
      const page = await server.catalog.list.query({
        paging: "keyset",
        limit: 100,
        search: search || undefined,
        category,
        includeStock: true,
        status: "active",
        registerId,
        classifications: ["sellable", "finished_good"],
      });
      return page.items.filter((p) => p.productType !== "weighted" && p.variants.length > 0);
    },
  });
}

export function SplitChooser({ registerId, category, first, onAdd, onClose }: SplitChooserProps) {
  const { t, i18n } = useTranslation("pos");
  const [count, setCount] = useState<SplitCount>(2);
  const [parts, setParts] = useState<(SplitPartChoice | null)[]>(() => [first, null]);
  const [active, setActive] = useState(first ? 1 : 0);
  const [typed, setTyped] = useState("");
  const [search, setSearch] = useState("");
  const [sizesOf, setSizesOf] = useState<CatalogueProduct | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [sending, setSending] = useState(false);
  useEffect(() => {
    const timer = window.setTimeout(() => setSearch(typed.trim()), SEARCH_MS);
    return () => window.clearTimeout(timer);
  }, [typed]);
  const flavours = useFlavours(registerId, category, search);

  const choose = (part: SplitPartChoice) => {
    const next = parts.map((p, i) => (i === active ? part : p));
    setParts(next);
    setActive(firstEmptyPart(next));
    setSizesOf(null);
    setError(null);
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
  const shares = splitShares(parts, count);
  const ready = splitReady(parts, count);
  const twoNeeded = parts.every((p) => p !== null) && shares.length < 2;
  const add = async () => {
    setSending(true);
    const failure = await onAdd(shares.map(({ variantId, fraction }) => ({ variantId, fraction })));
    setSending(false);
    if (failure) setError(t("sale.split.failed", { message: failure }));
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
          <button key={n} type="button" className="chip" role="radio" aria-checked={count === n} onClick={() => changeCount(n)}>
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
        <div className="split-sizes">
          <p className="chooser-hint">{t("sale.split.part", { n: active + 1 })}</p>
          <div className="sizes-grid">
            {sizesOf.variants.map((variant) => (
              <button
                key={variant.id}
                type="button"
                className="sizes-cell"
                onClick={() => choose(splitPartOf(sizesOf, variant, nameIn(i18n.language, sizesOf)))}
              >
                <span className="sizes-value">{compact(variant.attributes ?? {}) || variant.sku}</span>
              </button>
            ))}
          </div>
          <button type="button" className="chooser-secondary" onClick={() => setSizesOf(null)}>
            {t("sale.split.back")}
          </button>
        </div>
      ) : (
        <>
          <input
            className="chooser-search"
            type="search"
            data-autofocus=""
            aria-label={t("sale.split.search")}
            placeholder={t("sale.split.search")}
            value={typed}
            onChange={(event) => setTyped(event.target.value)}
            onKeyDown={(event) => {
              const only = flavours.data?.length === 1 ? flavours.data[0] : undefined;
              if (event.key === "Enter" && only && typed.trim() === search) {
                event.preventDefault();
                pickProduct(only);
              }
            }}
          />
          <div className="sizes-grid split-flavours">
            {(flavours.data ?? []).map((product) => (
              <button key={product.id} type="button" className="sizes-cell" onClick={() => pickProduct(product)}>
                <span className="sizes-value">{nameIn(i18n.language, product)}</span>
              </button>
            ))}
          </div>
          {flavours.isSuccess && flavours.data.length === 0 ? <p className="chooser-hint">{t("sale.split.none")}</p> : null}
        </>
      )}
      {error ? (
        <p className="chooser-error" role="alert">
          {error}
        </p>
      ) : null}
    </ChooserDialog>
  );
}
