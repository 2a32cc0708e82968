// The till's own commands as the product promises them to its page: each
// name with the arguments object it takes and the value it answers. The names
// are listed once, as data, in till-commands.json, which the till's tests
// check against its command table; the check at the end of this file fails
// the page's `tsc` when the two lists part. Types only.

/** A record that the till reads with a reader of its own (a receipt, a printer's settings, …). */
export type TillRecord = { [key: string]: unknown };

export type UnlockOutcome =
  | { outcome: "unlocked" }
  | { outcome: "wrong"; attemptsBeforeWait: number; lockedUntilMs: number }
  | { outcome: "lockedOut"; lockedUntilMs: number }
  | { outcome: "wiped" }
  | { outcome: "unavailable"; reason: "noVerifier" | "otherUser" | "expired" };

export interface VerifierStatus {
  userId: string;
  pinLength: number;
  createdAtMs: number;
  failures: number;
  lockedUntilMs: number;
}

export interface RecoveryVerifierStatus {
  userId: string;
  fresh: boolean;
}

export type DisplaySizeStep = "smaller" | "larger" | "reset";

/** A value bound to a statement's parameter. */
export type SqlValue = string | number | boolean | null;

export interface HtmlPrintArgs {
  html: string;
  copies: number;
  printerName: string | null;
  showDialog: boolean;
}

/** How an HTML print ended: printed, or its print dialog closed without printing. */
export interface HtmlPrintAnswer {
  outcome: "printed" | "cancelled";
}

/** What stands in the way of an update or a revert, or that it was done. */
export type UpdateAnswer = { ok: true } | { ok: false; blocked?: string[]; failed?: string };

/** A window command acts on the window its label names, else on the caller's. */
type WindowCommand<Answer = null, Args = object> = { args: Args & { label?: string }; answer: Answer };

export interface TillCommands {
  log_client_event: { args: { level: string; message: string }; answer: null };
  display_size_get: { args: object; answer: number };
  display_size_set: { args: { percent: number }; answer: number };
  display_size_step: { args: { step: DisplaySizeStep }; answer: number };
  offline_unlock_store: { args: { userId: string; pin: string }; answer: null };
  offline_unlock_verify: { args: { userId: string; pin: string }; answer: UnlockOutcome };
  offline_unlock_clear: { args: { exceptUserId?: string | null }; answer: null };
  offline_unlock_status: { args: object; answer: VerifierStatus | null };
  recovery_verifier_status: { args: object; answer: RecoveryVerifierStatus | null };
  recovery_verifier_clear: { args: { userId?: string | null }; answer: null };
  /** Answers the name of the database to pass as `db` to the statements. */
  "plugin:sql|load": { args: { db: string }; answer: string };
  "plugin:sql|select": { args: { db: string; query: string; values?: SqlValue[] }; answer: TillRecord[] };
  /** Answers the rows affected and the last inserted row id. */
  "plugin:sql|execute": { args: { db: string; query: string; values?: SqlValue[] }; answer: [number, number] };
  update_start: { args: object; answer: null };
  update_status: { args: object; answer: TillRecord };
  update_later: { args: object; answer: null };
  update_pending_revert: { args: object; answer: TillRecord | null };
  /** `at` names the revert seen; answers whether it was the one recorded. */
  update_ack_revert: { args: { at: string }; answer: boolean };
  update_open_recovery: { args: object; answer: { ok: true } | { ok: false; reason: "not_installed" } };
  update_install_now: { args: { busy: { saleOpen: boolean; paymentOpen: boolean } }; answer: UpdateAnswer };
  update_revert: { args: { request: { confirmed: boolean; minimumVersion?: string | null } }; answer: UpdateAnswer };
  discover_printers: { args: { includeAllSerial?: boolean }; answer: TillRecord[] };
  discover_system_printers: { args: object; answer: TillRecord[] };
  print_receipt: {
    args: { receipt: TillRecord; template: TillRecord; printer: TillRecord; locale: string };
    answer: null;
  };
  print_label: { args: { label: TillRecord; printer: TillRecord }; answer: null };
  print_kitchen_ticket: { args: { ticket: TillRecord; printer: TillRecord }; answer: null };
  print_report: { args: { report: TillRecord; printer: TillRecord }; answer: null };
  print_document_html: { args: { args: HtmlPrintArgs }; answer: HtmlPrintAnswer };
  get_recent_print_jobs: { args: object; answer: TillRecord[] };
  start_status_monitor: { args: { config: TillRecord }; answer: null };
  stop_status_monitor: { args: object; answer: null };
  get_printer_status: { args: object; answer: TillRecord | null };
  /** Answers how the test page went, in words. */
  test_print: { args: { printer: TillRecord }; answer: string };
  open_cash_drawer: { args: { printer: TillRecord }; answer: null };
  discover_ble_printers: { args: { scanDurationMs?: number }; answer: TillRecord[] };
  connect_ble_printer: { args: { deviceId: string; deviceName?: string | null }; answer: null };
  disconnect_ble_printer: { args: object; answer: null };
  get_ble_connection_status: { args: object; answer: boolean };
  /** Answers the subscription's id, for `plugin:event|unlisten`. */
  "plugin:event|listen": { args: { event: string }; answer: number };
  "plugin:event|unlisten": { args: { event: string; eventId: number }; answer: null };
  "plugin:opener|open_url": { args: { url: string }; answer: null };
  "plugin:window|close": WindowCommand;
  "plugin:window|destroy": WindowCommand;
  "plugin:window|minimize": WindowCommand;
  "plugin:window|toggle_maximize": WindowCommand;
  "plugin:window|internal_toggle_maximize": WindowCommand;
  "plugin:window|is_maximized": WindowCommand<boolean>;
  "plugin:window|is_fullscreen": WindowCommand<boolean>;
  "plugin:window|set_fullscreen": WindowCommand<null, { value: boolean }>;
  "plugin:window|set_focus": WindowCommand;
  "plugin:window|start_dragging": WindowCommand;
  "plugin:window|get_all_windows": { args: object; answer: string[] };
  "plugin:webview|create_webview_window": { args: { options?: TillRecord }; answer: null };
  "plugin:webview|print": { args: object; answer: null };
}

export type TillCommandName = keyof TillCommands;
export type TillCommandArgs<N extends TillCommandName> = TillCommands[N]["args"];
export type TillCommandAnswer<N extends TillCommandName> = TillCommands[N]["answer"];

// The names in the list and the names typed here are the same set: a name
// that only one side has fails this constraint, and the error names it.
type Listed = keyof typeof import("./till-commands.json");
type Same<T extends true> = T;
type NoneMissing<Missing> = [Missing] extends [never] ? true : Missing;
export type EveryCommandListed = Same<NoneMissing<Exclude<TillCommandName, Listed>>>;
export type EveryCommandTyped = Same<NoneMissing<Exclude<Listed, TillCommandName>>>;
