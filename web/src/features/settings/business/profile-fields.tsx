// The business profile's own fields: name, type, time zone, locale, default
// phone country, currency (read only), contacts, tax ID and address.
import { useTranslation } from "react-i18next";
import type { ProfileField, ProfileForm } from "../../../domain/business-profile/profile-form";
import { Field } from "../account/page-fields";
import { BUSINESS_TYPES, PHONE_COUNTRIES } from "./profile-addresses";

type TextField = Exclude<ProfileField, "logoUrl" | "vertical" | "defaultPhoneCountry" | `social.${string}`>;

const TEXT_FIELDS: readonly { field: TextField; type?: string; ltr?: boolean; required?: boolean }[] = [
  { field: "name", required: true },
  { field: "timezone", ltr: true },
  { field: "locale", ltr: true },
  { field: "phone", type: "tel", ltr: true },
  { field: "email", type: "email", ltr: true },
  { field: "taxId", ltr: true },
  { field: "street" },
  { field: "city" },
  { field: "state" },
  { field: "country" },
  { field: "postalCode", ltr: true },
];

export function ProfileFields({
  form,
  currency,
  problems,
  onChange,
}: {
  form: ProfileForm;
  currency: string;
  problems: Partial<Record<ProfileField, string>>;
  onChange(change: Partial<ProfileForm>): void;
}) {
  const { t, i18n } = useTranslation("pos");
  const regions = new Intl.DisplayNames([i18n.language], { type: "region" });
  const vertical = BUSINESS_TYPES.find((type) => type.vertical === form.vertical);
  const text = ({ field, type, ltr, required }: (typeof TEXT_FIELDS)[number]) => (
    <Field key={field} label={t(`businessProfile.fields.${field}`)} htmlFor={`business-${field}`} message={problems[field] ?? null}>
      <input
        id={`business-${field}`}
        type={type ?? "text"}
        dir={ltr ? "ltr" : undefined}
        required={required}
        value={form[field]}
        aria-invalid={problems[field] !== undefined}
        onChange={(event) => onChange({ [field]: event.target.value })}
      />
    </Field>
  );
  return (
    <div className="settings-pages-grid">
      {text(TEXT_FIELDS[0]!)}
      <Field
        label={t("businessProfile.fields.vertical")}
        htmlFor="business-vertical"
        hint={vertical ? t(`businessProfile.verticals.${vertical.vertical}.description`) : null}
      >
        <select id="business-vertical" value={form.vertical} onChange={(event) => onChange({ vertical: event.target.value })}>
          <option value="">{t("businessProfile.verticals.none")}</option>
          {BUSINESS_TYPES.map((type) => (
            <option key={type.vertical} value={type.vertical}>
              {t(`businessProfile.verticals.${type.vertical}.name`)}
            </option>
          ))}
          {form.vertical && !vertical ? <option value={form.vertical}>{form.vertical}</option> : null}
        </select>
      </Field>
      {TEXT_FIELDS.slice(1, 3).map(text)}
      <Field label={t("businessProfile.fields.defaultPhoneCountry")} htmlFor="business-phone-country">
        <select
          id="business-phone-country"
          value={form.defaultPhoneCountry}
          onChange={(event) => onChange({ defaultPhoneCountry: event.target.value })}
        >
          {PHONE_COUNTRIES.map(({ iso, dial }) => (
            <option key={iso} value={iso}>
              {`${dial} ${regions.of(iso) ?? iso}`}
            </option>
          ))}
        </select>
      </Field>
      <Field label={t("businessProfile.fields.currency")} htmlFor="business-currency" hint={t("businessProfile.currencyManaged")}>
        <input id="business-currency" value={currency} readOnly dir="ltr" />
      </Field>
      {TEXT_FIELDS.slice(3).map(text)}
    </div>
  );
}
