// "/no-access": signed in, but this account has nothing to open here.
import { useTranslation } from "react-i18next";
import { ProductMark } from "../../platform/brand/product-mark";
import { OutsideText } from "../../platform/lib/outside-text";
import { usePage } from "../../platform/session/page-objects";
import { requestSignOut } from "../../platform/session/sign-out";
import "./sign-in.css";
import { SignInCard } from "./sign-in-card";

export function NoAccessPage() {
  const { t } = useTranslation("auth");
  const email = usePage().session((state) => state.user?.email ?? "");
  return (
    <SignInCard>
      <ProductMark stacked />
      <h1 className="sign-in-title">{t("noAccess.title")}</h1>
      <p className="sign-in-lead">{t("noAccess.text")}</p>
      {email ? (
        <p className="sign-in-paired">
          <OutsideText text={email} />
        </p>
      ) : null}
      <button type="button" className="sign-in-button" onClick={requestSignOut}>
        {t("noAccess.signOut")}
      </button>
    </SignInCard>
  );
}
