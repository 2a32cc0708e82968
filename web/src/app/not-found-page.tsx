// What an address that leads nowhere shows: the page says so and offers the
// way back to the start, where the landing sends each person to their page.
import { Link } from "@tanstack/react-router";
import { useTranslation } from "react-i18next";
import { ProductMark } from "../platform/brand/product-mark";
import "../features/sign-in/sign-in.css";
import { SignInCard } from "../features/sign-in/sign-in-card";

export function NotFoundPage() {
  const { t } = useTranslation("nav");
  return (
    <SignInCard>
      <ProductMark stacked />
      <h1 className="sign-in-title">{t("notFound.title")}</h1>
      <p className="sign-in-lead">{t("notFound.text")}</p>
      <Link to="/" replace className="sign-in-button">
        {t("notFound.home")}
      </Link>
    </SignInCard>
  );
}
