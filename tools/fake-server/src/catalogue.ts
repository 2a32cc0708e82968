// The demo catalogue, generated from a fixed seed: the same products, codes,
// prices and stock on every run. Goods by weight with PLUs for the scales,
// packaged goods with EAN-13 or UPC-A barcodes (some with an older second
// barcode, drinks also by the pack), the café counter's drinks in sizes with
// options, and deals. It grows on request (for benchmarks) by offering the
// same goods in multipacks; a smaller catalogue is always the start of a
// larger one, so ids and codes never move.
import { printScaleLabel, withCheckDigit, type ScaleLabelFormat } from "./codes.js";
import { cafe, cupSizes, departments, menu, optionGroups, type Department, type Good, type Kind, type Words } from "./catalogue-words.js";

export const demoCatalogueSize = 2000;
export const largestCatalogueSize = 50_000;
const seed = 0x7a3c_51e9;

export interface DemoVariant {
  id: string;
  sku: string;
  barcode: string | null;
  pluCode: string | null;
  extraBarcodes: string[];
  priceCents: number;
  attributes: Record<string, string>;
  attributesFr: Record<string, string>;
  attributesAr: Record<string, string>;
  /** Units (kilograms for weighed goods) on the shelf; null when stock is not tracked. */
  stock: number | null;
}

export interface DemoPack {
  packConfigId: string;
  variantId: string;
  name: Words;
  unitsPerPack: number;
  priceCents: number;
  barcode: string;
}

export interface DemoProduct extends Words {
  id: string;
  slug: string;
  categoryKey: string;
  /** The category's English name, as the catalogue's `category` field carries it. */
  category: string;
  productType: "simple" | "weighted";
  stockTracking: "tracked" | "not_tracked";
  sellsFromRecipe: boolean;
  availableServings: number | null;
  uom: string;
  uomDecimals: number;
  variants: DemoVariant[];
  optionGroupKeys: string[];
  packs: DemoPack[];
  /** Perishable packs carry a GS1 string with the expiry and lot. */
  perishable: boolean;
  icon: string;
  color: string;
}

export interface DealSlot {
  id: string;
  name: Words;
  pickQuantity: number;
  variantIds: string[];
}

export interface DemoDeal {
  id: string;
  name: Words;
  priceCents: number;
  barcode: string;
  items: { variantId: string; quantity: number }[];
  slots: DealSlot[];
}

export interface DemoCategory extends Words {
  key: string;
  icon: string;
  color: string;
  sortOrder: number;
}

export interface DemoCatalogue {
  products: DemoProduct[];
  categories: DemoCategory[];
  deals: DemoDeal[];
  byId: Map<string, DemoProduct>;
  byVariantId: Map<string, { product: DemoProduct; variant: DemoVariant }>;
  /** Every code on a unit (SKU, barcode, PLU), then the older second barcodes. */
  byCode: Map<string, { product: DemoProduct; variant: DemoVariant }>;
  byExtraCode: Map<string, { product: DemoProduct; variant: DemoVariant }>;
  packByBarcode: Map<string, { product: DemoProduct; variant: DemoVariant; pack: DemoPack }>;
  dealByBarcode: Map<string, DemoDeal>;
  /** Products in listing order (by name, case- and accent-blind, then id). */
  sorted: DemoProduct[];
  sortPosition: Map<string, number>;
}

/** The shop's scales print weight labels under 20 to 25, price labels (with a value check digit) under 26 to 29. */
export const demoScaleLabelFormats: ScaleLabelFormat[] = [
  { prefixes: ["20", "21", "22", "23", "24", "25"], itemCodeDigits: 5, kind: "weight", valueCheckDigit: false },
  { prefixes: ["26", "27", "28", "29"], itemCodeDigits: 5, kind: "price", valueCheckDigit: true },
];

