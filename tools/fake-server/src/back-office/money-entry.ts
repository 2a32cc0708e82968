// What the back office's money entry pieces read: the demo business's boxes
// (its cash boxes, vaults and bank accounts in dollars and lira, one of them
// retired), its payment terms, its suppliers, and the catalogue searched for
// an entry line. The demo data does not change, so a reset has nothing to
// bring back.
import { z } from "zod";
import type { EntrySearchHit, PartyStatus, PaymentTerm, SupplierHit, TreasuryAccount } from "../../../../contract/server.js";
import { cents, folded, matches, sells } from "../catalogue-view.js";
import { requirePermission, signedIn } from "../procedure.js";
import { settingsOf } from "../till-context.js";

const RETIRED_ON = new Date("2026-03-31T09:00:00.000Z");

function box(
  id: string,
  name: string,
  nameAr: string | null,
  kind: TreasuryAccount["kind"],
  currency: "USD" | "LBP",
  uses: Partial<Pick<TreasuryAccount, "isDefault" | "allowReceipts" | "allowPayments" | "isActive" | "locationId">> = {},
): TreasuryAccount {
  const isActive = uses.isActive ?? true;
  return {
    id,
    name,
    nameAr,
    code: id.replace(/^box_/, "").toUpperCase().replace(/_/g, "-"),
    kind,
    currency,
    glAccountId: `gl_${id}`,
    locationId: uses.locationId ?? null,
    isDefault: uses.isDefault ?? false,
    allowReceipts: uses.allowReceipts ?? kind !== "vault",
    allowPayments: uses.allowPayments ?? true,
    isActive,
    deletedAt: isActive ? null : RETIRED_ON,
  };
}

const DEMO_BOXES: Record<string, TreasuryAccount[]> = {
  biz_demo: [
    box("box_cash_usd", "Main cash (USD)", "الصندوق الرئيسي (دولار)", "cash", "USD", { isDefault: true, locationId: "loc_main" }),
    box("box_cash_lbp", "Main cash (LBP)", "الصندوق الرئيسي (ليرة)", "cash", "LBP", { isDefault: true, locationId: "loc_main" }),
    box("box_vault_usd", "Safe (USD)", "الخزنة (دولار)", "vault", "USD", { isDefault: true }),
    box("box_vault_lbp", "Safe (LBP)", null, "vault", "LBP", { isDefault: true }),
    box("box_bank_usd", "Bank Audi current (USD)", "بنك عودة - حساب جاري (دولار)", "bank", "USD", { isDefault: true }),
    box("box_bank_lbp", "Bank Audi current (LBP)", "بنك عودة - حساب جاري (ليرة)", "bank", "LBP", { isDefault: true }),
    box("box_bank_usd_fresh", "BLOM fresh (USD)", "بلوم - فريش (دولار)", "bank", "USD", { allowPayments: false }),
    box("box_petty_usd", "Petty cash (USD)", "صندوق النثريات (دولار)", "cash", "USD", { isActive: false }),
  ],
};

const DEMO_TERMS: Record<string, PaymentTerm[]> = {
  biz_demo: [
    { id: "term_net15", name: "Net 15", nameAr: "خلال ١٥ يومًا", days: 15, isDefault: false },
    { id: "term_net30", name: "Net 30", nameAr: "خلال ٣٠ يومًا", days: 30, isDefault: true },
    { id: "term_net60", name: "Net 60", nameAr: null, days: 60, isDefault: false },
  ],
};

function supplier(id: string, name: string, fields: Partial<Omit<SupplierHit, "id" | "name">> = {}): SupplierHit {
  return {
    id,
    name,
    contactName: null,
    phone: null,
    email: null,
    defaultCurrency: "USD",
    paymentTermsDays: 30,
    isActive: true,
    ...fields,
  };
}

