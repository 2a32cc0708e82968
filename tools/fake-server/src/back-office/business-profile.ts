// The business's profile as its owner edits it (name, type, contacts,
// address, logo and social handles), its default phone country, whether its
// tills may sell offline, and the media uploads the logo goes through: an
// upload address is handed out once, for one file of a given type and size,
// and the file is then PUT to this server and served back from it.
import type { IncomingMessage, ServerResponse } from "node:http";
import { z } from "zod";
import type { BusinessProfile, UploadTicket } from "../../../../contract/server.js";
import { addCorsHeaders, allowedRequestHeaders, isPageOrigin } from "../cors.js";
import { fail, requirePermission, signedIn } from "../procedure.js";
import { randomToken } from "../secrets.js";
import type { Person, Store } from "../store.js";

interface Upload {
  key: string;
  contentType: string;
  contentLength: number;
  bytes: Buffer | null;
}

interface ProfileState {
  profiles: Map<string, BusinessProfile>;
  phoneCountries: Map<string, string>;
  offlineSelling: Map<string, boolean>;
  /** Upload tickets by their token, and the stored files by key. */
  tickets: Map<string, Upload>;
  files: Map<string, Upload>;
}

// A reset makes new people, so the profiles go with the old ones.
const states = new WeakMap<Map<string, Person>, ProfileState>();

function profileState(store: Store): ProfileState {
  let state = states.get(store.people);
  if (!state) {
    state = { profiles: new Map(), phoneCountries: new Map(), offlineSelling: new Map(), tickets: new Map(), files: new Map() };
    states.set(store.people, state);
  }
  return state;
}

const LOGO_TYPES = ["image/jpeg", "image/png", "image/webp"] as const;
const LOGO_MAX_BYTES = 5 * 1024 * 1024;
const MEDIA_PATH = "/__media/";
const UPLOAD_PREFIXES = new Set(["profiles"]);

function profileOf(store: Store, businessId: string): BusinessProfile {
  const saved = profileState(store).profiles.get(businessId);
  if (saved) return saved;
  const business = store.business(businessId);
  if (!business) fail("NOT_FOUND", "This business no longer exists.");
  return {
    name: business.name,
    vertical: business.vertical,
    timezone: "Asia/Beirut",
    locale: "en-LB",
    phone: "+961 1 345 678",
    email: null,
    taxId: null,
    address: { street: "Hamra Street 12", city: "Beirut", country: "Lebanon" },
    logoUrl: null,
    socialLinks: { instagram: business.id === "biz_demo" ? "demo.market" : "demo.cafe" },
    currency: "USD",
  };
}

const text = (max: number) => z.string().trim().max(max);
const handle = z.string().regex(/^[A-Za-z0-9._-]{1,50}$/);

const profileInput = z.object({
  name: text(120).min(1),
  vertical: z.string().max(40).optional(),
  timezone: text(64),
  locale: text(35),
  phone: z
    .string()
    .regex(/^\+?[0-9\s\-()]{7,20}$/, "Invalid phone number format")
    .nullable(),
  email: z
    .string()
    .regex(/^[^\s@]+@[^\s@]+\.[^\s@]+$/, "Invalid email format")
    .max(254)
    .nullable(),
  taxId: text(40).nullable(),
  address: z
    .object({
      street: text(200).min(1),
      city: text(100).min(1),
      state: text(100).optional(),
      country: text(100).min(1),
      postalCode: text(20).optional(),
    })
    .nullable(),
  logoUrl: z.string().max(500).nullable(),
  socialLinks: z.object({
    instagram: handle.optional(),
    facebook: handle.optional(),
    tiktok: handle.optional(),
    x: handle.optional(),
    youtube: handle.optional(),
    whatsapp: z
      .string()
      .regex(/^[0-9]{10,15}$/)
      .optional(),
  }),
});

/** A logo the profile may point at: one uploaded here, by its key or its address. */
function logoKnown(state: ProfileState, logo: string, baseUrl: string): boolean {
  const key = logo.startsWith(`${baseUrl}${MEDIA_PATH}`) ? logo.slice(baseUrl.length + MEDIA_PATH.length) : logo;
  return state.files.has(key);
}

