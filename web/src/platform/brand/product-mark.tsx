// The product mark: the icon followed by the maker's name, read by assistive
// technology as one image. Stacked and larger on the sign-in and pairing
// screens, inline everywhere else.
import { useTranslation } from "react-i18next";
import "./product-mark.css";

export const MAKER_NAME = "Grendlaft";
export const MARK_ICON = "/icon.svg";

export function ProductMark({ stacked = false, hideText = false }: { stacked?: boolean; hideText?: boolean }) {
  const { t } = useTranslation("auth");
  return (
    <span
      role="img"
      aria-label={t("brand.logo", { name: MAKER_NAME })}
      className={stacked ? "product-mark product-mark-stacked" : "product-mark"}
    >
      <img className="product-mark-icon" src={MARK_ICON} alt="" aria-hidden="true" draggable={false} />
      {hideText ? null : (
        <span className="product-mark-text" aria-hidden="true">
          {MAKER_NAME}
        </span>
      )}
    </span>
  );
}
