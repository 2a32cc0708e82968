// The offline schema as the migrations build it, checked against the
// database's own description of itself, and the behaviour its triggers and
// constraints promise.
#include "offline_db/migrations.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "offline_db/migrator.h"
#include "offline_db/tests/db_fixture.h"

namespace tivra::offline_db {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::exec_ok;
using testing::query;
using testing::Rows;
using testing::scalar;

// Gives a test a fresh in-memory database with the whole migration list applied. The checks are
// EXPECT, not ASSERT, because gtest's ASSERT macros return without a value and so cannot stand in
// a function that returns a Database.
Database migrated() {
  auto db = Database::open_in_memory();
  EXPECT_TRUE(db.ok());
  auto applied = apply_migrations(db->handle(), offline_migrations());
  EXPECT_TRUE(applied.ok()) << applied.error().message();
  // The handle is moved out of the result, so the caller becomes the owner and the in-memory data
  // lives exactly as long as the returned object.
  return std::move(db).value();
}

// The SQL texts are frozen: a database that applied one records this hash.
TEST(MigrationList, VersionsDescriptionsAndChecksumsAreTheReleasedOnes) {
  // One pinned entry per migration. The entries come from the included list in the same order as
  // offline_migrations(), since the loop below pairs the two by index.
  struct Released {
    std::int64_t version;
    const char* description;
    const char* sha256;
  };
  const Released released[] = {
#include "offline_db/tests/released_migrations.inc"
  };
  auto list = offline_migrations();
  // This must stop the test rather than merely record a failure: the loop indexes both lists with
  // the same i, and a shorter pinned list would be read past its end. It also means that adding a
  // migration calls for a new pinned entry.
  ASSERT_EQ(list.size(), std::size(released));
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Puts the migration's version into a failure's message, since the loop index alone would not
    // say which one differs.
    SCOPED_TRACE(list[i].version);
    EXPECT_EQ(list[i].version, released[i].version);
    EXPECT_EQ(list[i].description, released[i].description);
    EXPECT_EQ(list[i].kind, MigrationKind::up);
    // The checksum is taken from the SQL text as it stands in the list, so changing a released
    // migration in place fails here. A schema change belongs in a new migration at the end, with
    // its own pinned entry.
    EXPECT_EQ(to_hex(migration_checksum(list[i].sql)), released[i].sha256);
  }
}

struct Column {
  // The type is the declared text, not a storage class. The columns of the full-text tables report
  // an empty one.
  std::string name, type;
  // True only where NOT NULL is declared. A primary key does not imply it here: the id of
  // terminal_events and the cart_id of local_parked_carts are keys and still report false.
  bool not_null;
  // The column's place in the primary key counted from 1, or 0 outside it. In local_carts the
  // business, register and cashier columns carry 1, 2 and 3, so the order of a composite key is
  // checked as well.
  int pk;
  bool operator==(const Column&) const = default;
};
// gtest finds this by argument-dependent lookup and uses it to print mismatches instead of raw
// bytes. A required text column outside the key prints as "business_id TEXT NN pk0".
std::ostream& operator<<(std::ostream& os, const Column& c) {
  return os << c.name << " " << c.type << (c.not_null ? " NN" : "") << " pk" << c.pk;
}

