// The durable store's sale snapshot: the whole object in
// `cached_sale_snapshot`, and the same split into `cached_snapshot_core` and
// one `cached_snapshot_rows` row per list element, so a sale reads only the
// prices, units and packs of what it rings.
import type { SqlValue } from "./sql";
import type { SaleSnapshot, SaleSnapshotRequest, StoredSaleSnapshot } from "./records";
import { chunks, insertBatches, listPlaceholders, parseJson, run, selectRows } from "./sqlite-db";

const KEY_BATCH = 400;

type SplitRow = [kind: string, owner: string, pos: number, code: string | null, payload: string];

// The parsed core of one business, kept while its `synced_at` stays the same.
let coreMemo: { businessId: string; syncedAt: number; core: SaleSnapshot } | null = null;

export function forgetSnapshotMemo(): void {
  coreMemo = null;
}

function textOr(value: unknown, fallback: string): string {
  return typeof value === "string" ? value : fallback;
}

function listOf(value: unknown): Record<string, unknown>[] {
  return Array.isArray(value) ? value.filter((v): v is Record<string, unknown> => typeof v === "object" && v !== null) : [];
}

function objectOf(value: unknown): Record<string, unknown> | null {
  return typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
}

function splitRows(snapshot: SaleSnapshot): SplitRow[] {
  const rows: SplitRow[] = [];
  const json = (value: unknown) => JSON.stringify(value ?? null);
  listOf(snapshot.sellingUnits).forEach((unit, pos) => rows.push(["unit", textOr(unit.variantId, ""), pos, null, json(unit)]));
  listOf(snapshot.packs).forEach((pack, pos) =>
    rows.push(["pack", textOr(pack.variantId, ""), pos, typeof pack.barcode === "string" ? pack.barcode : null, json(pack)]),
  );
  listOf(snapshot.modifierGroups).forEach((group, pos) => rows.push(["modgroup", textOr(group.productId, ""), pos, null, json(group)]));
  listOf(objectOf(snapshot.pricing)?.entries).forEach((entry, pos) => {
    const owner = typeof entry.variantId === "string" && entry.variantId ? entry.variantId : textOr(entry.productId, "");
    rows.push(["entry", owner, pos, null, json(entry)]);
  });
  for (const [key, value] of Object.entries(objectOf(snapshot.taxClasses) ?? {})) rows.push(["taxclass", key, 0, null, json(value)]);
  for (const [key, value] of Object.entries(objectOf(snapshot.inDateUntil) ?? {})) rows.push(["indate", key, 0, null, json(value)]);
  return rows;
}

function coreOf(snapshot: SaleSnapshot): SaleSnapshot {
  const pricing = objectOf(snapshot.pricing);
  const core: SaleSnapshot = {
    ...snapshot,
    sellingUnits: [],
    packs: [],
    modifierGroups: [],
    taxClasses: {},
  };
  if (pricing) core.pricing = { ...pricing, entries: [] };
  if (objectOf(snapshot.inDateUntil)) core.inDateUntil = {};
  return core;
}

export async function putSaleSnapshot(snapshot: SaleSnapshot): Promise<void> {
  const now = Date.now();
  const businessId = String(snapshot.businessId);
  await run(
    "INSERT INTO cached_sale_snapshot (business_id, version, taken_at, synced_at, payload) VALUES ($1, $2, $3, $4, $5) " +
      "ON CONFLICT (business_id) DO UPDATE SET version = excluded.version, taken_at = excluded.taken_at, " +
      "synced_at = excluded.synced_at, payload = excluded.payload",
    [businessId, Number(snapshot.version) || 0, Number(snapshot.takenAt) || 0, now, JSON.stringify(snapshot)],
  );
  await run("DELETE FROM cached_sale_snapshot WHERE business_id <> $1", [businessId]);
  coreMemo = null;
  await run("DELETE FROM cached_snapshot_core");
  await run("DELETE FROM cached_snapshot_rows");
  await insertBatches(
    "INSERT INTO cached_snapshot_rows (business_id, kind, owner, pos, code, payload)",
    "",
    splitRows(snapshot).map((row) => [businessId, ...row]),
    6,
  );
  await run("INSERT INTO cached_snapshot_core (business_id, synced_at, payload) VALUES ($1, $2, $3)", [
    businessId,
    now,
    JSON.stringify(coreOf(snapshot)),
  ]);
}

