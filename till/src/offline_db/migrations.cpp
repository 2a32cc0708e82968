// The texts of the offline database's migrations.
//
// These bytes are the released schema: each database records a checksum of
// every text it applied and refuses to open when a text changes, so never edit
// one, not even its white space. A change of schema is a new migration at the
// end of the list. The file is kept out of line-ending conversion
// (.gitattributes) so a checkout cannot alter the bytes either.
#include "offline_db/migrations.h"

#include <array>

namespace tivra::offline_db {

namespace {

// Numbers run from 1 to 21 and 23 to 28, so an entry's position is not its number; the array size
// must grow with each new entry. Migration 21 files a weighted variant's pluCode "0042" as "0042"
// in phase 0 and, if its id is text, as "42" in phase 3. Migration 28 counts each business's
// products in listing order and takes (n - 1) / 256: 1 to 256 fall in block 0, 257 in block 1. Its
// trigram rowid, (block << 40) | product_row, is 1099511627781 for block 1, row 5, so product_row
// must stay below 1 << 40.
constexpr std::array<Migration, 27> migrations{{
    {1, "offline catalogue and sync watermarks", R"sql(
CREATE TABLE IF NOT EXISTS cached_products (
  id TEXT PRIMARY KEY NOT NULL,
  business_id TEXT NOT NULL,
  name TEXT NOT NULL,
  category TEXT,
  search_blob TEXT NOT NULL,
  payload TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_cached_products_business ON cached_products (business_id, name);
CREATE TABLE IF NOT EXISTS cache_meta (
  entity TEXT PRIMARY KEY NOT NULL,
  business_id TEXT NOT NULL,
  synced_at INTEGER NOT NULL,
  row_count INTEGER NOT NULL,
  watermark TEXT
);
)sql"},
    {2, "paired terminal identity, off the webview", R"sql(
CREATE TABLE IF NOT EXISTS terminal_identity (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  terminal_id TEXT NOT NULL,
  terminal_secret TEXT NOT NULL,
  business_id TEXT NOT NULL,
  business_name TEXT NOT NULL,
  register_id TEXT,
  paired_at INTEGER NOT NULL
);
)sql"},
    {3, "terminal lifecycle events, so an unpair can be explained afterwards", R"sql(
CREATE TABLE IF NOT EXISTS terminal_events (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  at INTEGER NOT NULL,
  kind TEXT NOT NULL,
  reason TEXT
);
CREATE INDEX IF NOT EXISTS terminal_events_at_idx ON terminal_events (at DESC);
)sql"},
    {4, "remember which server a terminal was paired against", R"sql(
ALTER TABLE terminal_identity ADD COLUMN paired_server_url TEXT;
)sql"},
    {5, "the sale snapshot: pricing inputs, selling units, packs and modifiers", R"sql(
CREATE TABLE IF NOT EXISTS cached_sale_snapshot (
  business_id TEXT PRIMARY KEY NOT NULL,
  version INTEGER NOT NULL,
  taken_at INTEGER NOT NULL,
  synced_at INTEGER NOT NULL,
  payload TEXT NOT NULL
);
)sql"},
    {6, "the local cart: the active basket, on the till", R"sql(
CREATE TABLE IF NOT EXISTS local_carts (
  business_id TEXT NOT NULL,
  register_id TEXT NOT NULL,
  cashier_id TEXT NOT NULL,
  cart_id TEXT NOT NULL,
  exchange_rate_locked REAL,
  updated_at INTEGER NOT NULL,
  payload TEXT NOT NULL,
  PRIMARY KEY (business_id, register_id, cashier_id)
);
)sql"},
    {7, "the outbox: sales rung on the till, waiting to reach the server", R"sql(
CREATE TABLE IF NOT EXISTS outbox (
  client_request_id TEXT PRIMARY KEY NOT NULL,
  business_id TEXT NOT NULL,
  register_id TEXT NOT NULL,
  kind TEXT NOT NULL,
  version INTEGER NOT NULL,
  rung_at INTEGER NOT NULL,
  status TEXT NOT NULL,
  attempts INTEGER NOT NULL,
  next_attempt_at INTEGER NOT NULL,
  last_error TEXT,
  payload TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS outbox_drain ON outbox (status, next_attempt_at, rung_at);
)sql"},
    {8, "local number state: how far this register's series has got today", R"sql(
CREATE TABLE IF NOT EXISTS number_state (
  business_id TEXT NOT NULL,
  register_id TEXT NOT NULL,
  day TEXT NOT NULL,
  band INTEGER NOT NULL,
  next_seq INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (business_id, register_id, day)
);
)sql"},
    {9, "the receipt context: what a receipt needs that is not the sale", R"sql(
CREATE TABLE IF NOT EXISTS cached_receipt_context (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  business_id TEXT NOT NULL,
  register_id TEXT NOT NULL,
  version INTEGER NOT NULL,
  synced_at INTEGER NOT NULL,
  payload TEXT NOT NULL
);
)sql"},
    {10, "the printer config, so a till with no link still knows where paper comes out", R"sql(
CREATE TABLE IF NOT EXISTS cached_printer_config (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  business_id TEXT NOT NULL,
  synced_at INTEGER NOT NULL,
  payload TEXT NOT NULL
);
)sql"},
    {11, "the business's time zone beside the number band", R"sql(
ALTER TABLE number_state ADD COLUMN time_zone TEXT;
)sql"},
    {12, "the sync history: sales that reached the server, and any discrepancy", R"sql(
CREATE TABLE IF NOT EXISTS sync_history (
  client_request_id TEXT PRIMARY KEY NOT NULL,
  business_id TEXT NOT NULL,
  register_id TEXT NOT NULL,
  kind TEXT NOT NULL,
  rung_at INTEGER NOT NULL,
  synced_at INTEGER NOT NULL,
  attempts INTEGER NOT NULL,
  last_error TEXT,
  server_transaction_id TEXT,
  discrepancies TEXT NOT NULL,
  payload TEXT NOT NULL,
  server_result TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS sync_history_by_till ON sync_history (business_id, register_id, synced_at);
)sql"},
    {13, "the till's own gapless invoice series", R"sql(
ALTER TABLE outbox ADD COLUMN invoice_band INTEGER;
ALTER TABLE outbox ADD COLUMN invoice_seq INTEGER;
CREATE UNIQUE INDEX IF NOT EXISTS outbox_invoice_number ON outbox (business_id, invoice_band, invoice_seq)
  WHERE invoice_seq IS NOT NULL;
ALTER TABLE number_state ADD COLUMN offline_selling INTEGER;
CREATE TABLE IF NOT EXISTS invoice_state (
  business_id TEXT NOT NULL,
  band INTEGER NOT NULL,
  last_seq INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (business_id, band)
);
)sql"},
    {14, "unsent sales set aside when the device is paired elsewhere", R"sql(
ALTER TABLE outbox ADD COLUMN set_aside_at INTEGER;
)sql"},
    {15, "the business's tender settings, so a till restarted offline still sells correctly", R"sql(
CREATE TABLE IF NOT EXISTS cached_tender_settings (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  business_id TEXT NOT NULL,
  synced_at INTEGER NOT NULL,
  payload TEXT NOT NULL
);
)sql"},
    {16, "orders parked on this till while it is offline", R"sql(
CREATE TABLE IF NOT EXISTS local_parked_carts (
  cart_id TEXT PRIMARY KEY,
  business_id TEXT NOT NULL,
  register_id TEXT NOT NULL,
  parked_at INTEGER NOT NULL,
  payload TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS local_parked_carts_by_register ON local_parked_carts (business_id, register_id, parked_at);
)sql"},
    {17, "listing columns and indexes, so the grid reads one page in SQL", R"sql(
ALTER TABLE cached_products ADD COLUMN sort_key TEXT;
ALTER TABLE cached_products ADD COLUMN in_stock INTEGER;
ALTER TABLE cached_products ADD COLUMN search_text TEXT;
ALTER TABLE cache_meta ADD COLUMN listing_version TEXT;
CREATE INDEX IF NOT EXISTS cached_products_listing
  ON cached_products (business_id, sort_key, id);
CREATE INDEX IF NOT EXISTS cached_products_listing_in_stock
  ON cached_products (business_id, in_stock, sort_key, id);
CREATE INDEX IF NOT EXISTS cached_products_listing_category
  ON cached_products (business_id, category, sort_key, id);
CREATE INDEX IF NOT EXISTS cached_products_listing_category_in_stock
  ON cached_products (business_id, category, in_stock, sort_key, id);
)sql"},
    {18, "trigram search index over the cached catalogue", R"sql(
CREATE VIRTUAL TABLE IF NOT EXISTS cached_products_search USING fts5(search_text, tokenize = 'trigram');
CREATE TRIGGER IF NOT EXISTS cached_products_search_insert AFTER INSERT ON cached_products
  WHEN NEW.search_text IS NOT NULL
BEGIN
  INSERT INTO cached_products_search (rowid, search_text) VALUES (NEW.rowid, NEW.search_text);
END;
CREATE TRIGGER IF NOT EXISTS cached_products_search_update AFTER UPDATE OF search_text ON cached_products
BEGIN
  DELETE FROM cached_products_search WHERE rowid = OLD.rowid;
  INSERT INTO cached_products_search (rowid, search_text)
    SELECT NEW.rowid, NEW.search_text WHERE NEW.search_text IS NOT NULL;
END;
CREATE TRIGGER IF NOT EXISTS cached_products_search_delete AFTER DELETE ON cached_products
BEGIN
  DELETE FROM cached_products_search WHERE rowid = OLD.rowid;
END;
INSERT INTO cached_products_search (rowid, search_text)
  SELECT rowid, search_text FROM cached_products WHERE search_text IS NOT NULL;
)sql"},
    {19, "outbox index by business, register and time rung", R"sql(
CREATE INDEX IF NOT EXISTS outbox_by_till ON outbox (business_id, register_id, rung_at);
)sql"},
    {20, "the crawl that last wrote each cached product", R"sql(
ALTER TABLE cached_products ADD COLUMN crawl_id TEXT;
)sql"},
    {21, "indexed scan codes and the sale snapshot by variant", R"sql(
CREATE TABLE IF NOT EXISTS cached_product_codes (
  business_id TEXT NOT NULL,
  code TEXT NOT NULL,
  phase INTEGER NOT NULL,
  product_id TEXT NOT NULL,
  variant_id TEXT NOT NULL,
  variant_pos INTEGER NOT NULL,
  product_row INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS cached_product_codes_by_code ON cached_product_codes (business_id, phase, code);
CREATE INDEX IF NOT EXISTS cached_product_codes_by_row ON cached_product_codes (product_row);
CREATE TRIGGER IF NOT EXISTS cached_product_codes_insert AFTER INSERT ON cached_products
BEGIN
  INSERT INTO cached_product_codes (business_id, code, phase, product_id, variant_id, variant_pos, product_row)
  SELECT NEW.business_id, f.value, 0, NEW.id, ifnull(json_extract(v.value, '$.id'), ''), v.key, NEW.rowid
    FROM json_each(CASE WHEN NOT json_valid(NEW.payload) THEN '[]'
                      WHEN json_type(NEW.payload, '$.variants') = 'array' THEN json_extract(NEW.payload, '$.variants')
                      ELSE '[]' END) AS v,
         json_each(CASE v.type WHEN 'object' THEN v.value ELSE '{}' END) AS f
   WHERE f.key IN ('sku', 'barcode', 'pluCode') AND f.type = 'text' AND f.value <> ''
  UNION ALL
  SELECT NEW.business_id, e.value, 1, NEW.id, ifnull(json_extract(v.value, '$.id'), ''), v.key, NEW.rowid
    FROM json_each(CASE WHEN NOT json_valid(NEW.payload) THEN '[]'
                      WHEN json_type(NEW.payload, '$.variants') = 'array' THEN json_extract(NEW.payload, '$.variants')
                      ELSE '[]' END) AS v,
         json_each(CASE WHEN v.type <> 'object' THEN '[]'
                        WHEN json_type(v.value, '$.extraBarcodes') = 'array' THEN json_extract(v.value, '$.extraBarcodes')
                        ELSE '[]' END) AS e
   WHERE e.type = 'text' AND e.value <> ''
  UNION ALL
  SELECT NEW.business_id, json_extract(v.value, '$.id'), 2, NEW.id, json_extract(v.value, '$.id'), v.key, NEW.rowid
    FROM json_each(CASE WHEN NOT json_valid(NEW.payload) THEN '[]'
                      WHEN json_type(NEW.payload, '$.variants') = 'array' THEN json_extract(NEW.payload, '$.variants')
                      ELSE '[]' END) AS v
   WHERE json_type(CASE v.type WHEN 'object' THEN v.value ELSE '{}' END, '$.id') = 'text'
  UNION ALL
  SELECT NEW.business_id, ltrim(json_extract(v.value, '$.pluCode'), '0'), 3, NEW.id, json_extract(v.value, '$.id'), v.key, NEW.rowid
    FROM json_each(CASE WHEN NOT json_valid(NEW.payload) THEN '[]'
                      WHEN json_type(NEW.payload, '$.variants') = 'array' THEN json_extract(NEW.payload, '$.variants')
                      ELSE '[]' END) AS v
   WHERE (CASE WHEN json_valid(NEW.payload) THEN json_extract(NEW.payload, '$.productType') END) = 'weighted'
     AND json_type(CASE v.type WHEN 'object' THEN v.value ELSE '{}' END, '$.pluCode') = 'text'
     AND json_type(CASE v.type WHEN 'object' THEN v.value ELSE '{}' END, '$.id') = 'text'
     AND json_extract(CASE v.type WHEN 'object' THEN v.value ELSE '{}' END, '$.pluCode') NOT GLOB '*[^0-9]*'
     AND ltrim(json_extract(CASE v.type WHEN 'object' THEN v.value ELSE '{}' END, '$.pluCode'), '0') <> '';
END;
CREATE TRIGGER IF NOT EXISTS cached_product_codes_update AFTER UPDATE OF payload, business_id ON cached_products
BEGIN
  DELETE FROM cached_product_codes WHERE product_row = OLD.rowid;
  INSERT INTO cached_product_codes (business_id, code, phase, product_id, variant_id, variant_pos, product_row)
  SELECT NEW.business_id, f.value, 0, NEW.id, ifnull(json_extract(v.value, '$.id'), ''), v.key, NEW.rowid
    FROM json_each(CASE WHEN NOT json_valid(NEW.payload) THEN '[]'
                      WHEN json_type(NEW.payload, '$.variants') = 'array' THEN json_extract(NEW.payload, '$.variants')
                      ELSE '[]' END) AS v,
         json_each(CASE v.type WHEN 'object' THEN v.value ELSE '{}' END) AS f
   WHERE f.key IN ('sku', 'barcode', 'pluCode') AND f.type = 'text' AND f.value <> ''
  UNION ALL
  SELECT NEW.business_id, e.value, 1, NEW.id, ifnull(json_extract(v.value, '$.id'), ''), v.key, NEW.rowid
    FROM json_each(CASE WHEN NOT json_valid(NEW.payload) THEN '[]'
                      WHEN json_type(NEW.payload, '$.variants') = 'array' THEN json_extract(NEW.payload, '$.variants')
                      ELSE '[]' END) AS v,
         json_each(CASE WHEN v.type <> 'object' THEN '[]'
                        WHEN json_type(v.value, '$.extraBarcodes') = 'array' THEN json_extract(v.value, '$.extraBarcodes')
                        ELSE '[]' END) AS e
   WHERE e.type = 'text' AND e.value <> ''
  UNION ALL
  SELECT NEW.business_id, json_extract(v.value, '$.id'), 2, NEW.id, json_extract(v.value, '$.id'), v.key, NEW.rowid
    FROM json_each(CASE WHEN NOT json_valid(NEW.payload) THEN '[]'
                      WHEN json_type(NEW.payload, '$.variants') = 'array' THEN json_extract(NEW.payload, '$.variants')
                      ELSE '[]' END) AS v
   WHERE json_type(CASE v.type WHEN 'object' THEN v.value ELSE '{}' END, '$.id') = 'text'
  UNION ALL
  SELECT NEW.business_id, ltrim(json_extract(v.value, '$.pluCode'), '0'), 3, NEW.id, json_extract(v.value, '$.id'), v.key, NEW.rowid
    FROM json_each(CASE WHEN NOT json_valid(NEW.payload) THEN '[]'
                      WHEN json_type(NEW.payload, '$.variants') = 'array' THEN json_extract(NEW.payload, '$.variants')
                      ELSE '[]' END) AS v
   WHERE (CASE WHEN json_valid(NEW.payload) THEN json_extract(NEW.payload, '$.productType') END) = 'weighted'
     AND json_type(CASE v.type WHEN 'object' THEN v.value ELSE '{}' END, '$.pluCode') = 'text'
     AND json_type(CASE v.type WHEN 'object' THEN v.value ELSE '{}' END, '$.id') = 'text'
     AND json_extract(CASE v.type WHEN 'object' THEN v.value ELSE '{}' END, '$.pluCode') NOT GLOB '*[^0-9]*'
     AND ltrim(json_extract(CASE v.type WHEN 'object' THEN v.value ELSE '{}' END, '$.pluCode'), '0') <> '';
END;
CREATE TRIGGER IF NOT EXISTS cached_product_codes_delete AFTER DELETE ON cached_products
BEGIN
  DELETE FROM cached_product_codes WHERE product_row = OLD.rowid;
END;
INSERT INTO cached_product_codes (business_id, code, phase, product_id, variant_id, variant_pos, product_row)
  SELECT p.business_id, f.value, 0, p.id, ifnull(json_extract(v.value, '$.id'), ''), v.key, p.rowid
    FROM cached_products AS p, json_each(CASE WHEN NOT json_valid(p.payload) THEN '[]'
                      WHEN json_type(p.payload, '$.variants') = 'array' THEN json_extract(p.payload, '$.variants')
                      ELSE '[]' END) AS v,
         json_each(CASE v.type WHEN 'object' THEN v.value ELSE '{}' END) AS f
   WHERE f.key IN ('sku', 'barcode', 'pluCode') AND f.type = 'text' AND f.value <> ''
  UNION ALL
  SELECT p.business_id, e.value, 1, p.id, ifnull(json_extract(v.value, '$.id'), ''), v.key, p.rowid
    FROM cached_products AS p, json_each(CASE WHEN NOT json_valid(p.payload) THEN '[]'
                      WHEN json_type(p.payload, '$.variants') = 'array' THEN json_extract(p.payload, '$.variants')
                      ELSE '[]' END) AS v,
         json_each(CASE WHEN v.type <> 'object' THEN '[]'
                        WHEN json_type(v.value, '$.extraBarcodes') = 'array' THEN json_extract(v.value, '$.extraBarcodes')
                        ELSE '[]' END) AS e
   WHERE e.type = 'text' AND e.value <> ''
  UNION ALL
  SELECT p.business_id, json_extract(v.value, '$.id'), 2, p.id, json_extract(v.value, '$.id'), v.key, p.rowid
    FROM cached_products AS p, json_each(CASE WHEN NOT json_valid(p.payload) THEN '[]'
                      WHEN json_type(p.payload, '$.variants') = 'array' THEN json_extract(p.payload, '$.variants')
                      ELSE '[]' END) AS v
   WHERE json_type(CASE v.type WHEN 'object' THEN v.value ELSE '{}' END, '$.id') = 'text'
  UNION ALL
  SELECT p.business_id, ltrim(json_extract(v.value, '$.pluCode'), '0'), 3, p.id, json_extract(v.value, '$.id'), v.key, p.rowid
    FROM cached_products AS p, json_each(CASE WHEN NOT json_valid(p.payload) THEN '[]'
                      WHEN json_type(p.payload, '$.variants') = 'array' THEN json_extract(p.payload, '$.variants')
                      ELSE '[]' END) AS v
   WHERE (CASE WHEN json_valid(p.payload) THEN json_extract(p.payload, '$.productType') END) = 'weighted'
     AND json_type(CASE v.type WHEN 'object' THEN v.value ELSE '{}' END, '$.pluCode') = 'text'
     AND json_type(CASE v.type WHEN 'object' THEN v.value ELSE '{}' END, '$.id') = 'text'
     AND json_extract(CASE v.type WHEN 'object' THEN v.value ELSE '{}' END, '$.pluCode') NOT GLOB '*[^0-9]*'
     AND ltrim(json_extract(CASE v.type WHEN 'object' THEN v.value ELSE '{}' END, '$.pluCode'), '0') <> '';
CREATE TABLE IF NOT EXISTS cached_snapshot_core (
  business_id TEXT PRIMARY KEY NOT NULL,
  synced_at INTEGER NOT NULL,
  payload TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS cached_snapshot_rows (
  business_id TEXT NOT NULL,
  kind TEXT NOT NULL,
  owner TEXT NOT NULL,
  pos INTEGER NOT NULL,
  code TEXT,
  payload TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS cached_snapshot_rows_by_owner ON cached_snapshot_rows (business_id, kind, owner);
CREATE INDEX IF NOT EXISTS cached_snapshot_rows_by_code ON cached_snapshot_rows (business_id, kind, code);
)sql"},
    {23, "the delivery zones and their fees, so a till with no link can ring a delivery", R"sql(
CREATE TABLE IF NOT EXISTS cached_delivery_zones (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  business_id TEXT NOT NULL,
  synced_at INTEGER NOT NULL,
  payload TEXT NOT NULL
);
)sql"},
    {24, "the business's customers, cached for the offline pickers", R"sql(
CREATE TABLE IF NOT EXISTS cached_customers (
  rid INTEGER PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  business_id TEXT NOT NULL,
  name TEXT NOT NULL,
  sort_key TEXT NOT NULL,
  search_text TEXT NOT NULL,
  phone_digits TEXT,
  crawl_id TEXT,
  payload TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS cached_customers_listing ON cached_customers (business_id, sort_key, id);
)sql"},
    {25, "trigram search index over the cached customers", R"sql(
CREATE VIRTUAL TABLE IF NOT EXISTS cached_customers_search USING fts5(
  search_text, phone_digits, content = '', contentless_delete = 1, tokenize = 'trigram'
);
CREATE TRIGGER IF NOT EXISTS cached_customers_search_insert AFTER INSERT ON cached_customers
BEGIN
  INSERT INTO cached_customers_search (rowid, search_text, phone_digits)
    VALUES (NEW.rid, NEW.search_text, NEW.phone_digits);
END;
CREATE TRIGGER IF NOT EXISTS cached_customers_search_update AFTER UPDATE OF search_text, phone_digits ON cached_customers
BEGIN
  DELETE FROM cached_customers_search WHERE rowid = OLD.rid;
  INSERT INTO cached_customers_search (rowid, search_text, phone_digits)
    VALUES (NEW.rid, NEW.search_text, NEW.phone_digits);
END;
CREATE TRIGGER IF NOT EXISTS cached_customers_search_delete AFTER DELETE ON cached_customers
BEGIN
  DELETE FROM cached_customers_search WHERE rowid = OLD.rid;
END;
INSERT INTO cached_customers_search (rowid, search_text, phone_digits)
  SELECT rid, search_text, phone_digits FROM cached_customers;
)sql"},
    {26, "copies of the orders held on the server, for an outage", R"sql(
CREATE TABLE IF NOT EXISTS local_held_copies (
  business_id TEXT NOT NULL,
  cart_id TEXT NOT NULL,
  register_id TEXT NOT NULL,
  held_here INTEGER NOT NULL,
  synced_at INTEGER NOT NULL,
  payload TEXT NOT NULL,
  PRIMARY KEY (business_id, cart_id)
);
CREATE INDEX IF NOT EXISTS local_held_copies_by_register ON local_held_copies (business_id, register_id);
)sql"},
    {27, "listing indexes that carry the search text, so a wide search reads no product rows it skips", R"sql(
CREATE INDEX IF NOT EXISTS cached_products_listing_search
  ON cached_products (business_id, sort_key, id, in_stock, search_text);
CREATE INDEX IF NOT EXISTS cached_products_listing_category_search
  ON cached_products (business_id, category, sort_key, id, in_stock, search_text);
)sql"},
    {28, "the trigram index in listing order, by blocks, so a search stops at the block its page ends in", R"sql(
CREATE TABLE IF NOT EXISTS cached_product_blocks (
  product_row INTEGER PRIMARY KEY,
  business_id TEXT NOT NULL,
  block INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS cached_product_blocks_by_business ON cached_product_blocks (business_id, block);
CREATE VIRTUAL TABLE IF NOT EXISTS cached_products_trigrams USING fts5(
  search_text, content = '', contentless_delete = 1, tokenize = 'trigram', detail = 'none'
);
CREATE TRIGGER IF NOT EXISTS cached_products_trigrams_insert AFTER INSERT ON cached_product_blocks
BEGIN
  INSERT INTO cached_products_trigrams (rowid, search_text)
    SELECT (NEW.block << 40) | NEW.product_row, search_text FROM cached_products
     WHERE rowid = NEW.product_row AND search_text IS NOT NULL;
END;
CREATE TRIGGER IF NOT EXISTS cached_products_trigrams_update AFTER UPDATE OF block, product_row ON cached_product_blocks
BEGIN
  DELETE FROM cached_products_trigrams WHERE rowid = (OLD.block << 40) | OLD.product_row;
  INSERT INTO cached_products_trigrams (rowid, search_text)
    SELECT (NEW.block << 40) | NEW.product_row, search_text FROM cached_products
     WHERE rowid = NEW.product_row AND search_text IS NOT NULL;
END;
CREATE TRIGGER IF NOT EXISTS cached_products_trigrams_delete AFTER DELETE ON cached_product_blocks
BEGIN
  DELETE FROM cached_products_trigrams WHERE rowid = (OLD.block << 40) | OLD.product_row;
END;
CREATE TRIGGER IF NOT EXISTS cached_product_blocks_insert AFTER INSERT ON cached_products
  WHEN NEW.sort_key IS NOT NULL
BEGIN
  INSERT INTO cached_product_blocks (product_row, business_id, block)
  VALUES (NEW.rowid, NEW.business_id, coalesce(
    (SELECT b.block FROM cached_products AS p CROSS JOIN cached_product_blocks AS b ON b.product_row = p.rowid
      WHERE p.business_id = NEW.business_id AND (p.sort_key, p.id) < (NEW.sort_key, NEW.id)
      ORDER BY p.sort_key DESC, p.id DESC LIMIT 1),
    (SELECT b.block FROM cached_products AS p CROSS JOIN cached_product_blocks AS b ON b.product_row = p.rowid
      WHERE p.business_id = NEW.business_id AND (p.sort_key, p.id) > (NEW.sort_key, NEW.id)
      ORDER BY p.sort_key, p.id LIMIT 1),
    0));
END;
CREATE TRIGGER IF NOT EXISTS cached_product_blocks_update
  AFTER UPDATE OF business_id, id, sort_key, search_text ON cached_products
  WHEN OLD.business_id IS NOT NEW.business_id OR OLD.id IS NOT NEW.id OR OLD.sort_key IS NOT NEW.sort_key
    OR OLD.search_text IS NOT NEW.search_text
BEGIN
  DELETE FROM cached_product_blocks WHERE product_row = OLD.rowid;
  INSERT INTO cached_product_blocks (product_row, business_id, block)
  SELECT NEW.rowid, NEW.business_id, coalesce(
    (SELECT b.block FROM cached_products AS p CROSS JOIN cached_product_blocks AS b ON b.product_row = p.rowid
      WHERE p.business_id = NEW.business_id AND (p.sort_key, p.id) < (NEW.sort_key, NEW.id)
      ORDER BY p.sort_key DESC, p.id DESC LIMIT 1),
    (SELECT b.block FROM cached_products AS p CROSS JOIN cached_product_blocks AS b ON b.product_row = p.rowid
      WHERE p.business_id = NEW.business_id AND (p.sort_key, p.id) > (NEW.sort_key, NEW.id)
      ORDER BY p.sort_key, p.id LIMIT 1),
    0)
   WHERE NEW.sort_key IS NOT NULL;
END;
CREATE TRIGGER IF NOT EXISTS cached_product_blocks_delete AFTER DELETE ON cached_products
BEGIN
  DELETE FROM cached_product_blocks WHERE product_row = OLD.rowid;
END;
INSERT INTO cached_product_blocks (product_row, business_id, block)
  SELECT rowid, business_id, (row_number() OVER (PARTITION BY business_id ORDER BY sort_key, id) - 1) / 256
    FROM cached_products WHERE sort_key IS NOT NULL;
)sql"},
}};

}  // namespace

// The span views a constant array that lives as long as the program, so callers may keep it. Its
// order matters: 4 alters the table 2 creates, 11 and 13 alter the one from 8, and the triggers of
// 18 read the search_text column 17 adds. SQLite's ADD COLUMN has no IF NOT EXISTS, so running
// such an entry twice fails, although the CREATE statements beside it would pass. In 28 the
// triggers come before the closing insert into cached_product_blocks, because that insert fills
// the trigram index only through them.
std::span<const Migration> offline_migrations() { return migrations; }

}  // namespace tivra::offline_db