// Reads a table's columns in declaration order. The name is spliced into the SQL, so this suits
// only the fixed names of these tests. A table that does not exist gives no rows, not an error,
// and so shows up as an empty list that fails the comparison.
std::vector<Column> columns_of(sqlite3* db, const std::string& table) {
  std::vector<Column> out;
  // notnull is quoted because NOTNULL is an operator keyword in SQLite.
  for (auto& r : query(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info('" + table + "')")) {
    out.push_back({r[0], r[1], r[2] == "1", std::stoi(r[3])});
  }
  return out;
}

// Compares in both directions: first each expected table's columns, then the set of table names
// actually present, so a table added by a migration without an entry here fails too.
TEST(OfflineSchema, TablesHaveTheirColumnsInOrder) {
  // The key column shared by the tables that hold a single row. It is an INTEGER primary key,
  // hence an alias of the rowid, which is what SingleRowTablesRefuseASecondRow relies on.
  const Column id_single{"id", "INTEGER", false, 1};
  const std::map<std::string, std::vector<Column>> expected = {
      {"cached_products",
       {{"id", "TEXT", true, 1},
        {"business_id", "TEXT", true, 0},
        {"name", "TEXT", true, 0},
        {"category", "TEXT", false, 0},
        {"search_blob", "TEXT", true, 0},
        {"payload", "TEXT", true, 0},
        {"sort_key", "TEXT", false, 0},
        {"in_stock", "INTEGER", false, 0},
        {"search_text", "TEXT", false, 0},
        {"crawl_id", "TEXT", false, 0}}},
      {"cache_meta",
       {{"entity", "TEXT", true, 1},
        {"business_id", "TEXT", true, 0},
        {"synced_at", "INTEGER", true, 0},
        {"row_count", "INTEGER", true, 0},
        {"watermark", "TEXT", false, 0},
        {"listing_version", "TEXT", false, 0}}},
      {"cached_product_codes",
       {{"business_id", "TEXT", true, 0},
        {"code", "TEXT", true, 0},
        {"phase", "INTEGER", true, 0},
        {"product_id", "TEXT", true, 0},
        {"variant_id", "TEXT", true, 0},
        {"variant_pos", "INTEGER", true, 0},
        {"product_row", "INTEGER", true, 0}}},
      {"cached_sale_snapshot",
       {{"business_id", "TEXT", true, 1},
        {"version", "INTEGER", true, 0},
        {"taken_at", "INTEGER", true, 0},
        {"synced_at", "INTEGER", true, 0},
        {"payload", "TEXT", true, 0}}},
      {"cached_snapshot_core",
       {{"business_id", "TEXT", true, 1}, {"synced_at", "INTEGER", true, 0}, {"payload", "TEXT", true, 0}}},
      {"cached_snapshot_rows",
       {{"business_id", "TEXT", true, 0},
        {"kind", "TEXT", true, 0},
        {"owner", "TEXT", true, 0},
        {"pos", "INTEGER", true, 0},
        {"code", "TEXT", false, 0},
        {"payload", "TEXT", true, 0}}},
      {"terminal_identity",
       {id_single,
        {"terminal_id", "TEXT", true, 0},
        {"terminal_secret", "TEXT", true, 0},
        {"business_id", "TEXT", true, 0},
        {"business_name", "TEXT", true, 0},
        {"register_id", "TEXT", false, 0},
        {"paired_at", "INTEGER", true, 0},
        {"paired_server_url", "TEXT", false, 0}}},
      {"terminal_events",
       {{"id", "INTEGER", false, 1},
        {"at", "INTEGER", true, 0},
        {"kind", "TEXT", true, 0},
        {"reason", "TEXT", false, 0}}},
      {"local_carts",
       {{"business_id", "TEXT", true, 1},
        {"register_id", "TEXT", true, 2},
        {"cashier_id", "TEXT", true, 3},
        {"cart_id", "TEXT", true, 0},
        {"exchange_rate_locked", "REAL", false, 0},
        {"updated_at", "INTEGER", true, 0},
        {"payload", "TEXT", true, 0}}},
      {"local_parked_carts",
       {{"cart_id", "TEXT", false, 1},
        {"business_id", "TEXT", true, 0},
        {"register_id", "TEXT", true, 0},
        {"parked_at", "INTEGER", true, 0},
        {"payload", "TEXT", true, 0}}},
      {"local_held_copies",
       {{"business_id", "TEXT", true, 1},
        {"cart_id", "TEXT", true, 2},
        {"register_id", "TEXT", true, 0},
        {"held_here", "INTEGER", true, 0},
        {"synced_at", "INTEGER", true, 0},
        {"payload", "TEXT", true, 0}}},
      {"outbox",
       {{"client_request_id", "TEXT", true, 1},
        {"business_id", "TEXT", true, 0},
        {"register_id", "TEXT", true, 0},
        {"kind", "TEXT", true, 0},
        {"version", "INTEGER", true, 0},
        {"rung_at", "INTEGER", true, 0},
        {"status", "TEXT", true, 0},
        {"attempts", "INTEGER", true, 0},
        {"next_attempt_at", "INTEGER", true, 0},
        {"last_error", "TEXT", false, 0},
        {"payload", "TEXT", true, 0},
        {"invoice_band", "INTEGER", false, 0},
        {"invoice_seq", "INTEGER", false, 0},
        {"set_aside_at", "INTEGER", false, 0}}},
      {"sync_history",
       {{"client_request_id", "TEXT", true, 1},
        {"business_id", "TEXT", true, 0},
        {"register_id", "TEXT", true, 0},
        {"kind", "TEXT", true, 0},
        {"rung_at", "INTEGER", true, 0},
        {"synced_at", "INTEGER", true, 0},
        {"attempts", "INTEGER", true, 0},
        {"last_error", "TEXT", false, 0},
        {"server_transaction_id", "TEXT", false, 0},
        {"discrepancies", "TEXT", true, 0},
        {"payload", "TEXT", true, 0},
        {"server_result", "TEXT", true, 0}}},
      {"number_state",
       {{"business_id", "TEXT", true, 1},
        {"register_id", "TEXT", true, 2},
        {"day", "TEXT", true, 3},
        {"band", "INTEGER", true, 0},
        {"next_seq", "INTEGER", true, 0},
        {"updated_at", "INTEGER", true, 0},
        {"time_zone", "TEXT", false, 0},
        {"offline_selling", "INTEGER", false, 0}}},
      {"invoice_state",
       {{"business_id", "TEXT", true, 1},
        {"band", "INTEGER", true, 2},
        {"last_seq", "INTEGER", true, 0},
        {"updated_at", "INTEGER", true, 0}}},
      {"cached_receipt_context",
       {id_single,
        {"business_id", "TEXT", true, 0},
        {"register_id", "TEXT", true, 0},
        {"version", "INTEGER", true, 0},
        {"synced_at", "INTEGER", true, 0},
        {"payload", "TEXT", true, 0}}},
      {"cached_printer_config",
       {id_single, {"business_id", "TEXT", true, 0}, {"synced_at", "INTEGER", true, 0}, {"payload", "TEXT", true, 0}}},
      {"cached_tender_settings",
       {id_single, {"business_id", "TEXT", true, 0}, {"synced_at", "INTEGER", true, 0}, {"payload", "TEXT", true, 0}}},
      {"cached_delivery_zones",
       {id_single, {"business_id", "TEXT", true, 0}, {"synced_at", "INTEGER", true, 0}, {"payload", "TEXT", true, 0}}},
      {"cached_customers",
       {{"rid", "INTEGER", false, 1},
        {"id", "TEXT", true, 0},
        {"business_id", "TEXT", true, 0},
        {"name", "TEXT", true, 0},
        {"sort_key", "TEXT", true, 0},
        {"search_text", "TEXT", true, 0},
        {"phone_digits", "TEXT", false, 0},
        {"crawl_id", "TEXT", false, 0},
        {"payload", "TEXT", true, 0}}},
      {"cached_product_blocks",
       {{"product_row", "INTEGER", false, 1}, {"business_id", "TEXT", true, 0}, {"block", "INTEGER", true, 0}}},
      {"cached_products_search", {{"search_text", "", false, 0}}},
      {"cached_products_trigrams", {{"search_text", "", false, 0}}},
      {"cached_customers_search", {{"search_text", "", false, 0}, {"phone_digits", "", false, 0}}},
  };
  Database db = migrated();
  for (const auto& [table, columns] : expected) {
    SCOPED_TRACE(table);
    // ElementsAreArray compares position by position and also the length, so a column that was
    // added, dropped or moved fails even when the others still match.
    EXPECT_THAT(columns_of(db.handle(), table), ElementsAreArray(columns));
  }
  // Nothing beyond the listed tables, the bookkeeping table and SQLite's and
  // the full-text tables' own.
  std::set<std::string> tables;
  // The backslash makes an underscore literal, where a bare one in LIKE matches any character. The
  // patterns need a further underscore after "search" or "trigrams", so they drop helper tables
  // such as cached_products_search_data but keep cached_products_search itself, which is in the
  // expected map.
  for (auto& r : query(db.handle(),
                       "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                       "AND name NOT LIKE 'cached\\_%\\_search\\_%' ESCAPE '\\' "
                       "AND name NOT LIKE 'cached\\_products\\_trigrams\\_%' ESCAPE '\\'")) {
    tables.insert(r[0]);
  }
  // The migrator's own table is not in the map because its columns are not checked here; it is
  // added so that the two sets can be equal.
  std::set<std::string> wanted{"_tivra_migrations"};
  for (const auto& [table, _] : expected) wanted.insert(table);
  EXPECT_EQ(tables, wanted);
}

// For each index this checks the table it is on, its key columns with their direction, its
// uniqueness and its partial condition, and finally that no index exists beyond those listed.
TEST(OfflineSchema, IndexesCoverTheirColumnsInOrder) {
  struct Index {
    const char* name;
    const char* table;
    std::vector<std::string> columns;  // "-" prefix: descending
    // The defaults describe the common case, so most entries below leave out both this and the
    // condition.
    bool unique = false;
    // Null means the index covers the whole table. Otherwise it is a piece of the CREATE INDEX
    // text, matched literally, including spacing and letter case.
    const char* where = nullptr;
  };
  const Index expected[] = {
      {"idx_cached_products_business", "cached_products", {"business_id", "name"}},
      {"cached_products_listing", "cached_products", {"business_id", "sort_key", "id"}},
      {"cached_products_listing_in_stock", "cached_products", {"business_id", "in_stock", "sort_key", "id"}},
      {"cached_products_listing_category", "cached_products", {"business_id", "category", "sort_key", "id"}},
      {"cached_products_listing_category_in_stock",
       "cached_products",
       {"business_id", "category", "in_stock", "sort_key", "id"}},
      {"cached_products_listing_search",
       "cached_products",
       {"business_id", "sort_key", "id", "in_stock", "search_text"}},
      {"cached_products_listing_category_search",
       "cached_products",
       {"business_id", "category", "sort_key", "id", "in_stock", "search_text"}},
      {"cached_product_blocks_by_business", "cached_product_blocks", {"business_id", "block"}},
      {"cached_product_codes_by_code", "cached_product_codes", {"business_id", "phase", "code"}},
      {"cached_product_codes_by_row", "cached_product_codes", {"product_row"}},
      {"cached_snapshot_rows_by_owner", "cached_snapshot_rows", {"business_id", "kind", "owner"}},
      {"cached_snapshot_rows_by_code", "cached_snapshot_rows", {"business_id", "kind", "code"}},
      {"terminal_events_at_idx", "terminal_events", {"-at"}},
      {"local_parked_carts_by_register", "local_parked_carts", {"business_id", "register_id", "parked_at"}},
      {"local_held_copies_by_register", "local_held_copies", {"business_id", "register_id"}},
      {"outbox_drain", "outbox", {"status", "next_attempt_at", "rung_at"}},
      {"outbox_by_till", "outbox", {"business_id", "register_id", "rung_at"}},
      {"outbox_invoice_number",
       "outbox",
       {"business_id", "invoice_band", "invoice_seq"},
       true,
       "WHERE invoice_seq IS NOT NULL"},
      {"sync_history_by_till", "sync_history", {"business_id", "register_id", "synced_at"}},
      {"cached_customers_listing", "cached_customers", {"business_id", "sort_key", "id"}},
  };
  Database db = migrated();
  for (const auto& ix : expected) {
    SCOPED_TRACE(ix.name);
    EXPECT_EQ(scalar(db.handle(), std::string("SELECT tbl_name FROM sqlite_schema WHERE type = 'index' AND name = '") +
                                      ix.name + "'"),
              ix.table);
    std::vector<std::string> columns;
    // index_xinfo is used because it reports the sort direction, which index_info does not. It
    // also lists the columns SQLite appends to reach the row, such as the rowid; key = 1 leaves
    // those out.
    for (auto& r : query(db.handle(), std::string("SELECT desc, name FROM pragma_index_xinfo('") + ix.name +
                                          "') WHERE key = 1 ORDER BY seqno")) {
      // The direction is folded into the name so that one comparison covers both:
      // terminal_events_at_idx, which is declared descending, gives "-at".
      columns.push_back((r[0] == "1" ? "-" : "") + r[1]);
    }
    EXPECT_EQ(columns, ix.columns);
    auto flags = query(db.handle(), std::string("SELECT \"unique\", partial FROM pragma_index_list('") + ix.table +
                                        "') WHERE name = '" + ix.name + "'");
    // The two lines below read flags[0], so a missing index has to end the test here.
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0][0], ix.unique ? "1" : "0");
    EXPECT_EQ(flags[0][1], ix.where ? "1" : "0");
    if (ix.where) {
      EXPECT_THAT(scalar(db.handle(), std::string("SELECT sql FROM sqlite_schema WHERE name = '") + ix.name + "'"),
                  ::testing::HasSubstr(ix.where));
    }
  }
  // Indexes that SQLite creates itself for PRIMARY KEY and UNIQUE constraints have a null sql and
  // are not counted. With the loop having found every expected name, an equal count means there is
  // no unlisted index.
  const std::string named =
      scalar(db.handle(), "SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND sql IS NOT NULL");
  EXPECT_EQ(named, std::to_string(std::size(expected)));
}

