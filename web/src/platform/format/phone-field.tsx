// The shared input for a phone number: a country choice beside the number,
// the value always in the stored international form (or empty), and the
// field's validity reported to its form as it changes.
import { Group, Input, NativeSelect, TextInput } from "@mantine/core";
import "@mantine/core/styles/Group.css";
import "@mantine/core/styles/Input.css";
import "@mantine/core/styles/Combobox.css";
import { useEffect, useId, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { languageInfo } from "../../domain/lib/languages";
import { useLocale } from "../i18n/locale-store";
import {
  countryByIso,
  DEFAULT_PHONE_COUNTRY,
  isInternationalPhone,
  isValidPhone,
  joinPhone,
  phoneCountries,
  splitPhone,
  type PhoneCountry,
} from "../../domain/lib/phone";
import "./phone-field.css";

export const OTHER = "other";
/** Choice of the country list: a country's iso code, or OTHER. */
export type PhoneChoice = string;

export interface PhoneFieldProps {
  label: string;
  /** International form ("+", dial code, national number) or empty. */
  value: string;
  onChange: (value: string) => void;
  onValidityChange?: (valid: boolean) => void;
  defaultCountry?: string;
  required?: boolean;
  /** A message of the form; it replaces the field's own. */
  error?: string | null;
  disabled?: boolean;
}

function defaultIso(iso: string | undefined): string {
  return iso && countryByIso(iso) ? iso : DEFAULT_PHONE_COUNTRY;
}

/** Where the country list stands for a value: its country, Other for an invalid one, the default when empty. */
export function choiceFor(value: string, fallbackIso: string): PhoneChoice {
  if (value === "") return fallbackIso;
  return isValidPhone(value) ? splitPhone(value)!.country.iso : OTHER;
}

/** What the input shows for a value under a choice. */
export function shownText(value: string, choice: PhoneChoice): string {
  if (choice === OTHER) return value;
  return splitPhone(value)?.national ?? value.replace(/^\+/, "");
}

/** The value made from typed text under "Other": separators gone, always with "+", empty staying empty. */
export function internationalFromTyped(typed: string): string {
  let cleaned = typed.replace(/[\s()\-.]/g, "");
  if (cleaned === "") return "";
  if (cleaned.startsWith("00")) cleaned = cleaned.slice(2);
  return cleaned.startsWith("+") ? cleaned : `+${cleaned}`;
}

export function isValidForChoice(value: string, choice: PhoneChoice): boolean {
  if (value === "") return true;
  if (choice === OTHER) return isInternationalPhone(value);
  const country = countryByIso(choice);
  return !!country && value.startsWith(country.dial) && country.rule.test(value.slice(country.dial.length));
}

function regionNamer(language: string): (country: PhoneCountry) => string {
  let names: Intl.DisplayNames | null = null;
  try {
    names = new Intl.DisplayNames([language], { type: "region" });
  } catch {
    names = null;
  }
  return (country) => {
    try {
      return names?.of(country.iso) ?? country.name;
    } catch {
      return country.name;
    }
  };
}

export function PhoneField(props: PhoneFieldProps) {
  const { label, value, onChange, onValidityChange, required, error, disabled } = props;
  const { t } = useTranslation("pos");
  const id = useId();
  const fallback = defaultIso(props.defaultCountry);
  const locale = useLocale((state) => state.locale);
  const nameOf = useMemo(() => regionNamer(languageInfo(locale).formatting), [locale]);

  const [choice, setChoice] = useState<PhoneChoice>(() => choiceFor(value, fallback));
  const [text, setText] = useState(() => shownText(value, choiceFor(value, fallback)));
  // The last value this field produced: any other value came from outside and moves the choice.
  const emitted = useRef(value);
  useEffect(() => {
    if (value === emitted.current) return;
    emitted.current = value;
    const next = choiceFor(value, fallback);
    setChoice(next);
    setText(shownText(value, next));
  }, [value, fallback]);

  const emit = (next: string) => {
    emitted.current = next;
    onChange(next);
  };

  const type = (typed: string) => {
    setText(typed);
    if (choice === OTHER) emit(internationalFromTyped(typed));
    else emit(typed.trim() === "" ? "" : joinPhone(countryByIso(choice)!.dial, typed));
  };

  const choose = (next: PhoneChoice) => {
    const country = countryByIso(next);
    let national = text;
    if (choice === OTHER) national = country && value.startsWith(country.dial) ? value.slice(country.dial.length) : "";
    setChoice(next);
    if (!country) {
      setText(value);
      return;
    }
    setText(national);
    emit(national.trim() === "" ? "" : joinPhone(country.dial, national));
  };

  const valid = isValidForChoice(value, choice);
  const report = useRef(onValidityChange);
  report.current = onValidityChange;
  useEffect(() => report.current?.(valid), [valid]);

  const country = countryByIso(choice);
  const ownMessage = valid ? null : country ? `Expected e.g. ${country.dial} ${country.example}` : t("phone.otherInvalid");
  const message = error || ownMessage;
  const hint = !error && ownMessage && country ? t("phone.chooseOther") : null;

  return (
    <Input.Wrapper
      label={label}
      required={required}
      error={message}
      description={hint}
      id={id}
      inputWrapperOrder={["label", "input", "error", "description"]}
    >
      <Group gap="xs" wrap="nowrap" className="phone-field" dir="ltr">
        <NativeSelect
          aria-label={t("phone.countryCode")}
          className="phone-field-country"
          value={choice}
          disabled={disabled}
          onChange={(event) => choose(event.currentTarget.value)}
          data={[
            ...phoneCountries.map((c) => ({ value: c.iso, label: `${c.dial} ${nameOf(c)}` })),
            { value: OTHER, label: t("phone.other") },
          ]}
        />
        <TextInput
          id={id}
          className="phone-field-number"
          type="tel"
          inputMode="tel"
          autoComplete="tel"
          dir="ltr"
          value={text}
          disabled={disabled}
          required={required}
          error={message ? true : undefined}
          placeholder={country ? country.example : t("phone.otherPlaceholder")}
          onChange={(event) => type(event.currentTarget.value)}
        />
      </Group>
    </Input.Wrapper>
  );
}