const DEMO_SUPPLIERS: Record<string, SupplierHit[]> = {
  biz_demo: [
    supplier("sup_bekaa_dairy", "Bekaa Valley Dairy", { contactName: "Rami Haddad", phone: "+961 8 543 210" }),
    supplier("sup_boulangerie", "Boulangerie du Port", { contactName: "Élise Moreau", phone: "+961 1 445 900", paymentTermsDays: 15 }),
    supplier("sup_chouf_honey", "Chouf Mountain Honey", { phone: "+961 5 501 223", paymentTermsDays: null }),
    supplier("sup_dar_alzaytoun", "دار الزيتون", { contactName: "سامي خوري", phone: "+961 6 430 118", defaultCurrency: "LBP" }),
    supplier("sup_levant_beverages", "Levant Beverages", { email: "orders@levant-bev.test", paymentTermsDays: 60 }),
    supplier("sup_marche_frais", "Marché Frais SARL", { contactName: "Nadine Saade", phone: "+961 3 210 774", defaultCurrency: "LBP" }),
    supplier("sup_sidon_sweets", "Sidon Sweets", { phone: "+961 7 720 050", isActive: false }),
  ],
};

const wantsStatus = (status: PartyStatus, isActive: boolean) => status === "all" || (status === "active") === isActive;

const digitsOf = (text: string | null) => (text ?? "").replace(/\D/g, "");

function supplierMatches(s: SupplierHit, needle: string): boolean {
  if (needle === "") return true;
  const digits = digitsOf(needle);
  if (digits.length >= 3 && digitsOf(s.phone).includes(digits)) return true;
  return [s.name, s.contactName ?? "", s.email ?? ""].some((text) => folded(text).includes(needle));
}

const searchInput = (max: number) =>
  z.object({
    query: z.string().max(200),
    limit: z.number().int().min(1).max(max).optional(),
    status: z.enum(["active", "inactive", "all"]).optional(),
  });

export const treasuryRouter = {
  list: signedIn
    .input(z.object({ includeDeleted: z.boolean().optional(), isActive: z.boolean().optional() }).optional())
    .query(({ ctx, input }) => {
      requirePermission(ctx, "admin.accounting.view");
      return (DEMO_BOXES[ctx.session.businessId] ?? [])
        .filter((b) => (input?.includeDeleted ? true : b.deletedAt === null))
        .filter((b) => input?.isActive === undefined || b.isActive === input.isActive)
        .map((b) => ({ ...b }));
    }),
};

export const paymentTermsRouter = {
  list: signedIn.query(({ ctx }) => (DEMO_TERMS[ctx.session.businessId] ?? []).map((term) => ({ ...term }))),
};

export const suppliersRouter = {
  search: signedIn.input(searchInput(50)).query(({ ctx, input }) => {
    requirePermission(ctx, "admin.suppliers.view");
    const needle = folded(input.query.trim());
    return (DEMO_SUPPLIERS[ctx.session.businessId] ?? [])
      .filter((s) => wantsStatus(input.status ?? "active", s.isActive) && supplierMatches(s, needle))
      .sort((a, b) => a.name.localeCompare(b.name))
      .slice(0, input.limit ?? 10)
      .map((s) => ({ ...s }));
  }),
};

/** `catalog.entrySearch`: one hit per variant of the products the search finds, in the catalogue's order. */
export const entrySearch = signedIn
  .input(z.object({ query: z.string().max(200), limit: z.number().int().min(1).max(50).optional() }))
  .query(({ ctx, input }): EntrySearchHit[] => {
    const needle = folded(input.query.trim());
    const limit = input.limit ?? 12;
    if (needle === "") return [];
    const settings = settingsOf(ctx);
    const hits: EntrySearchHit[] = [];
    for (const product of ctx.store.till.catalogue().sorted) {
      if (hits.length >= limit) break;
      if (!sells(settings, product) || !matches(product, needle)) continue;
      for (const v of product.variants.slice(0, limit - hits.length)) {
        const options = Object.values(v.attributes);
        hits.push({
          variantId: v.id,
          productId: product.id,
          productName: product.en,
          variantName: product.variants.length > 1 && options.length > 0 ? options.join(" · ") : null,
          sku: v.sku,
          barcode: v.barcode,
          priceUsd: cents(v.priceCents),
          basePriceUsd: cents(product.variants[0]!.priceCents),
        });
      }
    }
    return hits;
  });