// Pins which table each trigger is attached to and the options of the full-text tables. The
// trigram triggers sit on cached_product_blocks, not on cached_products: a product write changes
// the blocks, and that change in turn updates the trigrams. A product without a block therefore
// has no trigrams.
TEST(OfflineSchema, TriggersAndFullTextTables) {
  Database db = migrated();
  EXPECT_EQ(query(db.handle(), "SELECT name, tbl_name FROM sqlite_schema WHERE type = 'trigger' ORDER BY name"),
            (Rows{{"cached_customers_search_delete", "cached_customers"},
                  {"cached_customers_search_insert", "cached_customers"},
                  {"cached_customers_search_update", "cached_customers"},
                  {"cached_product_blocks_delete", "cached_products"},
                  {"cached_product_blocks_insert", "cached_products"},
                  {"cached_product_blocks_update", "cached_products"},
                  {"cached_product_codes_delete", "cached_products"},
                  {"cached_product_codes_insert", "cached_products"},
                  {"cached_product_codes_update", "cached_products"},
                  {"cached_products_search_delete", "cached_products"},
                  {"cached_products_search_insert", "cached_products"},
                  {"cached_products_search_update", "cached_products"},
                  {"cached_products_trigrams_delete", "cached_product_blocks"},
                  {"cached_products_trigrams_insert", "cached_product_blocks"},
                  {"cached_products_trigrams_update", "cached_product_blocks"}}));
  // This table has no content option, so it keeps a copy of its text.
  // OnlyUpsertKeepsDerivedRowsInStep depends on that when it selects search_text back.
  const auto products_fts = scalar(db.handle(), "SELECT sql FROM sqlite_schema WHERE name = 'cached_products_search'");
  EXPECT_THAT(products_fts, ::testing::HasSubstr("fts5(search_text, tokenize = 'trigram')"));
  const auto trigrams = scalar(db.handle(), "SELECT sql FROM sqlite_schema WHERE name = 'cached_products_trigrams'");
  // With empty content the table holds the index and not the text; contentless_delete is what lets
  // rows be deleted by rowid all the same. With detail = 'none' no token positions are kept, so
  // phrases of several trigrams cannot be matched and a search has to ask for single trigrams, as
  // blocks_out_of_step does.
  EXPECT_THAT(trigrams,
              ::testing::HasSubstr("content = '', contentless_delete = 1, tokenize = 'trigram', detail = 'none'"));
  const auto customers_fts =
      scalar(db.handle(), "SELECT sql FROM sqlite_schema WHERE name = 'cached_customers_search'");
  // The options are checked one at a time here, so their order in the CREATE text does not matter
  // for this table.
  EXPECT_THAT(customers_fts, ::testing::HasSubstr("content = ''"));
  EXPECT_THAT(customers_fts, ::testing::HasSubstr("contentless_delete = 1"));
  EXPECT_THAT(customers_fts, ::testing::HasSubstr("tokenize = 'trigram'"));
}

