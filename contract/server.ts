// The server's procedures as the product promises them: each name with its
// kind, what it takes and what it answers, and the records they carry. The
// page types its server client from this file and the server stand-in is
// checked against it. Types only, with no imports, so that both can
// `import type` it without pulling any server code into the page's bundle.

export type SessionKind = "terminal" | "web";
export type RegisterStatus = "active" | "inactive" | "maintenance";
export type BusinessMode = "test" | "live";
export type Locale = "en" | "ar" | "fr";

export interface AuthUser {
  id: string;
  email: string;
  name: string;
  role: string;
  roleName: string;
  permissions: string[];
  vertical: string | null;
  hasPin?: boolean;
}

export interface SignedIn {
  accessToken: string;
  refreshToken: string;
  user: AuthUser;
  permissions: string[];
  /** Only in the answers of PIN sign-ins. */
  pinVersion?: number;
}

export interface NewPasswordRequired {
  status: "new_password_required";
  challengeSession: string;
}

export interface SelectBusiness {
  status: "select_business";
  businesses: { id: string; name: string; roleSlug: string }[];
}

export interface Tile {
  id: string;
  name: string;
  pinLength?: number;
  removable: boolean;
}

export interface Register {
  id: string;
  name: string;
  status: RegisterStatus;
  locationName: string;
}

export interface Shift {
  id: string;
  registerId: string;
  openedBy: string;
  openedByName: string;
  openedAt: Date;
}

export interface PairedTerminal {
  terminalId: string;
  terminalSecret: string;
  businessId: string;
  businessName: string;
  registerId: string | null;
}

export interface RenewedTokens {
  accessToken: string;
  refreshToken: string;
}

/** One order on the waiting-room board; its number is `ticketNumber`, else drawn from the ids. */
export interface BoardOrder {
  id: string;
  isReady: boolean;
  ticketNumber?: string | number | null;
  cartId?: string | null;
  transactionId?: string | null;
}

export interface CustomerBoard {
  businessName: string;
  kitchenDisplayEnabled: boolean;
  orders: BoardOrder[];
}

/** A remote print job as the print station claims it. */
export interface ClaimedPrintJob {
  id: string;
  copies: number;
  /** Claims so far, this one included; reports name it so a stale claim is refused. */
  attempts: number;
}

/** What the page sends to approve an outside AI app (the parsed "/connect" request). */
export interface AiAppApproval {
  clientId: string;
  redirectUri: string;
  codeChallenge: string;
  state?: string;
}

/** `data` of a failed call, as the page reads it. */
export interface ServerErrorData {
  code: string;
  httpStatus: number;
  path?: string;
  domainCode?: string;
  domainParams?: Record<string, unknown>;
}

/** One entry of every procedure: its kind, what it takes and what it answers. */
export interface Procedures {
  "auth.me": { kind: "query"; input: void; output: AuthUser };
  "auth.logout": { kind: "mutation"; input: { registerId?: string } | void; output: { success: true } };
  "auth.refreshPosToken": { kind: "mutation"; input: { refreshToken: string }; output: RenewedTokens };
  "auth.refreshWebToken": {
    kind: "mutation";
    input: { refreshToken: string; businessId: string };
    output: RenewedTokens;
  };
  "auth.posTerminalUsers": { kind: "query"; input: void; output: Tile[] };
  "auth.posTerminalForgetTile": { kind: "mutation"; input: { accountId: string }; output: { success: true } };
  "auth.posTerminalPinLogin": { kind: "mutation"; input: { accountId: string; pin: string }; output: SignedIn };
  "auth.posTerminalPinLoginByEmail": {
    kind: "mutation";
    input: { email: string; pin: string; remember?: boolean };
    output: SignedIn;
  };
  "auth.posTerminalLogin": {
    kind: "mutation";
    input: { email: string; password: string };
    output: SignedIn | NewPasswordRequired;
  };
  "auth.webLogin": {
    kind: "mutation";
    input: { email: string; password: string; businessId?: string };
    output: SignedIn | NewPasswordRequired | SelectBusiness;
  };
  "auth.completeNewPassword": {
    kind: "mutation";
    input: { email: string; newPassword: string; challengeSession: string };
    output: { success: true };
  };
  "auth.posTerminalVerifierStanding": {
    kind: "query";
    input: { accountId: string };
    output: { active: boolean; pinVersion: number | null };
  };
  "auth.myLocale": { kind: "query"; input: void; output: { locale: Locale | null } };
  "auth.setMyLocale": { kind: "mutation"; input: { locale: Locale }; output: { locale: Locale } };
  "pos.register.list": { kind: "query"; input: void; output: Register[] };
  "pos.shifts.getCurrent": { kind: "query"; input: { registerId: string }; output: Shift | null };
  "pos.terminals.redeemPairingCode": {
    kind: "mutation";
    input: { code: string; platform: string };
    output: PairedTerminal;
  };
  "pos.terminals.unpairSelf": { kind: "mutation"; input: void; output: { success: true } };
  "business.mode": { kind: "query"; input: void; output: { mode: BusinessMode } };
  "module.enabled": { kind: "query"; input: void; output: string[] };
  "restaurant.kds.customerBoard": { kind: "query"; input: void; output: CustomerBoard };
  "pos.printJobs.claimNext": { kind: "mutation"; input: { claimedBy: string }; output: ClaimedPrintJob | null };
  "pos.printJobs.renderClaimed": { kind: "query"; input: { jobId: string }; output: { html: string } };
  "pos.printJobs.reportPrinted": {
    kind: "mutation";
    input: { jobId: string; attempts: number };
    output: { success: true };
  };
  "pos.printJobs.reportFailed": {
    kind: "mutation";
    input: { jobId: string; attempts: number; error: string };
    output: { success: true };
  };
  "ai.mcp.client": {
    kind: "query";
    input: { clientId: string; redirectUri: string };
    output: { name: string; redirectHost: string };
  };
  "ai.mcp.approve": { kind: "mutation"; input: AiAppApproval; output: { redirectTo: string } };
}

export type ProcedureName = keyof Procedures;
export type ProcedureInput<P extends ProcedureName> = Procedures[P]["input"];
export type ProcedureOutput<P extends ProcedureName> = Procedures[P]["output"];
