// How long ago something happened, in the person's language: "just now"
// under a minute, then minutes, hours or days, always as a number.

export type Ago = { kind: "justNow" } | { kind: "ago"; text: string };

export function timeAgo(at: number, now: number, language: string): Ago {
  const seconds = Math.max(0, (now - at) / 1000);
  if (seconds < 60) return { kind: "justNow" };
  const format = new Intl.RelativeTimeFormat(language, { style: "narrow", numeric: "always" });
  if (seconds < 3600) return { kind: "ago", text: format.format(-Math.floor(seconds / 60), "minute") };
  if (seconds < 86400) return { kind: "ago", text: format.format(-Math.floor(seconds / 3600), "hour") };
  return { kind: "ago", text: format.format(-Math.floor(seconds / 86400), "day") };
}
