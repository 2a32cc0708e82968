// Numbers, money and times in the person's language, money in the business's
// currencies and times on the business's clock. Everything goes through the
// platform's Intl formatting for the language's formatting locale.
import { languageInfo, type Language } from "../../domain/lib/languages";
import { currentLocale } from "../i18n/locale-store";
import { useBusinessFormat } from "./currency-config";

type Instant = Date | string | number | null | undefined;

function toDate(value: Instant): Date | null {
  if (value === null || value === undefined || value === "") return null;
  const date = value instanceof Date ? value : new Date(value);
  return Number.isNaN(date.getTime()) ? null : date;
}

function decimalText(text: string | null | undefined): number {
  const value = Number(text);
  return text == null || text.trim() === "" || !Number.isFinite(value) ? 0 : value;
}

const CALENDAR_DAY = /^(\d{4})-(\d{2})-(\d{2})$/;

function calendarDate(day: string): Date | null {
  const match = CALENDAR_DAY.exec(day);
  if (!match) return null;
  const date = new Date(Date.UTC(Number(match[1]), Number(match[2]) - 1, Number(match[3])));
  return Number.isNaN(date.getTime()) ? null : date;
}

/** The wall clock of a zone at an instant, as numbers. */
function wallClock(date: Date, timeZone: string) {
  const parts = new Intl.DateTimeFormat("en-US", {
    timeZone,
    hourCycle: "h23",
    year: "numeric",
    month: "2-digit",
    day: "2-digit",
    hour: "2-digit",
    minute: "2-digit",
    second: "2-digit",
  }).formatToParts(date);
  const part = (type: string) => Number(parts.find((p) => p.type === type)?.value ?? 0);
  return { year: part("year"), month: part("month"), day: part("day"), hour: part("hour"), minute: part("minute"), second: part("second") };
}

const pad = (n: number, width = 2) => String(n).padStart(width, "0");