export const businessProfileRouter = {
  profile: signedIn.query(({ ctx }): BusinessProfile => {
    requirePermission(ctx, "admin.business.view");
    const profile = profileOf(ctx.store, ctx.session.businessId);
    // The logo is stored by key; the page is handed the address it loads.
    const logo = profile.logoUrl && !profile.logoUrl.includes("://") ? `${ctx.baseUrl}${MEDIA_PATH}${profile.logoUrl}` : profile.logoUrl;
    return { ...profile, logoUrl: logo };
  }),

  updateProfile: signedIn.input(profileInput).mutation(({ ctx, input }): BusinessProfile => {
    requirePermission(ctx, "admin.business.update");
    const state = profileState(ctx.store);
    if (input.logoUrl !== null && !logoKnown(state, input.logoUrl, ctx.baseUrl)) fail("BAD_REQUEST", "That logo was not uploaded here.");
    const logoKey = input.logoUrl?.startsWith(ctx.baseUrl) ? input.logoUrl.slice(ctx.baseUrl.length + MEDIA_PATH.length) : input.logoUrl;
    const before = profileOf(ctx.store, ctx.session.businessId);
    const saved: BusinessProfile = { ...input, vertical: input.vertical ?? null, logoUrl: logoKey, currency: before.currency };
    state.profiles.set(ctx.session.businessId, saved);
    return saved;
  }),

  defaultPhoneCountry: {
    get: signedIn.query(({ ctx }) => ({ iso: profileState(ctx.store).phoneCountries.get(ctx.session.businessId) ?? "LB" })),
    set: signedIn.input(z.object({ iso: z.string().regex(/^[A-Z]{2}$/) })).mutation(({ ctx, input }) => {
      requirePermission(ctx, "admin.business.update");
      profileState(ctx.store).phoneCountries.set(ctx.session.businessId, input.iso);
      return { iso: input.iso };
    }),
  },

  offlineSelling: {
    get: signedIn.query(({ ctx }) => ({ enabled: profileState(ctx.store).offlineSelling.get(ctx.session.businessId) ?? false })),
    set: signedIn.input(z.object({ enabled: z.boolean() })).mutation(({ ctx, input }) => {
      requirePermission(ctx, "admin.business.update_config");
      profileState(ctx.store).offlineSelling.set(ctx.session.businessId, input.enabled);
      return { enabled: input.enabled };
    }),
  },
};

export const mediaRouter = {
  getUploadUrl: signedIn
    .input(
      z.object({
        filename: z.string().min(1).max(200),
        contentType: z.string(),
        prefix: z.string(),
        contentLength: z.number().int().positive(),
      }),
    )
    .mutation(({ ctx, input }): UploadTicket => {
      requirePermission(ctx, "admin.business.update");
      if (!UPLOAD_PREFIXES.has(input.prefix)) fail("BAD_REQUEST", "Files cannot be uploaded there.");
      if (!(LOGO_TYPES as readonly string[]).includes(input.contentType)) {
        fail("BAD_REQUEST", "Invalid file type. Only JPEG, PNG, and WebP are allowed.");
      }
      if (input.contentLength > LOGO_MAX_BYTES) fail("PAYLOAD_TOO_LARGE", "File too large. Maximum size is 5MB.");
      const safeName = input.filename.replace(/[^A-Za-z0-9._-]/g, "_").slice(-80);
      const key = `business/${ctx.session.businessId}/${input.prefix}/${randomToken(6)}-${safeName}`;
      const token = randomToken(18);
      profileState(ctx.store).tickets.set(token, { key, contentType: input.contentType, contentLength: input.contentLength, bytes: null });
      return { uploadUrl: `${ctx.baseUrl}${MEDIA_PATH}${key}?ticket=${token}`, key };
    }),
};

export function isMediaPath(pathname: string): boolean {
  return pathname.startsWith(MEDIA_PATH);
}

function refuse(res: ServerResponse, status: number, error: string): void {
  res.writeHead(status, { "content-type": "application/json; charset=utf-8" }).end(JSON.stringify({ error }));
}

function readBytes(req: IncomingMessage, limit: number): Promise<Buffer | null> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    let size = 0;
    req.on("data", (chunk: Buffer) => {
      size += chunk.length;
      if (size <= limit) chunks.push(chunk);
    });
    req.on("end", () => resolve(size > limit ? null : Buffer.concat(chunks)));
    req.on("error", reject);
  });
}

async function receiveUpload(req: IncomingMessage, res: ServerResponse, url: URL, state: ProfileState): Promise<void> {
  const token = url.searchParams.get("ticket") ?? "";
  const ticket = state.tickets.get(token);
  const key = decodeURIComponent(url.pathname.slice(MEDIA_PATH.length));
  const bytes = await readBytes(req, LOGO_MAX_BYTES);
  if (!ticket || ticket.key !== key) return refuse(res, 403, "This upload address is not valid.");
  if (req.headers["content-type"] !== ticket.contentType) return refuse(res, 415, "The file is not of the type announced.");
  if (bytes === null || bytes.length !== ticket.contentLength) return refuse(res, 400, "The file is not of the size announced.");
  state.tickets.delete(token);
  state.files.set(key, { ...ticket, bytes });
  res.writeHead(200).end();
}

/** The media host of this stand-in: uploads PUT with a ticket, files read back with GET. */
export async function serveMedia(req: IncomingMessage, res: ServerResponse, store: Store): Promise<void> {
  const url = new URL(req.url ?? "/", "http://127.0.0.1");
  const origin = typeof req.headers.origin === "string" ? req.headers.origin : undefined;
  addCorsHeaders(res, origin);
  if (req.method === "OPTIONS") {
    if (!isPageOrigin(origin)) return refuse(res, 403, "This origin may not call the server.");
    res.writeHead(204, { "Access-Control-Allow-Methods": "GET, PUT", "Access-Control-Allow-Headers": allowedRequestHeaders.join(", ") });
    res.end();
    return;
  }
  const state = profileState(store);
  if (req.method === "PUT") return receiveUpload(req, res, url, state);
  const file = state.files.get(decodeURIComponent(url.pathname.slice(MEDIA_PATH.length)));
  if (req.method !== "GET" || !file?.bytes) return refuse(res, 404, `Nothing at ${req.method} ${url.pathname}.`);
  res.writeHead(200, { "content-type": file.contentType, "x-content-type-options": "nosniff" }).end(file.bytes);
}