// The inserts leave out id, so SQLite assigns the rowid: 1 for the first row and 2 for the second,
// which the CHECK constraint refuses. A store that wants to replace the row has to address the
// existing one rather than insert again.
TEST(OfflineSchema, SingleRowTablesRefuseASecondRow) {
  Database db = migrated();
  exec_ok(db,
          "INSERT INTO terminal_identity (terminal_id, terminal_secret, business_id, business_name, paired_at) "
          "VALUES ('t', 's', 'b', 'B', 1)");
  auto second = db.exec(
      "INSERT INTO terminal_identity (terminal_id, terminal_secret, business_id, business_name, "
      "paired_at) VALUES ('t2', 's', 'b', 'B', 1)");
  // Reading the error below requires that there is one, so an insert that was accepted ends the
  // test here.
  ASSERT_FALSE(second.ok());
  // The message is checked because a failure for another reason, such as a missing column, would
  // otherwise pass for the single-row rule.
  EXPECT_THAT(second.error().message(), ::testing::HasSubstr("CHECK constraint failed"));
  for (const char* table : {"cached_printer_config", "cached_tender_settings", "cached_delivery_zones"}) {
    SCOPED_TRACE(table);
    // Kept without its VALUES so that the inserts below can reuse it with different rows.
    const std::string insert = std::string("INSERT INTO ") + table + " (business_id, synced_at, payload) ";
    exec_ok(db, insert + "VALUES ('b', 1, '{}')");
    auto again = db.exec(insert + "VALUES ('b', 2, '{}')");
    ASSERT_FALSE(again.ok());
    EXPECT_THAT(again.error().message(), ::testing::HasSubstr("CHECK constraint failed"));
    // Cuts the text before its column list, leaving for example "INSERT INTO cached_printer_config
    // ", and adds a list that names id. It shows that giving id 2 explicitly is refused as well,
    // not just the automatic one.
    EXPECT_FALSE(db.exec(insert.substr(0, insert.find('(')) + "(id, business_id, synced_at, payload) "
                                                              "VALUES (2, 'b', 1, '{}')")
                     .ok());
  }
  exec_ok(db,
          "INSERT INTO cached_receipt_context (business_id, register_id, version, synced_at, payload) "
          "VALUES ('b', 'r', 1, 1, '{}')");
  EXPECT_FALSE(db.exec("INSERT INTO cached_receipt_context (business_id, register_id, version, synced_at, payload) "
                       "VALUES ('b', 'r', 1, 1, '{}')")
                   .ok());
}

// Exercises the partial unique index outbox_invoice_number over business, band and sequence. Each
// row has its own client_request_id, so the primary key cannot be what refuses one.
TEST(OfflineSchema, InvoiceNumbersAreUniqueOnlyWhenSet) {
  Database db = migrated();
  // Band and sequence are passed as SQL text, so "NULL" becomes a real null and "7" a number.
  auto insert = [&](const char* id, const char* band, const char* seq) {
    return db.exec(std::string("INSERT INTO outbox (client_request_id, business_id, register_id, kind, version, "
                               "rung_at, status, attempts, next_attempt_at, payload, invoice_band, invoice_seq) "
                               "VALUES ('") +
                   id + "', 'b', 'r', 'sale', 1, 1, 'pending', 0, 0, '{}', " + band + ", " + seq + ")");
  };
  // The rows a and b share business and band 1 but have no sequence, so they fall outside the
  // index and may both exist.
  EXPECT_TRUE(insert("a", "1", "NULL").ok());
  EXPECT_TRUE(insert("b", "1", "NULL").ok());
  EXPECT_TRUE(insert("c", "NULL", "NULL").ok());
  EXPECT_TRUE(insert("d", "1", "7").ok());
  // The same business, band 1 and sequence 7 as row d, which is the clash. Row f below repeats
  // sequence 7 in band 2 and is accepted, so a sequence need be unique only within its band.
  auto clash = insert("e", "1", "7");
  ASSERT_FALSE(clash.ok());
  EXPECT_THAT(clash.error().message(), ::testing::HasSubstr("UNIQUE constraint failed"));
  EXPECT_TRUE(insert("f", "2", "7").ok());
}

// A product as the catalogue sync writes it.
std::string product_insert(const std::string& id, const std::string& payload, const char* search_text) {
  // The id and payload are wrapped in quotes here and must not contain a single quote, while
  // search_text goes in as raw SQL, so callers pass either "'red apple'" or "NULL". No sort_key is
  // set, so these products get no block and no trigrams.
  return "INSERT INTO cached_products (id, business_id, name, search_blob, payload, search_text) VALUES ('" + id +
         "', 'biz', 'n', 'n', '" + payload + "', " + search_text + ")";
}

// The migrations up to and including version `last`. Applying these first, adding rows and then
// applying the full list imitates a till that is upgraded with data in it.
std::vector<Migration> up_to(std::int64_t last) {
  std::vector<Migration> out;
  for (const auto& m : offline_migrations()) {
    if (m.version <= last) out.push_back(m);
  }
  return out;
}

// The scan codes in a fixed order, so that tests can compare whole results. The phase comes before
// the variant's position, which is why the codes of all variants in phase 0 precede the first of
// phase 1; within one variant the codes sort as text, "123" before "SKU-1".
Rows codes(sqlite3* db) {
  return query(db,
               "SELECT product_id, phase, code, variant_id, variant_pos FROM cached_product_codes "
               "ORDER BY product_id, phase, variant_pos, code");
}

