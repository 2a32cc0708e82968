// The rules of document delivery records: which channels a person may record
// by hand, how a summary reads as a badge, the WhatsApp send, the list
// filter kept in the page address, and what the remote print button says.
import type { DeliveryChannel, DeliverySummary, DocumentPrintJob, Locale } from "../../../../contract/server";

/** The channels a person records by hand; all of them are graded "asserted". */
export const MANUAL_CHANNELS = ["whatsapp", "hand_delivery", "email", "other"] as const satisfies readonly DeliveryChannel[];
export type ManualChannel = (typeof MANUAL_CHANNELS)[number];

export const RECORD_PERMISSION = "admin.document.delivery.record";
export const BROWSER_PRINT_WAIT_MS = 120_000;
export const PRINT_JOBS_POLL_MS = 3_000;

export type BadgeState = DeliverySummary["verification"];

export interface BadgeView {
  state: BadgeState;
  tone: "neutral" | "success" | "warning" | "outline";
  /** Appended "× n" when the document has several records, except in list columns. */
  times: number | null;
}

const TONES: Record<BadgeState, BadgeView["tone"]> = { none: "neutral", confirmed: "success", attempted: "warning", asserted: "outline" };

export function badgeView(summary: DeliverySummary | null | undefined, compact: boolean): BadgeView {
  const state = summary?.verification ?? "none";
  const count = summary?.count ?? 0;
  return { state, tone: TONES[state], times: !compact && count > 1 ? count : null };
}

// ---- WhatsApp ----

export const WHATSAPP_CHAT = "https://wa.me/";

/** The click-to-chat address, or null when the phone has not 10 to 15 digits. */
export function whatsappLink(phone: string | null | undefined, message: string): string | null {
  const digits = (phone ?? "").replace(/\D/g, "");
  if (digits.length < 10 || digits.length > 15) return null;
  return `${WHATSAPP_CHAT}${digits}?text=${encodeURIComponent(message)}`;
}

/** A figure as US dollars; anything that is not a number counts as 0. */
export function dollars(value: unknown): string {
  const amount = typeof value === "number" ? value : Number(value);
  return new Intl.NumberFormat("en-US", { style: "currency", currency: "USD" }).format(Number.isFinite(amount) ? amount : 0);
}

// ---- lists ----

export type DeliveryFilter = "all" | "not_sent" | "sent";

export function readDeliveryFilter(value: unknown): DeliveryFilter {
  return value === "not_sent" || value === "sent" ? value : "all";
}

/** What the list procedure is sent: nothing for "all". */
export function deliveryFilterInput(filter: DeliveryFilter): { delivery?: Exclude<DeliveryFilter, "all"> } {
  return filter === "all" ? {} : { delivery: filter };
}

/** The ids of a page as one request asks for them: sorted and once each. */
export function summaryIds(ids: readonly string[]): string[] {
  return [...new Set(ids)].sort();
}

// ---- the record dialog ----

/** The latest minute a record may name, as a local date-time input takes it. */
export function latestLocalMinute(now: Date): string {
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}T${pad(now.getHours())}:${pad(now.getMinutes())}`;
}

export interface ManualRecordFields {
  channel: ManualChannel;
  /** A local date-time ("YYYY-MM-DDTHH:mm"), or "" for now. */
  when: string;
  recipient: string;
  note: string;
}

export type ManualRecordCheck =
  | { ok: true; input: { channel: ManualChannel; verification: "asserted"; occurredAt?: Date; recipient?: string; note?: string } }
  | { ok: false; reason: "future" | "invalidTime" };

export function manualRecordInput(fields: ManualRecordFields, now: Date): ManualRecordCheck {
  const recipient = fields.recipient.trim();
  const note = fields.note.trim();
  let occurredAt: Date | undefined;
  if (fields.when !== "") {
    occurredAt = new Date(fields.when);
    if (Number.isNaN(occurredAt.getTime())) return { ok: false, reason: "invalidTime" };
    if (fields.when > latestLocalMinute(now)) return { ok: false, reason: "future" };
  }
  return {
    ok: true,
    input: {
      channel: fields.channel,
      verification: "asserted",
      ...(occurredAt ? { occurredAt } : {}),
      ...(recipient ? { recipient } : {}),
      ...(note ? { note } : {}),
    },
  };
}

// ---- remote printing ----

export function printLocale(language: string): Locale {
  const base = language.toLowerCase().slice(0, 2);
  return base === "ar" || base === "fr" ? base : "en";
}

/** How long ago the station was seen, as the dictionary's key and count. */
export function seenAgo(lastSeenAt: Date | null, now: number): { key: "never" | "seconds" | "minutes" | "hours"; count: number } {
  if (!lastSeenAt) return { key: "never", count: 0 };
  const seconds = Math.max(0, Math.floor((now - lastSeenAt.getTime()) / 1000));
  if (seconds < 60) return { key: "seconds", count: seconds };
  if (seconds < 3600) return { key: "minutes", count: Math.floor(seconds / 60) };
  return { key: "hours", count: Math.floor(seconds / 3600) };
}

/** The job list is read again while any job waits or prints. */
export function jobsStillMoving(jobs: readonly DocumentPrintJob[] | undefined): boolean {
  return (jobs ?? []).some((job) => job.status === "queued" || job.status === "printing");
}