export async function getSaleSnapshot(): Promise<StoredSaleSnapshot | null> {
  try {
    const rows = await selectRows<{ payload: string; synced_at: number }>(
      "SELECT payload, synced_at FROM cached_sale_snapshot ORDER BY synced_at DESC LIMIT 1",
    );
    const snapshot = rows[0] ? parseJson<SaleSnapshot>(rows[0].payload) : null;
    return snapshot ? { snapshot, syncedAt: Number(rows[0]!.synced_at) } : null;
  } catch {
    return null;
  }
}

async function loadCore(businessId: string): Promise<{ core: SaleSnapshot; syncedAt: number } | null> {
  const rows = await selectRows<{ synced_at: number }>("SELECT synced_at FROM cached_snapshot_core WHERE business_id = $1", [businessId]);
  if (!rows[0]) return null;
  const syncedAt = Number(rows[0].synced_at);
  if (coreMemo && coreMemo.businessId === businessId && coreMemo.syncedAt === syncedAt) return coreMemo;
  const payload = await selectRows<{ payload: string }>("SELECT payload FROM cached_snapshot_core WHERE business_id = $1", [businessId]);
  const core = parseJson<SaleSnapshot>(payload[0]?.payload);
  if (!core) return null;
  coreMemo = { businessId, syncedAt, core };
  return coreMemo;
}

interface StoredRow {
  kind: string;
  owner: string;
  pos: number;
  payload: string;
}

async function rowsByKeys(businessId: string, kinds: string, column: "owner" | "code", keys: readonly string[]) {
  const out: StoredRow[] = [];
  for (const batch of chunks([...new Set(keys)], KEY_BATCH)) {
    const values: SqlValue[] = [businessId, ...batch];
    out.push(
      ...(await selectRows<StoredRow>(
        `SELECT kind, owner, pos, payload FROM cached_snapshot_rows WHERE business_id = $1 AND kind IN (${kinds}) ` +
          `AND ${column} IN (${listPlaceholders(batch.length, 2)})`,
        values,
      )),
    );
  }
  return out;
}

export async function readSaleSnapshotFor(businessId: string, request: SaleSnapshotRequest): Promise<StoredSaleSnapshot | null> {
  const loaded = await loadCore(businessId);
  if (!loaded) return null;
  const rows = [
    ...(await rowsByKeys(businessId, "'unit', 'pack', 'taxclass', 'indate', 'entry'", "owner", request.variantIds ?? [])),
    ...(await rowsByKeys(businessId, "'modgroup', 'entry'", "owner", request.productIds ?? [])),
    ...(await rowsByKeys(businessId, "'pack'", "code", request.packBarcodes ?? [])),
    ...(await selectRows<StoredRow>(
      "SELECT kind, owner, pos, payload FROM cached_snapshot_rows WHERE business_id = $1 AND kind = 'entry' AND owner = ''",
      [businessId],
    )),
  ];
  const unique = new Map<string, StoredRow>();
  for (const row of rows) unique.set(JSON.stringify([row.kind, Number(row.pos), row.owner]), row);
  const ofKind = (kind: string) =>
    [...unique.values()]
      .filter((row) => row.kind === kind)
      .sort((a, b) => Number(a.pos) - Number(b.pos))
      .map((row) => parseJson(row.payload));
  const byOwner = (kind: string) =>
    Object.fromEntries([...unique.values()].filter((row) => row.kind === kind).map((row) => [row.owner, parseJson(row.payload)]));

  const core = loaded.core;
  const snapshot: SaleSnapshot = {
    ...core,
    sellingUnits: ofKind("unit") as SaleSnapshot["sellingUnits"],
    packs: ofKind("pack") as SaleSnapshot["packs"],
    modifierGroups: ofKind("modgroup") as SaleSnapshot["modifierGroups"],
    taxClasses: byOwner("taxclass"),
  };
  if (objectOf(core.inDateUntil)) snapshot.inDateUntil = byOwner("indate");
  const pricing = objectOf(core.pricing);
  snapshot.pricing = { ...(pricing ?? {}), entries: ofKind("entry") as NonNullable<SaleSnapshot["pricing"]>["entries"] };
  return { snapshot, syncedAt: loaded.syncedAt };
}