// Covers the rows that existed before the search and scan-code tables did. No trigger saw them
// being written, so what is found afterwards was filled in by the migrations themselves.
TEST(OfflineSchema, UpgradeFromVersion17FillsSearchAndScanCodes) {
  auto opened = Database::open_in_memory();
  ASSERT_TRUE(opened.ok());
  Database db = std::move(opened).value();
  ASSERT_TRUE(apply_migrations(db.handle(), up_to(17)).ok());
  // The payload mixes good values with ones that must yield no code: an empty pluCode, an empty
  // string and a number among the extra barcodes, and an extraBarcodes that is text instead of a
  // list. Of that list only x1 survives.
  exec_ok(db, product_insert("p1",
                             R"({"productType":"standard","variants":[)"
                             R"({"id":"v1","sku":"SKU-1","barcode":"123","pluCode":"","extraBarcodes":["x1","",5]},)"
                             R"({"id":"v2","barcode":"456","extraBarcodes":"not-a-list"}]})",
                             "'red apple'"));
  // Covers PLU codes with leading zeros, with zeros alone and with a letter, and a variant whose
  // id is a number. There is no search text, so this product must stay out of the full-text table.
  exec_ok(db, product_insert("w1",
                             R"({"productType":"weighted","variants":[{"id":"a","pluCode":"00420"},)"
                             R"({"id":"b","pluCode":"0000"},{"id":"c","pluCode":"42A"},{"id":7,"pluCode":"55"}]})",
                             "NULL"));
  // Here variants is an object, not a list. The product must not fail the upgrade: it gives no
  // scan codes but is still searchable by its text.
  exec_ok(db, product_insert("odd", R"({"variants":{"id":"x","sku":"s"}})", "'odd one'"));

  auto applied = apply_migrations(db.handle(), offline_migrations());
  ASSERT_TRUE(applied.ok()) << applied.error().message();
  // The result lists the versions just applied, so a first entry of 18 shows that the 17 already
  // recorded were not run again.
  EXPECT_EQ(applied->front(), 18);

  // The join also proves that a full-text row carries the rowid of its product. Only odd and p1
  // come back, because w1 has no search text.
  EXPECT_EQ(query(db.handle(),
                  "SELECT p.id FROM cached_products_search s JOIN cached_products p ON p.rowid = s.rowid "
                  "ORDER BY p.id"),
            (Rows{{"odd"}, {"p1"}}));
  // As the rows show, phase 0 holds sku, barcode and pluCode, phase 1 the extra barcodes, phase 2
  // the variant's own id, and phase 3 a PLU without its leading zeros: "00420" gives "420", while
  // "0000" and "42A" give nothing. The numeric id 7 is stored as text beside its code "55" but has
  // no row in phase 2.
  EXPECT_EQ(codes(db.handle()), (Rows{
                                    {"p1", "0", "123", "v1", "0"},
                                    {"p1", "0", "SKU-1", "v1", "0"},
                                    {"p1", "0", "456", "v2", "1"},
                                    {"p1", "1", "x1", "v1", "0"},
                                    {"p1", "2", "v1", "v1", "0"},
                                    {"p1", "2", "v2", "v2", "1"},
                                    {"w1", "0", "00420", "a", "0"},
                                    {"w1", "0", "0000", "b", "1"},
                                    {"w1", "0", "42A", "c", "2"},
                                    {"w1", "0", "55", "7", "3"},
                                    {"w1", "2", "a", "a", "0"},
                                    {"w1", "2", "b", "b", "1"},
                                    {"w1", "2", "c", "c", "2"},
                                    {"w1", "3", "420", "a", "0"},
                                }));
  // Checks that product_row is the rowid of the very product named by product_id. The join drops
  // pairs that disagree, so a wrong rowid would leave p1 or w1 out of the left side. The product
  // odd has no codes and is expected on neither.
  EXPECT_EQ(scalar(db.handle(),
                   "SELECT group_concat(product_row) FROM (SELECT DISTINCT c.product_row "
                   "FROM cached_product_codes c JOIN cached_products p ON p.rowid = c.product_row "
                   "AND p.id = c.product_id)"),
            scalar(db.handle(),
                   "SELECT group_concat(rowid) FROM (SELECT rowid FROM cached_products "
                   "WHERE id IN ('p1','w1') ORDER BY rowid)"));
}

// A wide search pages by walking the listing order and testing each row's
// search text. After the upgrade the walk finds everything it tests in an
// index, with or without a category or the in-stock filter, so it reads
// from the table only the rows of the page; and it answers the rows it
// answered before.
TEST(OfflineSchema, UpgradeFromVersion26WalksWideSearchesInAnIndex) {
  auto opened = Database::open_in_memory();
  ASSERT_TRUE(opened.ok());
  Database db = std::move(opened).value();
  ASSERT_TRUE(apply_migrations(db.handle(), up_to(26)).ok());
  // Of 300 products, multiples of 3 are deli, multiples of 5 are out of stock and multiples of 4
  // contain "bread". Sort keys run backwards, 300 having '00700' and 1 having '00999', so listing
  // order differs from insertion order. The whole-catalogue page is p300, p296, p292, p288, p284;
  // with the in-stock filter p300 and p280 drop out and it ends at p276.
  exec_ok(db,
          "INSERT INTO cached_products (id, business_id, name, category, search_blob, payload, sort_key, in_stock, "
          "search_text) SELECT 'p' || value, 'biz', 'n', CASE value % 3 WHEN 0 THEN 'deli' ELSE NULL END, 'n', '{}', "
          "printf('%05d', 1000 - value), value % 5 <> 0, CASE value % 4 WHEN 0 THEN 'bread' ELSE 'olive' END "
          "FROM (WITH RECURSIVE n(value) AS (SELECT 1 UNION ALL SELECT value + 1 FROM n WHERE value < 300) "
          "SELECT value FROM n)");
  // The first slot takes an index hint and the second the extra filters. The texts are combined at
  // run time, which is why fmt::runtime is needed where this is used.
  const std::string page =
      "SELECT id FROM cached_products{} WHERE business_id = 'biz'{} AND instr(search_text, 'bre') > 0 "
      "ORDER BY sort_key, id LIMIT 5";
  struct Case {
    const char* name;
    const char* listing;
    // The same index serves with and without the in-stock filter. In both, in_stock comes after
    // sort_key and id, so it is tested on each entry walked and does not disturb the listing
    // order.
    const char* index;
  };
  const Case cases[] = {
      {"whole catalogue", "", "cached_products_listing_search"},
      {"in stock", " AND in_stock = 1", "cached_products_listing_search"},
      {"category", " AND category = 'deli'", "cached_products_listing_category_search"},
      {"category, in stock", " AND category = 'deli' AND in_stock = 1", "cached_products_listing_category_search"},
  };
  std::vector<Rows> before;
  // Run at version 26 without a hint, so these pages are the reference that the upgraded database
  // must reproduce, order included.
  for (const auto& c : cases) before.push_back(query(db.handle(), fmt::format(fmt::runtime(page), "", c.listing)));

  auto applied = apply_migrations(db.handle(), offline_migrations());
  ASSERT_TRUE(applied.ok()) << applied.error().message();
  EXPECT_EQ(applied->front(), 27);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::string sql =
        fmt::format(fmt::runtime(page), std::string(" INDEXED BY ") + cases[i].index, cases[i].listing);
    // Two empty pages would be equal as well and prove nothing about the search.
    EXPECT_FALSE(before[i].empty());
    EXPECT_EQ(query(db.handle(), sql), before[i]);
    const Rows plan = query(db.handle(), "EXPLAIN QUERY PLAN " + sql);
    // The plan has one row per step. A single row means there is no separate sorting step, so the
    // order comes from the index and the walk can stop at the fifth match.
    ASSERT_EQ(plan.size(), 1u);
    // The last column of the plan is its description. The word COVERING is what matters: every
    // column the statement uses is in the index, so the table is not read for the rows that fail
    // the test.
    EXPECT_THAT(plan[0].back(), ::testing::HasSubstr(std::string("USING COVERING INDEX ") + cases[i].index));
  }
}

