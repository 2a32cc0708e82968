// The server's data while it runs: the demo business from the fixtures, the
// paired terminals, the sessions and the sign-in attempt counters. A reset
// brings it back to the fixtures.
import type { AuthUser, Locale, Register } from "../../../contract/server.js";
import type { BusinessFixture, Fixtures, PersonFixture, PrintJobFixture } from "./fixtures.js";
import { digestToken, hashSecret, randomToken, TokenSigner, tokenMatches, type SecretHash, type TokenClaims } from "./secrets.js";
import { TillState } from "./till-state.js";

export interface Person extends Omit<PersonFixture, "pin" | "password"> {
  pinHash: SecretHash | null;
  pinLength: number | null;
  pinVersion: number;
  passwordHash: SecretHash;
  active: boolean;
  /** The person's own language, which follows them from till to till. */
  locale: Locale | null;
}

export interface Terminal {
  id: string;
  secretDigest: Buffer;
  businessId: string;
  registerId: string | null;
  platform: string;
  /** People who asked to be remembered on this till, and tiles it was told to forget. */
  remembered: Set<string>;
  forgotten: Set<string>;
}

export interface Session {
  id: string;
  personId: string;
  businessId: string;
  kind: "terminal" | "web";
  terminalId: string | null;
  refreshToken: string;
}

export type PrintJobStatus = "queued" | "printing" | "printed" | "failed" | "cancelled" | "expired";

export interface PrintJob extends PrintJobFixture {
  status: PrintJobStatus;
  attempts: number;
  claimedBy: string | null;
  lastError: string | null;
}

/** An outside AI app's approval: the code it exchanges later, with what it was granted for. */
export interface AiApproval {
  code: string;
  clientId: string;
  personId: string;
  businessId: string;
  codeChallenge: string;
}

/** Wrong answers allowed per account (PINs) or per server (pairing codes) before TOO_MANY_REQUESTS. */
export const attemptLimit = 5;

interface HashedFixtures {
  pins: Map<string, SecretHash>;
  passwords: Map<string, SecretHash>;
  terminals: Map<string, Buffer>;
}

// scrypt is slow on purpose; the fixtures never change, so hash them once.
const hashedCache = new WeakMap<Fixtures, HashedFixtures>();

function hashed(fixtures: Fixtures): HashedFixtures {
  let done = hashedCache.get(fixtures);
  if (!done) {
    done = { pins: new Map(), passwords: new Map(), terminals: new Map() };
    for (const p of fixtures.people) {
      if (p.pin !== null) done.pins.set(p.id, hashSecret(p.pin));
      done.passwords.set(p.id, hashSecret(p.password));
    }
    for (const t of fixtures.terminals) done.terminals.set(t.id, digestToken(t.secret));
    hashedCache.set(fixtures, done);
  }
  return done;
}

export class Store {
  readonly signer = new TokenSigner();
  accessTokenSeconds = 900;
  people = new Map<string, Person>();
  terminals = new Map<string, Terminal>();
  sessions = new Map<string, Session>();
  pairingCodes = new Map<string, { businessId: string; registerId: string | null; uses: number | null }>();
  challenges = new Map<string, string>();
  failedPins = new Map<string, number>();
  failedCodes = 0;
  printJobs = new Map<string, PrintJob>();
  aiApprovals: AiApproval[] = [];
  readonly till: TillState;

  /** `catalogueSize`: the demo catalogue's size at start and after a reset. */
  constructor(
    readonly fixtures: Fixtures,
    catalogueSize?: number,
  ) {
    this.till = new TillState(catalogueSize);
    this.reset();
  }

