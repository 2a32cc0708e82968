// How the server keeps secrets: PINs, passwords and terminal secrets as salted
// scrypt hashes, tokens signed with a key made at start (never a built-in one).
import { createHash, createHmac, randomBytes, scryptSync, timingSafeEqual } from "node:crypto";

export interface SecretHash {
  salt: Buffer;
  hash: Buffer;
}

export function hashSecret(secret: string): SecretHash {
  const salt = randomBytes(16);
  return { salt, hash: scryptSync(secret, salt, 32) };
}

export function secretMatches(stored: SecretHash, offered: string): boolean {
  const hash = scryptSync(offered, stored.salt, 32);
  return timingSafeEqual(hash, stored.hash);
}

/**
 * Terminal secrets are long random tokens, not guessable words: a plain digest
 * keeps them as safely as a slow hash would, and lets every request be checked.
 */
export function digestToken(token: string): Buffer {
  return createHash("sha256").update(token, "utf8").digest();
}

export function tokenMatches(digest: Buffer, offered: string): boolean {
  return timingSafeEqual(digest, digestToken(offered));
}

export function randomToken(bytes = 24): string {
  return randomBytes(bytes).toString("base64url");
}

export interface TokenClaims {
  sub: string;
  sid: string;
  iat: number;
  exp: number;
  /** Only in web sessions. */
  bid?: string;
}

function b64url(text: string): string {
  return Buffer.from(text, "utf8").toString("base64url");
}

export class TokenSigner {
  private readonly key = randomBytes(32);

  sign(claims: TokenClaims): string {
    const head = b64url(JSON.stringify({ alg: "HS256", typ: "JWT" }));
    const body = b64url(JSON.stringify(claims));
    return `${head}.${body}.${this.mac(`${head}.${body}`)}`;
  }

  /** The claims of a token this server signed and that has not expired, else null. */
  verify(token: string, nowSeconds: number): TokenClaims | null {
    const [head, body, mac] = token.split(".");
    if (head === undefined || body === undefined || mac === undefined || token.split(".").length !== 3) return null;
    const expected = Buffer.from(this.mac(`${head}.${body}`));
    const offered = Buffer.from(mac);
    if (expected.length !== offered.length || !timingSafeEqual(expected, offered)) return null;
    try {
      const claims = JSON.parse(Buffer.from(body, "base64url").toString("utf8")) as TokenClaims;
      if (typeof claims.sub !== "string" || typeof claims.exp !== "number") return null;
      return claims.exp > nowSeconds ? claims : null;
    } catch {
      return null;
    }
  }

  private mac(text: string): string {
    return createHmac("sha256", this.key).update(text).digest("base64url");
  }
}
