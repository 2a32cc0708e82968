// The business's mark: its logo and its name, or the product's own mark
// while the business has neither. Inline in the narrow top bar and the side
// rail; stacked, and larger, where the mark stands on its own.
import { useTranslation } from "react-i18next";
import { MARK_ICON } from "../../../platform/brand/product-mark";
import { useBusinessInfo } from "../../../platform/printing/receipt-sources";
import { mediaUrl } from "../../../platform/config/build";
import "./business-brand.css";

export const PRODUCT_NAME = "Tivra";

export function BusinessBrand({ variant = "inline" }: { variant?: "inline" | "stacked" }) {
  const { t } = useTranslation("pos");
  const info = useBusinessInfo();
  // Nothing until the business answered, so that the product's mark does not flash before the business's.
  if (info.isPending) return <span className={`business-brand is-${variant}`} data-testid="business-brand" />;
  const business = info.data;
  const name = business?.name?.trim() || null;
  const logo = mediaUrl(business?.logoUrl) || null;
  const own = !name && !logo;
  return (
    <span className={`business-brand is-${variant}`} data-testid="business-brand">
      {own ? (
        <img className="business-brand-mark" src={MARK_ICON} alt="" aria-hidden="true" draggable={false} />
      ) : logo ? (
        <img className="business-brand-mark" src={logo} alt={name ? "" : t("frame.brand.logo")} draggable={false} />
      ) : null}
      {own ? <span className="business-brand-name">{PRODUCT_NAME}</span> : null}
      {name ? <span className="business-brand-name">{name}</span> : null}
    </span>
  );
}