/** A small fast generator (mulberry32): one stream per product, so adding products never moves another's values. */
function random(stream: number): () => number {
  let a = (seed ^ Math.imul(stream + 1, 0x9e37_79b9)) >>> 0;
  return () => {
    a = (a + 0x6d2b_79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4_294_967_296;
  };
}

const pad = (n: number, width: number) => String(n).padStart(width, "0");

function joinWords(...parts: Words[]): Words {
  const join = (key: keyof Words) =>
    parts
      .map((p) => p[key])
      .filter((s) => s !== "")
      .join(" ");
  return { en: join("en"), fr: join("fr"), ar: join("ar") };
}

function kindWords(kind: Kind, good: Good): Words {
  return { en: kind.en, fr: kind.fr, ar: good.f && kind.arF ? kind.arF : kind.ar };
}

function slugOf(text: string, id: string): string {
  const base = text
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-|-$/g, "");
  return `${base}-${id.slice(4)}`;
}

function hashOf(text: string): number {
  let h = 2_166_136_261;
  for (let i = 0; i < text.length; i++) h = Math.imul(h ^ text.charCodeAt(i), 16_777_619) >>> 0;
  return h;
}

/**
 * A shelf price: each good has its own price within the department's range
 * (so a larger size of it always costs more), a kind adds up to a fifth, and
 * prices end in .25, .49, .75 or .99.
 */
function shelfPrice(range: [number, number], good: string, kind: string, sizeIndex: number): number {
  const r = random(hashOf(good));
  const dollars = (range[0] + (range[1] - range[0]) * r()) * (1 + 0.7 * sizeIndex) * (1 + random(hashOf(good + kind))() * 0.2);
  const endings = [25, 49, 75, 99];
  return Math.floor(dollars) * 100 + endings[hashOf(good + kind + sizeIndex) % endings.length]!;
}

function shelfStock(r: () => number, weighed: boolean): number {
  if (r() < 0.04) return 0;
  return weighed ? Math.round((1 + r() * 80) * 1000) / 1000 : 2 + Math.floor(r() * 240);
}

interface Recipe {
  department: Department;
  good: Good;
  kind: Kind;
  size: Words;
  sizeIndex: number;
  /** Multipack count for a grown catalogue; 1 for the shelf as it is. */
  multipack: number;
}

/** The packaged goods as they come, department by department in turn, so any start of the list covers every department. */
function packagedRecipes(multipack: number): Recipe[] {
  const perDepartment = departments
    .filter((d) => !d.weighed)
    .map((department) => {
      const recipes: Recipe[] = [];
      for (const good of department.goods) {
        const sizes = department.sizes[good.sizes ?? Object.keys(department.sizes)[0]!]!;
        const kinds = (good.kinds ?? department.kinds.map((_, i) => i)).map((i) => department.kinds[i]!);
        for (const kind of kinds) {
          sizes.forEach((size, sizeIndex) => recipes.push({ department, good, kind, size, sizeIndex, multipack }));
        }
      }
      return recipes;
    });
  const turns: Recipe[] = [];
  for (let i = 0; perDepartment.some((list) => i < list.length); i++) {
    for (const list of perDepartment) if (i < list.length) turns.push(list[i]!);
  }
  return turns;
}

function multipackWords(n: number): Words {
  return { en: `(multipack of ${n})`, fr: `(lot de ${n})`, ar: `(عبوة من ${n})` };
}

class Builder {
  products: DemoProduct[] = [];
  private weighedCount = 0;

  constructor(readonly size: number) {}

  get full(): boolean {
    return this.products.length >= this.size;
  }

  private nextId(): { id: string; index: number } {
    const index = this.products.length + 1;
    return { id: `prd_${pad(index, 5)}`, index };
  }

  addWeighed(department: Department, good: Good, kind: Kind): void {
    const { id, index } = this.nextId();
    const r = random(index);
    const plu = String(1001 + this.weighedCount++);
    const name = joinWords(good, kindWords(kind, good));
    this.products.push({
      ...name,
      id,
      slug: slugOf(name.en, id),
      categoryKey: department.key,
      category: department.en,
      productType: "weighted",
      stockTracking: "tracked",
      sellsFromRecipe: false,
      availableServings: null,
      uom: "kg",
      uomDecimals: 3,
      optionGroupKeys: [],
      packs: [],
      perishable: false,
      icon: department.icon,
      color: department.color,
      variants: [
        {
          id: `var_${pad(index, 5)}_1`,
          sku: `${department.skuPrefix}-${pad(index, 5)}`,
          barcode: null,
          pluCode: plu,
          extraBarcodes: [],
          priceCents: shelfPrice(department.price, good.en, kind.en, 0),
          attributes: {},
          attributesFr: {},
          attributesAr: {},
          stock: shelfStock(r, true),
        },
      ],
    });
  }

