// What the page reads of an access token: the payload's account, business
// and times. The signature is the server's business; an unreadable payload
// counts as none.

export interface TokenPayload {
  sub?: string;
  bid?: string;
  /** Seconds since the epoch. */
  exp?: number;
  /** Seconds since the epoch. */
  iat?: number;
}

function decodeBase64Url(text: string): string {
  const base64 = text.replace(/-/g, "+").replace(/_/g, "/");
  const padded = base64 + "=".repeat((4 - (base64.length % 4)) % 4);
  const binary = atob(padded);
  const bytes = Uint8Array.from(binary, (char) => char.charCodeAt(0));
  return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
}

function textField(value: unknown): string | undefined {
  return typeof value === "string" && value !== "" ? value : undefined;
}

function timeField(value: unknown): number | undefined {
  return typeof value === "number" && Number.isFinite(value) ? value : undefined;
}

export function readTokenPayload(token: string | null | undefined): TokenPayload | null {
  if (!token) return null;
  const middle = token.split(".")[1];
  if (!middle) return null;
  try {
    const parsed: unknown = JSON.parse(decodeBase64Url(middle));
    if (!parsed || typeof parsed !== "object" || Array.isArray(parsed)) return null;
    const fields = parsed as Record<string, unknown>;
    return { sub: textField(fields.sub), bid: textField(fields.bid), exp: timeField(fields.exp), iat: timeField(fields.iat) };
  } catch {
    return null;
  }
}

/** An unsigned token of the given payload, for tests. */
export function tokenWithPayload(payload: Record<string, unknown>): string {
  const encode = (value: unknown) => btoa(JSON.stringify(value)).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  return `${encode({ alg: "HS256", typ: "JWT" })}.${encode(payload)}.signature`;
}
