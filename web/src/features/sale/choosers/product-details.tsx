// The product details sheet: the product's photos, its lowest price, its
// stock, its sizes with their codes, price and stock, its description, and
// what it is made with where the business makes its own (from the server, or
// the till's local catalogue while it does not answer).
import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { CatalogueVariant, ProductComposition, ProductDetails } from "../../../../../contract/server";
import { useModuleEnabled } from "../../../platform/access/modules";
import { localeFormat } from "../../../platform/format/locale-format";
import { procedureKey } from "../../../platform/server/query-client";
import { usePage } from "../../../platform/session/page-objects";
import { amountText, shownPrice, type PricingContext } from "../../../domain/till-core";
import { nameIn } from "../product-names";
import { ChooserDialog } from "../../../platform/dialogs/chooser-dialog";
import { useProduct } from "./use-product";

export interface ProductDetailsSheetProps {
  productId: string;
  /** The name the grid showed, for the title while the product loads. */
  name: string;
  registerId: string;
  businessId: string | null;
  pricing: PricingContext;
  onClose: () => void;
}

const priceOf = (product: ProductDetails, variant: CatalogueVariant, pricing: PricingContext) => shownPrice(product, variant, pricing);
const tracked = (product: ProductDetails) => product.stockTracking !== "not_tracked";
const attributesText = (variant: CatalogueVariant) =>
  Object.values(variant.attributes ?? {})
    .filter(Boolean)
    .join(" / ");

export function ProductDetailsSheet({ productId, name, registerId, businessId, pricing, onClose }: ProductDetailsSheetProps) {
  const { t, i18n } = useTranslation("pos");
  const product = useProduct(productId, registerId, businessId);
  const composition = useComposition(productId);
  const details = product.data ?? null;
  const shownName = details ? nameIn(i18n.language, details) : name;
  const subtitle = details?.nameAr && details.nameAr !== shownName ? details.nameAr : t("sale.details.subtitle");
  return (
    <ChooserDialog title={t("sale.details.title", { name: shownName })} description={subtitle} onClose={onClose} wide>
      {product.isPending ? <p>{t("sale.chooser.loading")}</p> : null}
      {product.isError || (product.isSuccess && !details) ? (
        <p className="chooser-error" role="alert">
          {t("sale.details.failed")}
        </p>
      ) : null}
      {details ? <DetailsBody product={details} composition={composition} pricing={pricing} /> : null}
    </ChooserDialog>
  );
}

/** What the product is made with; asked only where the business makes its own products. */
function useComposition(productId: string): ProductComposition | null {
  const { server } = usePage();
  const production = useModuleEnabled("production");
  const query = useQuery({
    queryKey: procedureKey("production.bom.getProductComposition", { productId }),
    queryFn: () => server.production.bom.getProductComposition.query({ productId }),
    enabled: production,
    meta: { background: true },
  });
  return production ? (query.data ?? null) : null;
}

function DetailsBody({
  product,
  composition,
  pricing,
}: {
  product: ProductDetails;
  composition: ProductComposition | null;
  pricing: PricingContext;
}) {
  const { t } = useTranslation("pos");
  const variants = [...product.variants].sort(
    (a, b) => Number(priceOf(product, a, pricing).amount) - Number(priceOf(product, b, pricing).amount),
  );
  const lowest = variants[0] ? priceOf(product, variants[0], pricing) : shownPrice(product, null, pricing);
  const single = variants.length === 1 ? variants[0]! : null;
  // The recipe's own count is the fresher one: it is worked out from the ingredients as they stand.
  const servings = composition?.availableServings ?? (product.sellsFromRecipe ? (product.availableServings ?? 0) : 0);
  return (
    <div className="details-sheet">
      <Photos images={product.images} />
      <p className="details-price">{amountText(lowest.amount, lowest.currency)}</p>
      {single && tracked(product) && single.availableStock !== null ? (
        <p className="chooser-hint">{t("sale.details.left", { count: single.availableStock })}</p>
      ) : null}
      {single ? <Codes variant={single} /> : null}
      {variants.length > 1 ? (
        <section>
          <h3 className="details-heading">{t("sale.details.options")}</h3>
          <ul className="details-variants">
            {variants.map((variant) => {
              const price = priceOf(product, variant, pricing);
              return (
                <li key={variant.id}>
                  <span className="sizes-value">{attributesText(variant) || variant.sku}</span>
                  <Codes variant={variant} />
                  <span>{amountText(price.amount, price.currency)}</span>
                  {tracked(product) && variant.availableStock !== null ? (
                    <span className="sizes-stock">{t("sale.details.left", { count: variant.availableStock })}</span>
                  ) : null}
                </li>
              );
            })}
          </ul>
        </section>
      ) : null}
      <section>
        <h3 className="details-heading">{t("sale.details.description")}</h3>
        <p className="details-description">{product.description?.trim() ? product.description : t("sale.details.noDescription")}</p>
      </section>
      {composition && composition.ingredients.length > 0 ? <MadeWith composition={composition} /> : null}
      {servings > 0 ? <p className="chooser-hint">{t("sale.details.servings", { count: servings })}</p> : null}
    </div>
  );
}