  addPackaged(recipe: Recipe): void {
    const { id, index } = this.nextId();
    const r = random(index);
    const { department, good, kind, size, sizeIndex, multipack } = recipe;
    const extra = multipack > 1 ? [multipackWords(multipack)] : [];
    const name = joinWords(good, kindWords(kind, good), size, ...extra);
    // One good in five is imported and carries its maker's UPC-A; one in eleven has kept an older barcode.
    const imported = index % 5 === 4;
    const barcode = imported ? withCheckDigit(`06${pad(index, 9)}`) : withCheckDigit(`5280${pad(index, 8)}`);
    const variantId = `var_${pad(index, 5)}_1`;
    const priceCents = shelfPrice(department.price, good.en, kind.en, sizeIndex) * multipack;
    const product: DemoProduct = {
      ...name,
      id,
      slug: slugOf(name.en, id),
      categoryKey: department.key,
      category: department.en,
      productType: "simple",
      stockTracking: "tracked",
      sellsFromRecipe: false,
      availableServings: null,
      uom: "pc",
      uomDecimals: 0,
      optionGroupKeys: [],
      packs: [],
      perishable: ["dairy", "bakery", "frozen"].includes(department.key),
      icon: department.icon,
      color: department.color,
      variants: [
        {
          id: variantId,
          sku: `${department.skuPrefix}-${pad(index, 5)}`,
          barcode,
          pluCode: null,
          extraBarcodes: index % 11 === 0 ? [withCheckDigit(`5281${pad(index, 8)}`)] : [],
          priceCents,
          attributes: {},
          attributesFr: {},
          attributesAr: {},
          stock: shelfStock(r, false),
        },
      ],
    };
    // Drinks in cans and small bottles also go by the six-pack and the case.
    if (department.key === "beverages" && size.en === "330 ml" && multipack === 1) {
      product.packs = [
        { unitsPerPack: 6, name: { en: "Pack of 6", fr: "Pack de 6", ar: "طرد 6" }, discount: 0.95, digit: "2" },
        { unitsPerPack: 24, name: { en: "Case of 24", fr: "Carton de 24", ar: "كرتونة 24" }, discount: 0.9, digit: "3" },
      ].map((p) => ({
        packConfigId: `pck_${pad(index, 5)}_${p.unitsPerPack}`,
        variantId,
        name: p.name,
        unitsPerPack: p.unitsPerPack,
        priceCents: Math.round(priceCents * p.unitsPerPack * p.discount),
        barcode: withCheckDigit(`528${p.digit}${pad(index, 8)}`),
      }));
    }
    this.products.push(product);
  }

  addMenuItem(item: (typeof menu)[number]): void {
    const { id, index } = this.nextId();
    const sizes = item.sizes ? cupSizes : [null];
    const servings = item.en === "Cheese croissant" ? 12 : item.en === "Halloumi sandwich" ? 0 : null;
    this.products.push({
      en: item.en,
      fr: item.fr,
      ar: item.ar,
      id,
      slug: slugOf(item.en, id),
      categoryKey: cafe.key,
      category: cafe.en,
      productType: "simple",
      stockTracking: servings === null ? "not_tracked" : "tracked",
      sellsFromRecipe: servings !== null,
      availableServings: servings,
      uom: "pc",
      uomDecimals: 0,
      optionGroupKeys: item.options,
      packs: [],
      perishable: false,
      icon: cafe.icon,
      color: cafe.color,
      variants: sizes.map((size, n) => ({
        id: `var_${pad(index, 5)}_${n + 1}`,
        sku: `${cafe.skuPrefix}-${pad(index, 5)}${size ? `-${size.en[0]}` : ""}`,
        barcode: null,
        pluCode: null,
        extraBarcodes: [],
        priceCents: Math.round(item.price * (size?.factor ?? 1) * 4) * 25,
        attributes: attributeOf("Size", size?.en),
        attributesFr: attributeOf("Taille", size?.fr),
        attributesAr: attributeOf("الحجم", size?.ar),
        stock: null,
      })),
    });
  }
}