// What a search by blocks relies on, as rows: every product with a sort key
// has one block, of its business; no block is below the block of the row
// before it in its business's listing; and the trigram table holds, for the
// trigrams asked, exactly the rows whose search text holds them, at the rowid
// that puts them in their block. Empty when all of that holds.
Rows blocks_out_of_step(sqlite3* db, std::initializer_list<const char*> trigrams) {
  // The first condition compares two truth values: a null key with a block is 1 = 1 and a key
  // without a block is 0 = 0, both reported, while a proper row gives 0 = 1. For the order it is
  // enough to compare each row with its nearest predecessor, since that holds along the whole
  // listing. The first row has no predecessor, so its comparison is null and it is not reported.
  Rows out = query(db,
                   "SELECT 'unplaced', p.id FROM cached_products AS p LEFT JOIN cached_product_blocks AS b "
                   "ON b.product_row = p.rowid WHERE (p.sort_key IS NULL) = (b.product_row IS NOT NULL) "
                   "OR (b.product_row IS NOT NULL AND b.business_id IS NOT p.business_id) "
                   "UNION ALL SELECT 'stray', b.product_row FROM cached_product_blocks AS b "
                   "WHERE NOT EXISTS (SELECT 1 FROM cached_products WHERE rowid = b.product_row) "
                   "UNION ALL SELECT 'out of order', p.id FROM cached_products AS p "
                   "JOIN cached_product_blocks AS b ON b.product_row = p.rowid "
                   "WHERE b.block < (SELECT b2.block FROM cached_products AS q "
                   "JOIN cached_product_blocks AS b2 ON b2.product_row = q.rowid WHERE q.business_id = p.business_id "
                   "AND (q.sort_key, q.id) < (p.sort_key, p.id) ORDER BY q.sort_key DESC, q.id DESC LIMIT 1)");
  for (const char* trigram : trigrams) {
    // The quotes make the trigram one string, so "e b" with its space is matched as a unit.
    // Matching ignores case by default but instr below does not, so the search texts and trigrams
    // used with this have to be lower case.
    const auto found = query(db, fmt::format("SELECT rowid FROM cached_products_trigrams WHERE "
                                             "cached_products_trigrams MATCH '\"{}\"' ORDER BY rowid",
                                             trigram));
    // The expected rowid has the block above bit 40 and the product's rowid below it: block 1 and
    // row 5 give 1099511627776 + 5 = 1099511627781. Ordering by rowid therefore goes block by
    // block. The product's rowid has to stay below 2^40, or it would run into the block's bits.
    const auto wanted = query(db, fmt::format("SELECT (b.block << 40) | p.rowid FROM cached_products AS p "
                                              "JOIN cached_product_blocks AS b ON b.product_row = p.rowid "
                                              "WHERE instr(p.search_text, '{}') > 0 ORDER BY 1",
                                              trigram));
    if (found != wanted) out.push_back({"trigram", trigram});
  }
  return out;
}

// A till upgraded with a catalogue keeps every row as it was; the rows with
// a sort key get blocks of 256 in the listing order of their business, ties
// of the sort key ordered by id, and the trigram table is filled from them.
// Rows written before the listing columns get theirs from the backfill,
// and a block with it.
TEST(OfflineSchema, UpgradeFromVersion27PlacesTheCatalogueInBlocks) {
  auto opened = Database::open_in_memory();
  ASSERT_TRUE(opened.ok());
  Database db = std::move(opened).value();
  // The keys of the first insert come from (value * 7919) % 641 / 3 * 3, worked from left to
  // right. For value 1 that is 227, then 75, then 225, so '0225'. As 641 is prime, the values 1 to
  // 640 give distinct remainders, and rounding down to a multiple of three is what creates the
  // ties.
  ASSERT_TRUE(apply_migrations(db.handle(), up_to(27)).ok());
  // 600 products of one business, inserted out of listing order, sort
  // keys shared by up to three; 40 of another; two without listing columns.
  exec_ok(db,
          "INSERT INTO cached_products (id, business_id, name, search_blob, payload, sort_key, in_stock, "
          "search_text) SELECT 'p' || value, CASE WHEN value > 600 THEN 'other' ELSE 'biz' END, 'n', 'n', "
          "'{\"id\":' || value || '}', printf('%04d', (value * 7919) % 641 / 3 * 3), 1, "
          "CASE value % 3 WHEN 0 THEN 'olive bread' WHEN 1 THEN 'zaatar' ELSE 'olive tea' END "
          "FROM (WITH RECURSIVE n(value) AS (SELECT 1 UNION ALL SELECT value + 1 FROM n WHERE value < 640) "
          "SELECT value FROM n)");
  // These two have neither sort key nor search text, so the upgrade must leave them without a
  // block; the counts below include only the 600 and the 40.
  exec_ok(db,
          "INSERT INTO cached_products (id, business_id, name, search_blob, payload) "
          "VALUES ('old1', 'biz', 'Olive', 'olive', '{}'), ('old2', 'biz', 'Tea', 'tea', '{}')");
  // The whole table as one string. ifnull is needed because joining a null with || gives null and
  // group_concat skips nulls, so old1 and old2 would silently drop out of the comparison. The
  // rowid is included because the blocks and trigrams refer to products by it.
  const std::string everything =
      "SELECT group_concat(rowid || ':' || id || ':' || business_id || ':' || ifnull(sort_key, '-') || ':' || "
      "ifnull(search_text, '-') || ':' || payload, ';') FROM (SELECT rowid AS rowid, * FROM cached_products ORDER BY "
      "rowid)";
  const std::string before = scalar(db.handle(), everything);

  auto applied = apply_migrations(db.handle(), offline_migrations());
  ASSERT_TRUE(applied.ok()) << applied.error().message();
  EXPECT_EQ(applied->front(), 28);
  EXPECT_EQ(scalar(db.handle(), everything), before);
  EXPECT_EQ(blocks_out_of_step(db.handle(), {"oli", "tea", "zaa", "e b"}), Rows{});
  // The 600 products fill two blocks of 256 and leave 88 for the third. The other business is
  // numbered from 0 again, so a block number means something only together with its business.
  EXPECT_EQ(query(db.handle(),
                  "SELECT business_id, block, count(*) FROM cached_product_blocks GROUP BY business_id, block "
                  "ORDER BY business_id, block"),
            (Rows{{"biz", "0", "256"}, {"biz", "1", "256"}, {"biz", "2", "88"}, {"other", "0", "40"}}));
  // The 256th and 257th of the listing fall on either side of a block's end.
  EXPECT_EQ(query(db.handle(),
                  "SELECT b.block FROM cached_products AS p JOIN cached_product_blocks AS b ON b.product_row = p.rowid "
                  "WHERE p.business_id = 'biz' ORDER BY p.sort_key, p.id LIMIT 2 OFFSET 255"),
            (Rows{{"0"}, {"1"}}));

  // Stands in for the backfill. Both keys sort after the highest generated one, '0639', and
  // 'olive' sorts after '9999', so old2 is placed between the existing rows and old1.
  exec_ok(db, "UPDATE cached_products SET sort_key = 'olive', search_text = 'olive' WHERE id = 'old1'");
  exec_ok(db, "UPDATE cached_products SET sort_key = '9999', search_text = 'tea' WHERE id = 'old2'");
  EXPECT_EQ(blocks_out_of_step(db.handle(), {"oli", "tea", "zaa", "e b"}), Rows{});
  // The 640 products placed by the upgrade plus the two that have just received a sort key.
  EXPECT_EQ(scalar(db.handle(), "SELECT count(*) FROM cached_product_blocks"), "642");
}