function MadeWith({ composition }: { composition: ProductComposition }) {
  const { t } = useTranslation("pos");
  const format = localeFormat();
  return (
    <section>
      <h3 className="details-heading">{t("sale.details.madeWith")}</h3>
      <ul className="details-ingredients">
        {composition.ingredients.map((ingredient) => (
          <li key={ingredient.variantId}>
            <span>{ingredient.name}</span>
            <span className="details-quantity">
              {ingredient.uom
                ? t("sale.details.quantityIn", { quantity: format.formatNumber(ingredient.quantity), uom: ingredient.uom })
                : format.formatNumber(ingredient.quantity)}
            </span>
          </li>
        ))}
      </ul>
    </section>
  );
}

/** The variant's barcode, else its SKU, with a button that copies it. */
function Codes({ variant }: { variant: CatalogueVariant }) {
  const { t } = useTranslation("pos");
  const [copied, setCopied] = useState(false);
  const code = variant.barcode || variant.sku;
  if (!code) return null;
  const copy = () => {
    navigator.clipboard?.writeText(code).then(
      () => setCopied(true),
      () => setCopied(false),
    );
  };
  return (
    <span className="details-code">
      <code>{code}</code>
      <button
        type="button"
        className="chooser-secondary details-copy"
        onClick={copy}
        aria-label={t("sale.details.copy", { barcode: code })}
      >
        {copied ? t("sale.details.copied") : t("sale.details.copyShort")}
      </button>
    </span>
  );
}

function Photos({ images: all }: { images: { url: string; name: string }[] }) {
  const { t } = useTranslation("pos");
  const [at, setAt] = useState(0);
  const [broken, setBroken] = useState<ReadonlySet<string>>(new Set());
  // A photo that does not load is left out rather than shown as a broken frame.
  const images = all.filter((image) => !broken.has(image.url));
  if (images.length === 0) return null;
  const current = images[Math.min(at, images.length - 1)]!;
  const step = (by: number) => setAt((i) => (i + by + images.length) % images.length);
  return (
    <div className="details-photos">
      <img
        className="details-photo"
        src={current.url}
        alt={current.name}
        onError={() => setBroken((before) => new Set([...before, current.url]))}
      />
      {images.length > 1 ? (
        <div className="details-photo-controls">
          <button type="button" className="chooser-secondary" onClick={() => step(-1)} aria-label={t("sale.details.previousPhoto")}>
            ‹
          </button>
          <span>{t("sale.details.photoOf", { current: at + 1, total: images.length })}</span>
          {images.map((image, i) => (
            <button
              key={image.url}
              type="button"
              className="details-dot"
              aria-pressed={i === at}
              aria-label={t("sale.details.goToPhoto", { number: i + 1 })}
              onClick={() => setAt(i)}
            />
          ))}
          <button type="button" className="chooser-secondary" onClick={() => step(1)} aria-label={t("sale.details.nextPhoto")}>
            ›
          </button>
        </div>
      ) : null}
    </div>
  );
}