  reset(): void {
    const h = hashed(this.fixtures);
    this.accessTokenSeconds = 900;
    this.people = new Map(
      this.fixtures.people.map((p) => {
        const { pin, password, ...rest } = p;
        const person: Person = {
          ...rest,
          permissions: [...p.permissions],
          pinHash: h.pins.get(p.id) ?? null,
          pinLength: pin?.length ?? null,
          pinVersion: 1,
          passwordHash: h.passwords.get(p.id)!,
          active: true,
          locale: null,
        };
        return [p.id, person];
      }),
    );
    this.terminals = new Map(
      this.fixtures.terminals.map((t) => [
        t.id,
        {
          id: t.id,
          secretDigest: h.terminals.get(t.id)!,
          businessId: t.businessId,
          registerId: t.registerId,
          platform: "fixture",
          remembered: new Set(),
          forgotten: new Set(),
        },
      ]),
    );
    this.pairingCodes = new Map(this.fixtures.pairingCodes.map((c) => [c.code, { ...c }]));
    this.sessions.clear();
    this.challenges.clear();
    this.failedPins.clear();
    this.failedCodes = 0;
    this.printJobs = new Map(
      this.fixtures.printJobs.map((j) => [j.id, { ...j, status: "queued", attempts: 0, claimedBy: null, lastError: null }]),
    );
    this.aiApprovals = [];
    this.till.reset(this.fixtures);
  }

  /** The demo business: the first of the fixtures, where every person works. */
  get home(): BusinessFixture {
    const business = this.fixtures.businesses[0];
    if (!business) throw new Error("The fixtures name no business.");
    return business;
  }

  business(id: string): BusinessFixture | undefined {
    return this.fixtures.businesses.find((b) => b.id === id);
  }

  registers(businessId: string): Register[] {
    return this.fixtures.registers
      .filter((r) => r.businessId === businessId)
      .map(({ id, name, status, locationId, locationName }) => ({ id, name, status, locationId, locationName }));
  }

  personByEmail(email: string): Person | undefined {
    const wanted = email.trim().toLowerCase();
    return [...this.people.values()].find((p) => p.email.toLowerCase() === wanted);
  }

  /** Whether the person may work in the business (the demo business, or one listed under `alsoIn`). */
  belongsTo(person: Person, businessId: string): boolean {
    return businessId === this.home.id || !!person.alsoIn?.some((b) => b.businessId === businessId);
  }

  /** The terminal whose id and secret these are, or null. */
  terminalFor(id: string, secret: string): Terminal | null {
    const t = this.terminals.get(id);
    return t && tokenMatches(t.secretDigest, secret) ? t : null;
  }

  pair(businessId: string, registerId: string | null, platform: string): { terminal: Terminal; secret: string } {
    const secret = randomToken(32);
    const terminal: Terminal = {
      id: `term_${randomToken(9)}`,
      secretDigest: digestToken(secret),
      businessId,
      registerId,
      platform,
      remembered: new Set(),
      forgotten: new Set(),
    };
    this.terminals.set(terminal.id, terminal);
    return { terminal, secret };
  }

  userOf(person: Person, businessId: string): AuthUser {
    return {
      id: person.id,
      email: person.email,
      name: person.name,
      role: person.role,
      roleName: person.roleName,
      permissions: [...person.permissions],
      vertical: this.business(businessId)?.vertical ?? null,
      hasPin: person.pinHash !== null,
    };
  }

  openSession(person: Person, businessId: string, terminalId: string | null): Session {
    const session: Session = {
      id: randomToken(12),
      personId: person.id,
      businessId,
      kind: terminalId ? "terminal" : "web",
      terminalId,
      refreshToken: randomToken(32),
    };
    this.sessions.set(session.id, session);
    return session;
  }

  accessToken(session: Session): string {
    const now = Math.floor(Date.now() / 1000);
    const claims: TokenClaims = { sub: session.personId, sid: session.id, iat: now, exp: now + this.accessTokenSeconds };
    if (session.kind === "web") claims.bid = session.businessId;
    return this.signer.sign(claims);
  }

  /** The live session an access token stands for, or null. */
  sessionOfToken(token: string): Session | null {
    const claims = this.signer.verify(token, Math.floor(Date.now() / 1000));
    const session = claims ? this.sessions.get(claims.sid) : undefined;
    return session && session.personId === claims!.sub ? session : null;
  }

  sessionOfRefreshToken(refreshToken: string): Session | null {
    return [...this.sessions.values()].find((s) => s.refreshToken === refreshToken) ?? null;
  }

  /** Hands out a new refresh token; the old one stops working (rotation). */
  renew(session: Session): { accessToken: string; refreshToken: string } {
    session.refreshToken = randomToken(32);
    return { accessToken: this.accessToken(session), refreshToken: session.refreshToken };
  }
}
