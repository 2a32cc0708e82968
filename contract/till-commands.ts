// The till's own commands as the product promises them to its page: each
// name with the arguments object it takes, the value it answers and the kinds
// of failure it may answer instead. The names are listed once, as data, in
// till-commands.json, and the kinds in till-error-codes.json, which the till's
// tests check against its command table and its error types; the checks at
// the end of this file fail the page's `tsc` when the lists part. Types only.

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
  /** `data` is the file's bytes in Base64; answers the name the file was kept under. */
  save_download: { args: { fileName: string; data: string }; answer: { fileName: string } };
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

/**
 * The kinds of failure the till names (till-error-codes.json, each with what
 * it means). A failed command answers its sentence for people and one of
 * these beside it; the page tells failures apart by the kind, never by the
 * words, which may change.
 */
export type TillErrorCode = keyof typeof import("./till-error-codes.json");
type CodesOf<Area extends string> = Extract<TillErrorCode, `${Area}.${string}`>;

/** What any command's failure may carry: the dispatcher's own refusals, or a failure no module named. */
type AnyCommandCode = CodesOf<"command"> | "till.failed";
type PrinterCode = CodesOf<"printer">;
type SqlCode = CodesOf<"sql">;
type WindowCode = CodesOf<"window">;

/** The kinds a command's failure may carry besides those of every command. */
interface OwnCodes {
  "plugin:sql|load": SqlCode;
  "plugin:sql|select": SqlCode;
  "plugin:sql|execute": SqlCode;
  update_install_now: "update.noDataFolder";
  update_revert: "update.noDataFolder" | "update.underWay";
  discover_printers: PrinterCode;
  discover_system_printers: PrinterCode;
  print_receipt: PrinterCode;
  print_label: PrinterCode;
  print_kitchen_ticket: PrinterCode;
  print_report: PrinterCode;
  print_document_html: CodesOf<"print">;
  get_recent_print_jobs: PrinterCode;
  start_status_monitor: PrinterCode;
  stop_status_monitor: PrinterCode;
  get_printer_status: PrinterCode;
  test_print: PrinterCode;
  open_cash_drawer: PrinterCode;
  discover_ble_printers: PrinterCode;
  connect_ble_printer: PrinterCode;
  disconnect_ble_printer: PrinterCode;
  get_ble_connection_status: PrinterCode;
  save_download: CodesOf<"download">;
  "plugin:window|close": WindowCode;
  "plugin:window|destroy": WindowCode;
  "plugin:window|minimize": WindowCode;
  "plugin:window|toggle_maximize": WindowCode;
  "plugin:window|internal_toggle_maximize": WindowCode;
  "plugin:window|is_maximized": WindowCode;
  "plugin:window|is_fullscreen": WindowCode;
  "plugin:window|set_fullscreen": WindowCode;
  "plugin:window|set_focus": WindowCode;
  "plugin:window|start_dragging": WindowCode;
  "plugin:webview|create_webview_window": WindowCode;
  "plugin:webview|print": WindowCode;
}

/** Per command, the kinds its failure may carry. */
export type TillCommandCodes = { [N in TillCommandName]: AnyCommandCode | (N extends keyof OwnCodes ? OwnCodes[N] : never) };
export type TillCommandCode<N extends TillCommandName> = TillCommandCodes[N];

// The names in the list and the names typed here are the same set: a name
// that only one side has fails this constraint, and the error names it.
type Listed = keyof typeof import("./till-commands.json");
type Same<T extends true> = T;
type NoneMissing<Missing> = [Missing] extends [never] ? true : Missing;
export type EveryCommandListed = Same<NoneMissing<Exclude<TillCommandName, Listed>>>;
export type EveryCommandTyped = Same<NoneMissing<Exclude<Listed, TillCommandName>>>;

// Every kind listed is one some command may carry, and the kinds given to
// commands are only those listed: a kind on one side alone fails here.
export type EveryCodeCarried = Same<NoneMissing<Exclude<TillErrorCode, TillCommandCodes[TillCommandName]>>>;
export type OwnCodesOfCommands = Same<NoneMissing<Exclude<keyof OwnCodes, TillCommandName>>>;