// Every way the store changes a product keeps the blocks in listing order
// and the trigram table in step: a product written before, after or between
// others, renamed across the listing, given a new search text or none,
// moved to another business, rewritten unchanged, and deleted.
TEST(OfflineSchema, BlocksFollowEveryWrite) {
  // Thirty products with keys '0010' to '0300'. After the update below, p1 to p5 are in block 3,
  // p6 to p10 in block 4, and so on up to p26 to p30 in block 8, which leaves block numbers free
  // below as well as above.
  Database db = migrated();
  exec_ok(db,
          "INSERT INTO cached_products (id, business_id, name, search_blob, payload, sort_key, in_stock, "
          "search_text) SELECT 'p' || value, 'biz', 'n', 'n', '{}', printf('%04d', value * 10), 1, "
          "CASE value % 2 WHEN 0 THEN 'olive bread' ELSE 'tea' END "
          "FROM (WITH RECURSIVE n(value) AS (SELECT 1 UNION ALL SELECT value + 1 FROM n WHERE value < 30) "
          "SELECT value FROM n)");
  // Spread over blocks 3 to 8, as evened out by the store.
  exec_ok(db,
          "UPDATE cached_product_blocks SET block = 3 + v.n / 5 FROM (SELECT rowid AS r, row_number() OVER "
          "(ORDER BY sort_key, id) - 1 AS n FROM cached_products) AS v WHERE product_row = v.r");
  // The doubled braces come out of fmt as the literal payload {}. Sort key and search text are
  // inserted as raw SQL, so the callers bring their own quotes. On a conflict the row is updated
  // in place, which keeps its rowid.
  const std::string upsert =
      "INSERT INTO cached_products (id, business_id, name, search_blob, payload, sort_key, in_stock, search_text) "
      "VALUES ('{}', '{}', 'n', 'n', '{{}}', {}, 1, {}) ON CONFLICT (id) DO UPDATE SET "
      "business_id = excluded.business_id, sort_key = excluded.sort_key, search_text = excluded.search_text";
  auto block_of = [&](const char* id) {
    return scalar(db.handle(), fmt::format("SELECT b.block FROM cached_products AS p JOIN cached_product_blocks AS b "
                                           "ON b.product_row = p.rowid WHERE p.id = '{}'",
                                           id));
  };
  struct Step {
    const char* name;
    std::string sql;
    const char* id;
    const char* block;  // the block the product is then in, or "<none>"
  };
  // The steps build on each other, so their order matters. A new row takes the block of its
  // neighbour: 'a' sorts before everything and joins block 3, and 'm' at '0105' falls between p10
  // in block 4 and p11 in block 5 and takes the former. p99 ties with p15 on '0150' and follows it
  // by id into block 5. p20 is the first product of its business and so starts at block 0.
  const Step steps[] = {
      {"first of the listing", fmt::format(fmt::runtime(upsert), "a", "biz", "'0001'", "'olive oil'"), "a", "3"},
      {"last of the listing", fmt::format(fmt::runtime(upsert), "z", "biz", "'9999'", "'tea cake'"), "z", "8"},
      {"between two blocks", fmt::format(fmt::runtime(upsert), "m", "biz", "'0105'", "'mint tea'"), "m", "4"},
      {"tied with a sort key, after it by id", fmt::format(fmt::runtime(upsert), "p99", "biz", "'0150'", "'tea'"),
       "p99", "5"},
      {"renamed to the front", "UPDATE cached_products SET sort_key = '0000' WHERE id = 'p30'", "p30", "3"},
      {"renamed to the end", "UPDATE cached_products SET sort_key = '9999z' WHERE id = 'p1'", "p1", "8"},
      {"a new search text", "UPDATE cached_products SET search_text = 'zaatar' WHERE id = 'p10'", "p10", "4"},
      {"no search text", "UPDATE cached_products SET search_text = NULL WHERE id = 'p12'", "p12", "5"},
      {"no sort key", "UPDATE cached_products SET sort_key = NULL WHERE id = 'p14'", "p14", "<none>"},
      {"a sort key again", "UPDATE cached_products SET sort_key = '0140' WHERE id = 'p14'", "p14", "5"},
      {"to a business of its own", fmt::format(fmt::runtime(upsert), "p20", "else", "'0200'", "'tea'"), "p20", "0"},
      {"rewritten unchanged", fmt::format(fmt::runtime(upsert), "p22", "biz", "'0220'", "'olive bread'"), "p22", "7"},
      {"deleted", "DELETE FROM cached_products WHERE id = 'p24'", "p24", "<none>"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    exec_ok(db, step.sql);
    EXPECT_EQ(block_of(step.id), step.block);
    // Run after each step, not once at the end, so that a failure names the write that caused it
    // and a later step cannot hide it.
    EXPECT_EQ(blocks_out_of_step(db.handle(), {"oli", "tea", "zaa", "bre"}), Rows{});
  }
  // A product deleted leaves nothing in the trigram table.
  exec_ok(db, "DELETE FROM cached_products");
  // With no products left there must be no blocks, since a remaining one would place a product
  // that no longer exists.
  EXPECT_EQ(scalar(db.handle(), "SELECT count(*) FROM cached_product_blocks"), "0");
  EXPECT_EQ(scalar(db.handle(),
                   "SELECT count(*) FROM cached_products_trigrams WHERE cached_products_trigrams "
                   "MATCH '\"tea\" OR \"oli\" OR \"zaa\"'"),
            "0");
}

// Follows single rows through insert, update and delete and reads the derived tables after each
// change: scan codes and full-text rows for products, then the full-text index for customers.
TEST(OfflineSchema, TriggersFollowUpdatesAndDeletes) {
  Database db = migrated();
  exec_ok(db, product_insert("p", R"({"variants":[{"id":"v","sku":"OLD"}]})", "'old text'"));
  // Changes both sources at once. The code OLD has to disappear and not just be joined by NEW, and
  // setting the search text to null has to remove the full-text row rather than leave an empty
  // one.
  exec_ok(db,
          "UPDATE cached_products SET payload = '{\"variants\":[{\"id\":\"v\",\"sku\":\"NEW\"}]}', "
          "search_text = NULL WHERE id = 'p'");
  // The phase 2 row is the variant's id v, which is the same in both payloads.
  EXPECT_EQ(codes(db.handle()), (Rows{{"p", "0", "NEW", "v", "0"}, {"p", "2", "v", "v", "0"}}));
  EXPECT_EQ(scalar(db.handle(), "SELECT count(*) FROM cached_products_search"), "0");
  exec_ok(db, "UPDATE cached_products SET search_text = 'fresh text' WHERE id = 'p'");
  // "resh" lies inside "fresh": the trigram tokenizer finds text within words, provided the search
  // has at least three characters.
  EXPECT_EQ(
      scalar(db.handle(), "SELECT count(*) FROM cached_products_search WHERE cached_products_search MATCH 'resh'"),
      "1");
  exec_ok(db, "DELETE FROM cached_products");
  EXPECT_EQ(scalar(db.handle(), "SELECT count(*) FROM cached_product_codes"), "0");
  EXPECT_EQ(scalar(db.handle(), "SELECT count(*) FROM cached_products_search"), "0");

  // A payload that is not JSON is stored, with no scan codes, rather than
  // failing the catalogue write.
  exec_ok(db, product_insert("bad", "not json", "NULL"));
  EXPECT_EQ(scalar(db.handle(), "SELECT count(*) FROM cached_product_codes"), "0");

  exec_ok(db,
          "INSERT INTO cached_customers (id, business_id, name, sort_key, search_text, phone_digits, payload) "
          "VALUES ('c1', 'biz', 'Rana', 'rana', 'rana haddad', '7011', '{}')");
  // Counts through the index because the customers' full-text table is contentless and has no text
  // to compare. The search text needs three characters or more to match.
  auto find = [&](const char* text) {
    return scalar(db.handle(), std::string("SELECT count(*) FROM cached_customers_search WHERE "
                                           "cached_customers_search MATCH '") +
                                   text + "'");
  };
  EXPECT_EQ(find("hadd"), "1");
  exec_ok(db, "UPDATE cached_customers SET search_text = 'rana khoury' WHERE id = 'c1'");
  // The old text's entries must be gone, not just the new ones added. Otherwise a customer would
  // still be found by a former name.
  EXPECT_EQ(find("hadd"), "0");
  EXPECT_EQ(find("khou"), "1");
  exec_ok(db, "DELETE FROM cached_customers");
  EXPECT_EQ(find("khou"), "0");
}

// The catalogue and customer stores must upsert: INSERT OR REPLACE deletes
// the old row without its delete triggers, so its derived rows stay behind.
TEST(OfflineSchema, OnlyUpsertKeepsDerivedRowsInStep) {
  // Writes the same product twice, first with INSERT OR REPLACE and then with an upsert, and
  // compares what is left in the derived tables. SQLite fires delete triggers for a REPLACE only
  // when recursive_triggers is switched on.
  Database db = migrated();
  const std::string v1 = R"({"variants":[{"id":"v","sku":"A-1"}]})";
  const std::string v2 = R"({"variants":[{"id":"v","sku":"B-2"}]})";
  // Limited to phase 0 because the variant's id v yields the same phase 2 code for both payloads
  // and would say nothing about stale rows.
  auto sku_codes = [&] {
    return query(db.handle(), "SELECT code FROM cached_product_codes WHERE phase = 0 ORDER BY code");
  };

  exec_ok(db, product_insert("p", v1, "'alpha'"));
  exec_ok(db,
          "INSERT OR REPLACE INTO cached_products (id, business_id, name, search_blob, payload, search_text) "
          "VALUES ('p', 'biz', 'n', 'n', '" +
              v2 + "', 'beta')");
  // The expected result is the stale state itself: A-1 is still there although no payload contains
  // it any more. The replaced product comes back under a new rowid, so the rows derived from the
  // old one no longer belong to any product.
  EXPECT_EQ(sku_codes(), (Rows{{"A-1"}, {"B-2"}})) << "stale code left by INSERT OR REPLACE";
  // Both 'alpha' and 'beta' are indexed, though there is one product.
  EXPECT_EQ(scalar(db.handle(), "SELECT count(*) FROM cached_products_search"), "2");

  // The derived tables are emptied by name because deleting the product would not reach the
  // leftovers: its triggers concern its present rowid.
  exec_ok(db, "DELETE FROM cached_product_codes; DELETE FROM cached_products_search; DELETE FROM cached_products;");
  exec_ok(db, product_insert("p", v1, "'alpha'"));
  // The upsert updates the existing row, so the rowid stays and the update triggers run, replacing
  // A-1 with B-2 and 'alpha' with 'beta'.
  exec_ok(db,
          "INSERT INTO cached_products (id, business_id, name, search_blob, payload, search_text) "
          "VALUES ('p', 'biz', 'n', 'n', '" +
              v2 +
              "', 'beta') "
              "ON CONFLICT (id) DO UPDATE SET payload = excluded.payload, search_text = excluded.search_text");
  EXPECT_EQ(sku_codes(), (Rows{{"B-2"}}));
  EXPECT_EQ(query(db.handle(), "SELECT search_text FROM cached_products_search"), (Rows{{"beta"}}));
}

}  // namespace
}  // namespace tivra::offline_db
