// The request of an outside AI app to read this business's reports, as it
// arrives in the address of "/connect", and where the answer goes back to.

export interface ConnectRequest {
  clientId: string;
  redirectUri: string;
  codeChallenge: string;
  state?: string;
}

// Addresses that would run or open something in this page instead of
// taking the person back to the app.
const UNSAFE_SCHEMES = new Set(["javascript:", "data:", "vbscript:", "file:"]);
const NAMES = ["client_id", "redirect_uri", "code_challenge", "state"] as const;

function returnAddress(text: string): URL | null {
  if (text.length > 2000) return null;
  try {
    const url = new URL(text);
    return UNSAFE_SCHEMES.has(url.protocol.toLowerCase()) ? null : url;
  } catch {
    return null;
  }
}

/** The request, or null when any part of it is missing, repeated or out of shape. */
export function parseConnectRequest(search: string): ConnectRequest | null {
  const params = new URLSearchParams(search);
  if (NAMES.some((name) => params.getAll(name).length > 1)) return null;
  const clientId = params.get("client_id") ?? "";
  const redirectUri = params.get("redirect_uri") ?? "";
  const codeChallenge = params.get("code_challenge") ?? "";
  const state = params.get("state");
  if (clientId.length < 1 || clientId.length > 64) return null;
  if (!returnAddress(redirectUri)) return null;
  if (!/^[A-Za-z0-9_-]{43,128}$/.test(codeChallenge)) return null;
  if (state !== null && state.length > 500) return null;
  return state === null ? { clientId, redirectUri, codeChallenge } : { clientId, redirectUri, codeChallenge, state };
}

/** An app whose answer comes back to this computer, which any program can claim. */
export function returnsToThisComputer(redirectUri: string): boolean {
  const url = returnAddress(redirectUri);
  if (!url) return true;
  if (url.protocol !== "http:" && url.protocol !== "https:") return true;
  return ["localhost", "127.0.0.1", "[::1]"].includes(url.hostname.toLowerCase());
}

/** Where "Deny" sends the person: the app's address, told the access was denied. */
export function deniedAddress(request: ConnectRequest): string {
  const url = new URL(request.redirectUri);
  url.searchParams.set("error", "access_denied");
  if (request.state !== undefined) url.searchParams.set("state", request.state);
  return url.toString();
}

/** The server's answer to "Allow", held to the same rule as the request's own address. */
export function safeReturnAddress(text: unknown): string | null {
  return typeof text === "string" && returnAddress(text) ? text : null;
}