function attributeOf(name: string, value: string | undefined): Record<string, string> {
  return value === undefined ? {} : { [name]: value };
}

function buildProducts(size: number): DemoProduct[] {
  const b = new Builder(size);
  for (const item of menu) b.addMenuItem(item);
  for (const department of departments.filter((d) => d.weighed)) {
    for (const good of department.goods) for (const kind of department.kinds) b.addWeighed(department, good, kind);
  }
  for (let multipack = 1; !b.full; multipack++) {
    for (const recipe of packagedRecipes(multipack)) {
      if (b.full) break;
      b.addPackaged(recipe);
    }
  }
  return b.products.slice(0, size);
}

function variantNamed(products: DemoProduct[], en: string, size?: string): string {
  const product = products.find((p) => p.en === en);
  const variant = product?.variants.find((v) => size === undefined || v.attributes.Size === size);
  if (!variant) throw new Error(`The demo catalogue has no "${en}"${size ? ` (${size})` : ""} for its deals.`);
  return variant.id;
}

function firstPackaged(products: DemoProduct[], startsWith: string): string {
  const product = products.find((p) => p.en.startsWith(startsWith) && p.productType === "simple" && p.categoryKey !== cafe.key);
  if (!product) throw new Error(`The demo catalogue has no "${startsWith}" for its deals.`);
  return product.variants[0]!.id;
}

function buildDeals(products: DemoProduct[]): DemoDeal[] {
  const drinks = ["Cappuccino", "Caffè latte", "Americano"].map((en) => variantNamed(products, en, "Medium"));
  return [
    {
      id: "bnd_breakfast",
      name: { en: "Breakfast deal", fr: "Formule petit-déjeuner", ar: "عرض الفطور" },
      priceCents: 450,
      barcode: withCheckDigit("528500000001"),
      items: [],
      slots: [
        {
          id: "slot_breakfast_drink",
          name: { en: "Hot drink", fr: "Boisson chaude", ar: "مشروب ساخن" },
          pickQuantity: 1,
          variantIds: drinks,
        },
        {
          id: "slot_breakfast_pastry",
          name: { en: "Pastry", fr: "Viennoiserie", ar: "معجنات" },
          pickQuantity: 1,
          variantIds: [
            variantNamed(products, "Cheese croissant"),
            firstPackaged(products, "Croissant"),
            firstPackaged(products, "Za'atar manousheh"),
          ],
        },
      ],
    },
    {
      id: "bnd_wraps",
      name: { en: "Two wraps", fr: "Deux wraps", ar: "عروستين" },
      priceCents: 800,
      barcode: withCheckDigit("528500000002"),
      items: [{ variantId: variantNamed(products, "Lemon and mint", "Small"), quantity: 1 }],
      slots: [
        {
          id: "slot_wraps",
          name: { en: "Wraps", fr: "Wraps", ar: "عرايس" },
          pickQuantity: 2,
          variantIds: [variantNamed(products, "Chicken shawarma wrap"), variantNamed(products, "Falafel wrap")],
        },
      ],
    },
    {
      id: "bnd_snack_box",
      name: { en: "Snack box", fr: "Boîte à goûter", ar: "علبة تسالي" },
      priceCents: 350,
      barcode: withCheckDigit("528500000003"),
      items: [
        { variantId: firstPackaged(products, "Potato crisps"), quantity: 2 },
        { variantId: firstPackaged(products, "Cola"), quantity: 1 },
      ],
      slots: [],
    },
  ];
}

/** The name folded for listing: case and accents ignored, as the till's own listing orders it. */
function listingKey(name: string): string {
  return name
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .toLowerCase();
}

