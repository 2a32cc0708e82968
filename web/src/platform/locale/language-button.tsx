// The language switcher's button: the short label of the language in force.
// A plain button, so that the sign-in screen draws it without the component
// library; the same before and after the switcher's menu has loaded.
import { forwardRef, type ComponentPropsWithoutRef } from "react";
import { useTranslation } from "react-i18next";
import { languageInfo } from "../../domain/lib/languages";
import { useLocale } from "../i18n/locale-store";
import "./locale-switcher.css";

// The menu hands its target a class of its own (often empty): it joins ours.
export const LanguageButton = forwardRef<HTMLButtonElement, ComponentPropsWithoutRef<"button">>(function LanguageButton(
  { className, ...props },
  ref,
) {
  const { t } = useTranslation("auth");
  const current = useLocale((state) => state.locale);
  return (
    <button
      ref={ref}
      type="button"
      aria-label={t("locale.label")}
      {...props}
      className={className ? `locale-switcher ${className}` : "locale-switcher"}
    >
      <span lang={current}>{languageInfo(current).short}</span>
    </button>
  );
});
