// Blanks out secrets and personal data before anything is logged, stored or
// sent. The rules run in this order; each sees the text the ones before left.

const SIGNED_TOKEN = /\beyJ[A-Za-z0-9_-]*\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+/g;
const BEARER = /\bBearer\s+\S+/gi;
const EMAIL = /[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,}/g;
// Latin, Arabic-Indic and Extended Arabic-Indic digits.
const D = "[0-9\\u0660-\\u0669\\u06F0-\\u06F9]";
const NUMBER_RUN = new RegExp(`(?<![\\p{L}\\p{N}_.])\\+?${D}[${D.slice(1, -1)} -]{5,}${D}(?![\\p{L}\\p{N}_.])`, "gu");
const DIGIT = new RegExp(D, "gu");
const CALENDAR_DAY = /^\d{4}-\d{2}-\d{2}$/;
const LONG_RUN = /[A-Za-z0-9_-]{32,}/g;
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

function redactNumber(run: string): string {
  if (CALENDAR_DAY.test(run)) return run;
  return (run.match(DIGIT)?.length ?? 0) < 7 ? run : "[number]";
}

export function redactForLog(text: string): string {
  return text
    .replace(SIGNED_TOKEN, "[token]")
    .replace(BEARER, "Bearer [token]")
    .replace(EMAIL, "[email]")
    .replace(NUMBER_RUN, redactNumber)
    .replace(LONG_RUN, (run) => (UUID.test(run) ? run : "[secret]"));
}