function index(products: DemoProduct[]): Omit<DemoCatalogue, "products" | "categories" | "deals"> {
  const byId = new Map<string, DemoProduct>();
  const byVariantId = new Map<string, { product: DemoProduct; variant: DemoVariant }>();
  const byCode = new Map<string, { product: DemoProduct; variant: DemoVariant }>();
  const byExtraCode = new Map<string, { product: DemoProduct; variant: DemoVariant }>();
  const packByBarcode = new Map<string, { product: DemoProduct; variant: DemoVariant; pack: DemoPack }>();
  for (const product of products) {
    byId.set(product.id, product);
    for (const variant of product.variants) {
      const hit = { product, variant };
      byVariantId.set(variant.id, hit);
      for (const code of [variant.sku, variant.barcode, variant.pluCode]) if (code) byCode.set(code, hit);
      for (const code of variant.extraBarcodes) byExtraCode.set(code, hit);
    }
    for (const pack of product.packs) packByBarcode.set(pack.barcode, { product, variant: byVariantId.get(pack.variantId)!.variant, pack });
  }
  const keyed = products.map((p) => ({ key: listingKey(p.en), p }));
  keyed.sort((a, b) => (a.key < b.key ? -1 : a.key > b.key ? 1 : a.p.id < b.p.id ? -1 : 1));
  const sorted = keyed.map((k) => k.p);
  return {
    byId,
    byVariantId,
    byCode,
    byExtraCode,
    packByBarcode,
    dealByBarcode: new Map(),
    sorted,
    sortPosition: new Map(sorted.map((p, i) => [p.id, i])),
  };
}

const built = new Map<number, DemoCatalogue>();
const builtAt = new Map<number, number>();

/** The demo catalogue of that many products (kept once built: it never changes). */
export function demoCatalogue(size = demoCatalogueSize): DemoCatalogue {
  if (!Number.isInteger(size) || size < demoCatalogueSize || size > largestCatalogueSize) {
    throw new RangeError(`The demo catalogue holds ${demoCatalogueSize} to ${largestCatalogueSize} products, not ${size}.`);
  }
  let catalogue = built.get(size);
  if (!catalogue) {
    const products = buildProducts(size);
    const deals = buildDeals(products);
    const categories = [cafe, ...departments].map((d, i) => ({
      key: d.key,
      en: d.en,
      fr: d.fr,
      ar: d.ar,
      icon: d.icon,
      color: d.color,
      sortOrder: i,
    }));
    catalogue = { products, categories, deals, ...index(products) };
    for (const deal of deals) catalogue.dealByBarcode.set(deal.barcode, deal);
    built.set(size, catalogue);
    builtAt.set(size, Date.now());
  }
  return catalogue;
}

/** When the catalogue of that size was built (ms): the time of its products' last change. */
export function catalogueBuiltAt(size: number): number {
  demoCatalogue(size);
  return builtAt.get(size)!;
}

export { optionGroups };

/** Every code a scanner can read off this product: its own codes, its packs' barcodes, a GS1 string for perishables and the scales' labels for weighed goods. */
export function codesOnPack(product: DemoProduct): { code: string; variantId: string; kind: string }[] {
  const codes: { code: string; variantId: string; kind: string }[] = [];
  for (const v of product.variants) {
    codes.push({ code: v.sku, variantId: v.id, kind: "sku" });
    if (v.barcode) codes.push({ code: v.barcode, variantId: v.id, kind: v.barcode.length === 12 ? "upc-a" : "ean-13" });
    if (v.pluCode) codes.push({ code: v.pluCode, variantId: v.id, kind: "plu" });
    for (const extra of v.extraBarcodes) codes.push({ code: extra, variantId: v.id, kind: "ean-13" });
    if (v.barcode && product.perishable) {
      const gtin = v.barcode.padStart(14, "0");
      codes.push({ code: `(01)${gtin}(17)301231(10)L${product.id.slice(4)}`, variantId: v.id, kind: "gs1" });
    }
    if (v.pluCode) {
      const [weight, price] = demoScaleLabelFormats;
      codes.push({ code: printScaleLabel(weight!, "21", v.pluCode, 1250), variantId: v.id, kind: "scale-weight" });
      codes.push({ code: printScaleLabel(price!, "27", v.pluCode, v.priceCents), variantId: v.id, kind: "scale-price" });
    }
  }
  for (const pack of product.packs) codes.push({ code: pack.barcode, variantId: pack.variantId, kind: "pack" });
  return codes;
}