function createLocaleFormat(language: Language) {
  const locale = languageInfo(language).formatting;
  const currency = () => useBusinessFormat.getState().currency;
  const timeZone = () => useBusinessFormat.getState().timeZone;
  const currencyFormats = new Map<string, Intl.NumberFormat>();

  function money(amount: number, code: string, decimals: number, signed = false): string {
    const key = `${code}:${decimals}:${signed}`;
    let format = currencyFormats.get(key);
    if (!format) {
      format = new Intl.NumberFormat(locale, {
        style: "currency",
        currency: code,
        minimumFractionDigits: decimals,
        maximumFractionDigits: decimals,
        signDisplay: signed ? "exceptZero" : "auto",
      });
      currencyFormats.set(key, format);
    }
    return format.format(amount);
  }

  function percentAffixes(): { prefix: string; suffix: string } {
    try {
      const parts = new Intl.NumberFormat(locale, { style: "percent" }).formatToParts(1);
      const at = parts.findIndex((part) => part.type === "integer");
      if (at < 0) return { prefix: "", suffix: "%" };
      const join = (list: Intl.NumberFormatPart[]) => list.map((part) => part.value).join("");
      return { prefix: join(parts.slice(0, at)), suffix: join(parts.slice(at + 1)) };
    } catch {
      return { prefix: "", suffix: "%" };
    }
  }
  const affixes = percentAffixes();

  const formatNumber = (value: number, options?: Intl.NumberFormatOptions) => new Intl.NumberFormat(locale, options).format(value);

  const dateTime = (value: Instant, options: Intl.DateTimeFormatOptions) => {
    const date = toDate(value);
    return date ? new Intl.DateTimeFormat(locale, { timeZone: timeZone(), ...options }).format(date) : "";
  };

  function wallClockToInstant(day: string, time: string): Date | null {
    if (!day || !time) return null;
    const d = calendarDate(day);
    const t = /^(\d{1,2}):(\d{2})$/.exec(time);
    if (!d || !t) return null;
    const wanted = Date.UTC(d.getUTCFullYear(), d.getUTCMonth(), d.getUTCDate(), Number(t[1]), Number(t[2]));
    // Guess the instant as if the zone were UTC, then correct by the zone's
    // offset twice, so a guess on the other side of a clock change settles.
    let instant = wanted;
    for (let i = 0; i < 2; i++) {
      const seen = wallClock(new Date(instant), timeZone());
      const shown = Date.UTC(seen.year, seen.month - 1, seen.day, seen.hour, seen.minute, seen.second);
      instant += wanted - shown;
    }
    return new Date(instant);
  }

  return {
    formatNumber,
    formatPercent: (value: number) => `${affixes.prefix}${formatNumber(value)}${affixes.suffix}`,
    formatPrimary: (amount: number) => money(amount, currency().primary, currency().primaryDecimals),
    formatSecondary: (amount: number) => money(amount, currency().secondary ?? currency().primary, currency().secondaryDecimals),
    formatPrimaryFromString: (text: string | null | undefined) => money(decimalText(text), currency().primary, currency().primaryDecimals),
    formatSecondaryFromString: (text: string | null | undefined) =>
      money(decimalText(text), currency().secondary ?? currency().primary, currency().secondaryDecimals),
    formatSecondarySigned: (amount: number) =>
      money(amount, currency().secondary ?? currency().primary, currency().secondaryDecimals, true),
    formatUsd: (amount: number) => money(amount, "USD", 2),
    formatUsdFromString: (text: string | null | undefined, signed = false) => money(decimalText(text), "USD", 2, signed),
    formatUsdCompact: (amount: number) =>
      formatNumber(amount, { style: "currency", currency: "USD", notation: "compact", maximumFractionDigits: 1 }),
    formatNumberCompact: (value: number) => formatNumber(value, { notation: "compact", maximumFractionDigits: 1 }),
    formatCurrency(amount: number, code: string, decimals = 2): string {
      const unit = code.trim().toUpperCase();
      if (/^[A-Z]{3}$/.test(unit)) return money(amount, unit, decimals);
      const number = formatNumber(amount, { minimumFractionDigits: decimals, maximumFractionDigits: decimals });
      return unit ? `${number} ${unit}` : number;
    },
    formatCurrencyFromString(text: string | null | undefined, code: string, decimals = 2): string {
      return this.formatCurrency(decimalText(text), code, decimals);
    },
    formatLiraOrUsd: (usd: number, lira: number | null) => (lira !== null ? money(lira, "LBP", 0) : money(usd, "USD", 2)),
    formatDate: (value: Instant) => dateTime(value, { year: "numeric", month: "short", day: "numeric" }),
    formatTime: (value: Instant) => dateTime(value, { hour: "2-digit", minute: "2-digit" }),
    formatDateTime: (value: Instant) =>
      dateTime(value, { year: "numeric", month: "short", day: "numeric", hour: "2-digit", minute: "2-digit" }),
    formatCalendarDay(day: string): string {
      const date = calendarDate(day);
      return date
        ? new Intl.DateTimeFormat(locale, { timeZone: "UTC", year: "numeric", month: "short", day: "numeric" }).format(date)
        : day;
    },
    formatPeriod(day: string, grain: "day" | "month" | "year", style: "short" | "long" = "short"): string {
      const date = calendarDate(day);
      if (!date) return day;
      const month = style === "long" ? "long" : "short";
      const options: Intl.DateTimeFormatOptions =
        grain === "year"
          ? { year: "numeric" }
          : grain === "month"
            ? { year: "numeric", month }
            : { year: "numeric", month, day: "numeric" };
      return new Intl.DateTimeFormat(locale, { timeZone: "UTC", ...options }).format(date);
    },
    // 2024-01-01 was a Monday: day n of the week is that date plus n − 1.
    formatWeekday: (weekday: number) =>
      new Intl.DateTimeFormat(locale, { timeZone: "UTC", weekday: "short" }).format(new Date(Date.UTC(2024, 0, weekday))),
    formatHour: (hour: number) =>
      new Intl.DateTimeFormat(locale, { timeZone: "UTC", hour: "numeric" }).format(new Date(Date.UTC(2024, 0, 1, hour))),
    toWallClockTime(value: Instant): string {
      const date = toDate(value);
      if (!date) return "";
      const clock = wallClock(date, timeZone());
      return `${pad(clock.hour)}:${pad(clock.minute)}`;
    },
    wallClockToInstant,
    businessDayKey(value: Instant): string {
      const date = toDate(value);
      if (!date) return "";
      const clock = wallClock(date, timeZone());
      return `${pad(clock.year, 4)}${pad(clock.month)}${pad(clock.day)}`;
    },
    todayCalendarDay(): string {
      const clock = wallClock(new Date(), timeZone());
      return `${pad(clock.year, 4)}-${pad(clock.month)}-${pad(clock.day)}`;
    },
    formatRelativeTime(value: Instant, nowText: string): string {
      const date = toDate(value);
      if (!date) return "";
      const seconds = (date.getTime() - Date.now()) / 1000;
      const format = new Intl.RelativeTimeFormat(locale, { style: "narrow", numeric: "always" });
      const abs = Math.abs(seconds);
      if (abs < 60) return nowText;
      if (abs < 3600) return format.format(Math.round(seconds / 60), "minute");
      if (abs < 86400) return format.format(Math.round(seconds / 3600), "hour");
      return format.format(Math.round(seconds / 86400), "day");
    },
    primaryLabel: () => currency().primary,
    secondaryLabel: () => currency().secondary ?? "",
    hasDualCurrency: () => currency().secondary !== null && currency().secondary !== currency().primary,
  };
}

export type LocaleFormat = ReturnType<typeof createLocaleFormat>;

const cache = new Map<Language, LocaleFormat>();

/** The formatting set of a language, made once per language. */
export function inLocale(language: Language): LocaleFormat {
  let format = cache.get(language);
  if (!format) {
    format = createLocaleFormat(language);
    cache.set(language, format);
  }
  return format;
}

/** The formatting set of the language in force. */
export function localeFormat(): LocaleFormat {
  return inLocale(currentLocale());
}
