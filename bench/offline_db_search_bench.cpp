// Catalogue search through the SQL plug-in, as the product grid asks it: a
// trigram match over a cached catalogue and one page of rows, through the
// dispatcher exactly as a page's calls arrive. Prints the median and 95th
// percentile time per search for the earlier two-call search, the one-call
// search whose wide searches walked the table and the one-call search that
// asked the trigram table for the needle as a phrase (these on a bridge that
// prepared every call); then, side by side search for search, the page's
// search as it was ("before": the page's payloads sorted twice, through the
// SQL commands as they were registered, four hand-overs between threads a
// call) and as it is now (the payloads read last, two hand-overs); and last
// the round trip of a statement that reads nothing, before and now.
//
// BM_BlockSearch sets the search by blocks (the trigram table kept in
// listing order by blocks, walked to the end of the block the page ends in)
// beside the one before it (up to 2,000 hits sorted, or a walk of the listing
// index), both answering the same pages. Three runs each, medians of the
// runs, load average about 28 on 8 cores, before / now:
//   50,000 products:  median 592 / 332 us, p95 1050 / 715 us
//   500,000 products: median 2751 / 545 us, p95 8809 / 1462 us
// The needle that was slowest, "pepper to", has a few thousand rows holding
// its trigrams spread over the listing: the walk of the listing index tested
// 55,000 entries for its first page, the blocks walk reads only the hits of
// the blocks up to there, the first ninth of the listing. A catalogue the
// bench fills is evened out into blocks first, as the store does after a
// full write: 3.8 s at 50,000 products and 88 s at 500,000 (load about 25),
// and the trigram table merged after it in 0.2 and about 3 s.
//
// BM_CountSearch sets beside each other the counts the grid asks with a
// search's first page, before (up to 2,000 hits, or the listing index with
// the full-text match as a subquery) and now (up to 20,000 hits by blocks,
// or the listing index alone). A count needs every hit, so it stays far
// above a page. Three runs each, medians of the runs, load average about 25
// at 50,000 and 15 at 500,000, before / now: 50,000 products, median 8.5 /
// 4.4 ms, p95 12.7 / 8.3 ms; 500,000 products, median 102 / 71 ms, p95 123 /
// 82 ms, most of it the needles found in a tenth of the catalogue.
//
// Both sides of one run share this build's SQLite and JSON writer. Against
// the build before them (each temporary B-tree's page cache starting with a
// block of twenty fresh pages, JSON strings written byte by byte, and the
// search as it was), run in turn with this one over the same kept catalogue,
// three rounds each, medians of the rounds, load average about 55 on 8
// cores, earlier build / now:
//   50,000 products:  median 800 / 434 us, p95 9037 / 895 us
//   500,000 products: median 3594 / 2074 us, p95 16885 / 13771 us
// Within the same runs of this build, before / now: median 494 / 434 us,
// p95 731 / 895 us at 50,000 and median 2659 / 2074 us, p95 12361 / 13771 us
// at 500,000; the tails there move with the machine's load more than with
// the search.
// At 500,000 the 95th percentile is the needles with a few thousand hits
// that walk the listing: "pepper to" has 2,604 rows holding its three
// trigrams, more than the 2,000 the hits may drive, and its 51st row is the
// 55,236th of the listing, so the walk tests 55,000 index entries (about 60
// million instructions, 11 ms on this machine). The round trip through the
// commands alone is 34 / 15 us at the median (1,000 products, load 55).
//
//   tivra_offline_db_bench [--rows=N] [--catalogue=DIR] [benchmark flags]
// N defaults to 50,000. With --catalogue the catalogue is kept in DIR and
// used again by the next run of the same N, which spares the minutes that
// filling half a million products takes on a busy machine.
#include <asio/co_spawn.hpp>
#include <asio/strand.hpp>
#include <asio/use_awaitable.hpp>
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <span>
#include <stdexcept>
#include <vector>

#include "core/json_read.h"
#include "core/json_write.h"
#include "kernel/args.h"
#include "kernel/command_answer.h"
#include "kernel/tests/fake_shell.h"
#include "offline_db/sql_commands.h"

namespace {

using namespace tivra;
namespace fs = std::filesystem;

int catalogue_rows = 50'000;
// Where --catalogue=DIR keeps the catalogue between runs; empty: a folder of
// the run's own, removed at its end.
fs::path kept_folder;
constexpr int page_size = 50;
constexpr int dense_hits = 2000;

const char* const words[] = {"chocolate", "milk",  "apple",  "orange", "cheese", "bread",   "olive",  "coffee",
                             "tea",       "rice",  "lentil", "tahini", "labneh", "za'atar", "sumac",  "halloumi",
                             "water",     "juice", "yogurt", "butter", "honey",  "dates",   "pepper", "tomato"};
constexpr int word_count = static_cast<int>(std::size(words));

std::string product_name(int i) {
  return fmt::format("{} {} {} {}g", words[i % word_count], words[(i / word_count) % word_count],
                     words[(i / 7) % word_count], 50 + i % 950);
}

// How a call reaches the bridge: through the SQL commands as the till
// registers them now, or as it did before, and to a bridge that keeps
// statements prepared between calls, as the till's does, or to one that
// prepares each call's anew, as it did before that.
enum class Bridge { keeping, keeping_earlier_commands, preparing };

// The SQL commands as the till registered them before: a task of the
// runtime that handed each call to a strand of the blocking pool and its
// answer back through the runtime, four hand-overs between threads.
void register_earlier_sql_commands(till::CommandTable& table, std::shared_ptr<offline_db::SqlBridge> bridge,
                                   till::App& app) {
  using Strand = asio::strand<asio::thread_pool::executor_type>;
  auto strand = std::make_shared<Strand>(asio::make_strand(app.blocking().get_executor()));
  const auto command = [bridge, strand](bool select) {
    return [bridge, strand, select](till::App, till::Invoke invoke) -> asio::awaitable<till::Answer> {
      auto db = till::decode_string_arg(invoke, "db");
      auto query = till::decode_string_arg(invoke, "query");
      const json::Value* given = till::arg_member(invoke, "values");
      json::Value values = given == nullptr || given->is_null() ? json::Value::array() : *given;
      auto run = [](std::shared_ptr<offline_db::SqlBridge> b, bool s, std::string d, std::string q,
                    json::Value v) -> asio::awaitable<till::Answer> {
        co_return till::answer_of(s ? b->select(d, q, v) : b->execute(d, q, v), till::json_as_is);
      };
      co_return co_await asio::co_spawn(
          *strand, run(bridge, select, std::move(db), std::move(query), std::move(values)), asio::use_awaitable);
    };
  };
  table.add_task("plugin:sql|load", [bridge, strand](till::App, till::Invoke invoke) -> asio::awaitable<till::Answer> {
    auto db = till::decode_string_arg(invoke, "db");
    auto run = [](std::shared_ptr<offline_db::SqlBridge> b, std::string d) -> asio::awaitable<till::Answer> {
      co_return till::answer_of(b->load(d), till::json_as_is);
    };
    co_return co_await asio::co_spawn(*strand, run(bridge, std::move(db)), asio::use_awaitable);
  });
  table.add_task("plugin:sql|select", command(true));
  table.add_task("plugin:sql|execute", command(false));
}

struct Catalogue {
  Catalogue() {
    folder =
        kept_folder.empty() ? fs::temp_directory_path() / fmt::format("tivra-bench-sql-{}", ::getpid()) : kept_folder;
    if (kept_folder.empty()) fs::remove_all(folder);
    offline_db::SqlBridgeOptions options;
    options.data_folder = [this] { return std::optional<fs::path>(folder); };
    // The first reads of a kept catalogue come from the disk, which on a busy
    // machine takes longer than a page's read may.
    options.read_budget = std::chrono::minutes(10);
    auto preparing_options = options;
    preparing_options.cached_statements = 0;
    auto keeping = std::make_shared<offline_db::SqlBridge>(std::move(options));
    till::register_sql_commands(table, keeping);
    register_earlier_sql_commands(earlier, keeping, app.app);
    check(call("plugin:sql|load", R"({"db":"sqlite:tivra-offline.db"})"));
    if (products_kept() != catalogue_rows) fill();
    register_earlier_sql_commands(preparing, std::make_shared<offline_db::SqlBridge>(std::move(preparing_options)),
                                  app.app);
    check(call("plugin:sql|load", R"({"db":"sqlite:tivra-offline.db"})", Bridge::preparing));
  }
  ~Catalogue() {
    if (kept_folder.empty()) fs::remove_all(folder);
  }

  static void check(const till::Answer& a) {
    if (!a.ok) throw std::runtime_error(a.text);
  }
  // A thousand rows of half a million take seconds on a busy machine: the
  // test app's usual ten seconds would cut the fill short.
  till::Answer call(const char* command, const std::string& args, Bridge bridge = Bridge::keeping) {
    const till::CommandTable& through = bridge == Bridge::keeping                    ? table
                                        : bridge == Bridge::keeping_earlier_commands ? earlier
                                                                                     : preparing;
    return app.call(through, command, args, "main", std::chrono::minutes(10));
  }
  till::Answer statement(const char* command, std::string_view query, const std::string& values,
                         Bridge bridge = Bridge::keeping) {
    return call(command,
                std::string(R"({"db":"sqlite:tivra-offline.db","query":)") + json::string_literal(query) +
                    ",\"values\":" + values + "}",
                bridge);
  }

  // The products a kept catalogue holds; a catalogue of another size is
  // filled again.
  int products_kept() {
    auto rows =
        json::parse(checked_text(statement("plugin:sql|select", "SELECT count(*) AS n FROM cached_products", "[]")));
    return rows.ok() ? (*rows)[0]["n"].get<int>() : -1;
  }
  static std::string checked_text(const till::Answer& a) {
    check(a);
    return a.text;
  }

  // Rows go in a thousand at a time, as one JSON array per statement, so
  // that half a million products are written in seconds.
  void fill() {
    constexpr int batch = 1000;
    check(statement("plugin:sql|execute", "BEGIN", "[]"));
    check(statement("plugin:sql|execute", "DELETE FROM cached_products", "[]"));
    for (int first = 0; first < catalogue_rows; first += batch) {
      std::string products;
      json::ArrayWriter list(products);
      for (int i = first; i < std::min(first + batch, catalogue_rows); ++i) {
        const std::string name = product_name(i);
        json::write_string(list.element(), fmt::format("p{}", i));
        json::write_string(list.element(), name);
        json::write_string(list.element(), fmt::format(R"({{"id":"p{0}","name":"{1}","variants":[{{"id":"v{0}",)"
                                                       R"("sku":"SKU-{0}","barcode":"{2}"}}]}})",
                                                       i, name, 6'000'000'000'000LL + i));
      }
      list.close();
      check(statement("plugin:sql|execute",
                      "INSERT INTO cached_products (id, business_id, name, category, search_blob, payload, sort_key, "
                      "in_stock, search_text) SELECT p.value ->> 0, 'biz', p.value ->> 1, NULL, lower(p.value ->> 1), "
                      "p.value ->> 2, lower(p.value ->> 1), 1, lower(p.value ->> 1) FROM json_each("
                      "(SELECT json_group_array(json_array(a.value, b.value, c.value)) FROM json_each($1) AS a "
                      "JOIN json_each($1) AS b ON b.key = a.key + 1 JOIN json_each($1) AS c ON c.key = a.key + 2 "
                      "WHERE a.key % 3 = 0)) AS p",
                      "[" + json::string_literal(products) + "]"));
    }
    check(statement("plugin:sql|execute", "COMMIT", "[]"));
    // Written one by one, every product joined block 0; the store evens the
    // blocks out after a full write, as here (its renumbering of a large
    // catalogue goes a thousand rows a statement, to the same blocks).
    const auto evening = std::chrono::steady_clock::now();
    check(statement("plugin:sql|execute",
                    "UPDATE cached_product_blocks SET block = v.block FROM (SELECT p.rowid AS r, (row_number() "
                    "OVER (ORDER BY p.sort_key, p.id) - 1) / 256 AS block FROM cached_products AS p WHERE "
                    "p.business_id = 'biz' AND p.sort_key IS NOT NULL) AS v WHERE cached_product_blocks.product_row "
                    "= v.r AND cached_product_blocks.block <> v.block",
                    "[]"));
    // Merged as the store merges it, a few hundred pages a statement until
    // a step changes fewer than two rows.
    const auto merging = std::chrono::steady_clock::now();
    const auto changes = [this] {
      auto rows = json::parse(checked_text(statement("plugin:sql|select", "SELECT total_changes() AS n", "[]")));
      return rows.ok() ? (*rows)[0]["n"].get<std::int64_t>() : 0;
    };
    for (int step = 0; step < 1000; ++step) {
      const auto before = changes();
      check(statement("plugin:sql|execute",
                      "INSERT INTO cached_products_trigrams (cached_products_trigrams, rank) VALUES ('merge', -500)",
                      "[]"));
      if (changes() - before < 2) break;
    }
    const auto seconds = [](auto from, auto to) { return std::chrono::duration<double>(to - from).count(); };
    fmt::print("blocks of {} products evened out in {:.1f} s, the trigram table merged in {:.1f} s\n", catalogue_rows,
               seconds(evening, merging), seconds(merging, std::chrono::steady_clock::now()));
  }

  fs::path folder;
  till::testing::TestApp app;
  till::CommandTable table;
  // The same bridge through the commands as they were registered before.
  till::CommandTable earlier;
  // The same file through a bridge that prepares every call's statement, as
  // the bridge did before it kept them, through the earlier commands: the
  // earlier searches run through it.
  till::CommandTable preparing;
};

Catalogue& catalogue() {
  static Catalogue instance;
  return instance;
}

std::string phrase_of(const std::string& needle) { return "\"" + needle + "\""; }

till::Answer checked(till::Answer answer) {
  Catalogue::check(answer);
  return answer;
}

// The earlier search: the full-text table's rowids (at most 2,001) cross the
// bridge, then come back as the page query's bound list; more than 2,000
// fall back to a substring scan in listing order.
std::string two_call_search(const std::string& needle) {
  auto hits = checked(catalogue().statement("plugin:sql|select",
                                            "SELECT rowid AS id FROM cached_products_search "
                                            "WHERE cached_products_search MATCH $1 LIMIT 2001",
                                            "[" + json::string_literal(phrase_of(needle)) + "]", Bridge::preparing));
  auto rows = json::parse(hits.text);
  if (!rows.ok()) throw std::runtime_error(rows.error().message());
  std::string values = "[\"biz\"," + json::string_literal(needle);
  std::string query =
      "SELECT id, sort_key, payload FROM cached_products WHERE business_id = $1 AND instr(search_text, $2) > 0";
  if (rows->empty()) return "[]";
  if (rows->size() <= dense_hits) {
    query += " AND rowid IN (";
    for (std::size_t i = 0; i < rows->size(); ++i) {
      query += fmt::format("{}${}", i == 0 ? "" : ", ", i + 3);
      values += "," + std::to_string((*rows)[i]["id"].get<std::int64_t>());
    }
    query += fmt::format(") ORDER BY +sort_key, id LIMIT {}", page_size + 1);
  } else {
    query += fmt::format(" ORDER BY sort_key, id LIMIT {}", page_size + 1);
  }
  values += "]";
  return checked(catalogue().statement("plugin:sql|select", query, values, Bridge::preparing)).text;
}

// The search the page makes (pageQuery in web/src/domain/offline/sqlite-catalogue.ts):
// one statement in which the full-text match (`match`) is a subquery, the hits
// driving the query up to 2,000 of them and a walk in listing order above,
// through `walk_from`: the listing index with the search text now, the plain
// listing index (and so the table, for each row it tests) before.
std::string one_call_search(const std::string& needle, std::string_view walk_from, const std::string& match) {
  const std::string hits = fmt::format(
      "hits AS MATERIALIZED (SELECT rowid AS hit FROM cached_products_search "
      "WHERE cached_products_search MATCH $3 LIMIT {})",
      dense_hits + 1);
  const std::string dense = fmt::format("(SELECT count(*) FROM hits) > {}", dense_hits);
  const auto arm = [&](std::string_view from, std::string_view where, const std::string& applies) {
    return fmt::format(
        "SELECT * FROM (SELECT id, sort_key, payload FROM {} WHERE {} ORDER BY sort_key, id "
        "LIMIT CASE WHEN {} THEN {} ELSE 0 END)",
        from, where, applies, page_size + 1);
  };
  const std::string query = fmt::format(
      "WITH {} {} UNION ALL {} ORDER BY sort_key, id LIMIT {}", hits,
      arm("cached_products", "+business_id = $1 AND rowid IN (SELECT hit FROM hits) AND instr(search_text, $2) > 0",
          "NOT " + dense),
      arm(walk_from, "business_id = $1 AND instr(search_text, $2) > 0", dense), page_size + 1);
  return checked(
             catalogue().statement("plugin:sql|select", query,
                                   "[\"biz\"," + json::string_literal(needle) + "," + json::string_literal(match) + "]",
                                   Bridge::preparing))
      .text;
}

// The trigrams the page asks the trigram table for now (trigramQuery in
// web/src/domain/offline/sqlite-catalogue.ts): the needle's first and last and the
// one across its first space, all required.
std::string three_trigrams(const std::string& needle) {
  std::vector<std::size_t> starts{0};
  const auto space = needle.find(' ', 1);
  if (space != std::string::npos && space + 1 < needle.size()) starts.push_back(space - 1);
  starts.push_back(needle.size() - 3);
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  std::string query;
  for (std::size_t at : starts) query += (query.empty() ? "" : " AND ") + phrase_of(needle.substr(at, 3));
  return query;
}

// A page's search as one statement: `shape` with {0} the trigram table's
// cap, {1} and {2} the limits of the arm driven by the hits and of the walk
// (each nothing unless it applies) and {3} the page's limit; the values are
// the business, the needle and its three trigrams.
std::string hits_search(const std::string& needle, std::string_view shape, Bridge bridge) {
  const auto up_to = [](const std::string& applies) {
    return fmt::format("LIMIT CASE WHEN {} THEN {} ELSE 0 END", applies, page_size + 1);
  };
  const std::string dense = fmt::format("(SELECT n FROM hits) > {}", dense_hits);
  const std::string query =
      fmt::format(fmt::runtime(shape), dense_hits + 1, up_to("NOT " + dense), up_to(dense), page_size + 1);
  return checked(catalogue().statement("plugin:sql|select", query,
                                       "[\"biz\"," + json::string_literal(needle) + "," +
                                           json::string_literal(three_trigrams(needle)) + "]",
                                       bridge))
      .text;
}

// The search the page made before (pageQuery in
// web/src/domain/offline/sqlite-catalogue.ts as it was), through the bridge that
// keeps its statement and the commands as they were registered then: the
// hits as one row of a JSON list and a count, the page they drive sorted
// by rowid and listing key before its payloads were read, then the page
// and the arms' union sorted again with the payloads.
std::string earlier_page_search(const std::string& needle) {
  return hits_search(
      needle,
      "WITH hits AS MATERIALIZED (SELECT json_group_array(hit) AS list, count(*) AS n FROM (SELECT rowid AS hit "
      "FROM cached_products_search WHERE cached_products_search MATCH $3 LIMIT {0})) "
      "SELECT * FROM (SELECT p.id, p.sort_key, p.payload FROM cached_products AS p WHERE p.rowid IN (SELECT c.rowid "
      "FROM hits, json_each(hits.list) AS hit CROSS JOIN cached_products AS c ON c.rowid = hit.value "
      "WHERE +c.business_id = $1 AND instr(c.search_text, $2) > 0 ORDER BY c.sort_key, c.id {1}) "
      "ORDER BY p.sort_key, p.id {1}) UNION ALL SELECT * FROM (SELECT id, sort_key, payload FROM cached_products "
      "INDEXED BY cached_products_listing_search WHERE business_id = $1 AND instr(search_text, $2) > 0 "
      "ORDER BY sort_key, id {2}) ORDER BY sort_key, id LIMIT {3}",
      Bridge::keeping_earlier_commands);
}

// The search the page makes now (pageQuery in
// web/src/domain/offline/sqlite-catalogue.ts), through the commands as the till
// registers them: either arm answers only the rowids and listing keys of
// the page, the walk from its index alone, and the payloads are read last
// and sorted once.
std::string page_search(const std::string& needle) {
  return hits_search(
      needle,
      "WITH hits AS MATERIALIZED (SELECT json_group_array(hit) AS list, count(*) AS n FROM (SELECT rowid AS hit "
      "FROM cached_products_search WHERE cached_products_search MATCH $3 LIMIT {0})), "
      "page AS (SELECT * FROM (SELECT c.rowid AS r, c.sort_key AS s, c.id AS i FROM hits, json_each(hits.list) AS hit "
      "CROSS JOIN cached_products AS c ON c.rowid = hit.value WHERE +c.business_id = $1 AND instr(c.search_text, $2) "
      "> 0 ORDER BY c.sort_key, c.id {1}) UNION ALL SELECT * FROM (SELECT rowid, sort_key, id FROM cached_products "
      "INDEXED BY cached_products_listing_search WHERE business_id = $1 AND instr(search_text, $2) > 0 "
      "ORDER BY sort_key, id {2})) SELECT p.id, p.sort_key, p.payload FROM page CROSS JOIN cached_products AS p "
      "ON p.rowid = page.r ORDER BY page.s, page.i LIMIT {3}",
      Bridge::keeping);
}

// The search the page makes now (pageQuery and blockPage in web/src/domain/offline):
// the trigram table kept in listing order by blocks gives its first 51 hits
// that pass, and then those after them to the end of the block the last of
// them lies in; the page is the first 51 of these in listing order.
std::string block_search(const std::string& needle) {
  const auto walk = [](std::string_view bound, std::string_view tail) {
    return fmt::format(
        "SELECT h.rowid AS k, c.rowid AS r, c.sort_key AS s, c.id AS i FROM cached_products_trigrams AS h "
        "CROSS JOIN cached_products AS c ON c.rowid = h.rowid & 1099511627775 WHERE h.cached_products_trigrams "
        "MATCH $3{} AND +c.business_id = $1 AND instr(c.search_text, $2) > 0 {}",
        bound, tail);
  };
  const std::string last = "(SELECT max(k) FROM first)";
  const std::string query = fmt::format(
      "WITH first AS MATERIALIZED ({}), page AS (SELECT r, s, i FROM first UNION ALL SELECT r, s, i FROM ({}) "
      "ORDER BY s, i LIMIT {}) SELECT p.id, p.sort_key, p.payload FROM page CROSS JOIN cached_products AS p "
      "ON p.rowid = page.r ORDER BY page.s, page.i",
      walk("", fmt::format("ORDER BY h.rowid LIMIT {}", page_size + 1)),
      walk(fmt::format(" AND h.rowid > {0} AND h.rowid < (({0} >> 40) + 1) << 40", last), ""), page_size + 1);
  return checked(catalogue().statement("plugin:sql|select", query,
                                       "[\"biz\"," + json::string_literal(needle) + "," +
                                           json::string_literal(three_trigrams(needle)) + "]",
                                       Bridge::keeping))
      .text;
}

// The count the grid asks beside a search's first page (countQuery in
// web/src/domain/offline/sqlite-catalogue.ts): up to 2,000 hits counted, more
// counted along the listing index with the full-text match as a subquery.
std::string hits_count(const std::string& needle) {
  return hits_search(
      needle,
      "WITH hits AS MATERIALIZED (SELECT json_group_array(hit) AS list, count(*) AS n FROM (SELECT rowid AS hit "
      "FROM cached_products_search WHERE cached_products_search MATCH $3 LIMIT {0})) SELECT CASE WHEN "
      "(SELECT n FROM hits) > 2000 THEN (SELECT count(*) FROM cached_products INDEXED BY "
      "cached_products_listing_search WHERE business_id = $1 AND instr(search_text, $2) > 0 AND rowid IN "
      "(SELECT rowid FROM cached_products_search WHERE cached_products_search MATCH $3)) ELSE (SELECT count(*) "
      "FROM hits, json_each(hits.list) AS hit CROSS JOIN cached_products AS c ON c.rowid = hit.value WHERE "
      "+c.business_id = $1 AND instr(c.search_text, $2) > 0) END AS n",
      Bridge::keeping);
}

// The count now (countQuery in web/src/domain/offline/sqlite-catalogue.ts): up to
// 20,000 hits in the trigram table kept by blocks, each tested; more than
// that, every row of the listing index with the search text tested.
std::string block_count(const std::string& needle) {
  return hits_search(
      needle,
      "SELECT CASE WHEN (SELECT count(*) FROM (SELECT 1 FROM cached_products_trigrams WHERE "
      "cached_products_trigrams MATCH $3 LIMIT 20001)) > 20000 THEN (SELECT count(*) FROM cached_products "
      "INDEXED BY cached_products_listing_search WHERE business_id = $1 AND instr(search_text, $2) > 0) ELSE "
      "(SELECT count(*) FROM cached_products_trigrams AS h CROSS JOIN cached_products AS c ON c.rowid = h.rowid & "
      "1099511627775 WHERE h.cached_products_trigrams MATCH $3 AND +c.business_id = $1 AND instr(c.search_text, $2) "
      "> 0) END AS n",
      Bridge::keeping);
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(at, v.size() - 1)];
}

const char* const needles[] = {"choc", "milk tea", "labn", "oliv", "halloumi dates", "250g", "za'a", "pepper to"};

// The earlier search ran on SQLite's own 2 MiB page cache; the bridge now
// opens the connection with a larger one.
void set_page_cache(int kib) {
  for (Bridge bridge : {Bridge::keeping, Bridge::preparing}) {
    checked(catalogue().statement("plugin:sql|execute", fmt::format("PRAGMA cache_size = -{}", kib), "[]", bridge));
  }
}

using Search = std::function<std::string(const std::string&)>;

// The times of one search, in all and by needle.
struct Timings {
  std::vector<double> micros;
  std::vector<std::vector<double>> by_needle = std::vector<std::vector<double>>(std::size(needles));

  void time(std::size_t which, const Search& search) {
    const auto started = std::chrono::steady_clock::now();
    auto page = search(needles[which]);
    benchmark::DoNotOptimize(page.data());
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count());
    by_needle[which].push_back(micros.back());
  }

  void print(benchmark::State& state, const char* label, const char* counter_prefix = "") const {
    if (micros.empty()) return;
    const double median = percentile(micros, 0.5);
    const double p95 = percentile(micros, 0.95);
    state.counters[fmt::format("{}median_us", counter_prefix)] = median;
    state.counters[fmt::format("{}p95_us", counter_prefix)] = p95;
    fmt::print("{} search over {} rows through the bridge: {} searches, median {:.1f} us, p95 {:.1f} us\n", label,
               catalogue_rows, micros.size(), median, p95);
    for (std::size_t i = 0; i < std::size(needles); ++i) {
      if (!by_needle[i].empty()) fmt::print("  {:<16} median {:.1f} us\n", needles[i], percentile(by_needle[i], 0.5));
    }
  }
};

// Each search in turn, one needle after another, so that both meet the same
// load of the machine; one search alone is the same with one.
void run_side_by_side(benchmark::State& state, int page_cache_kib, std::span<const char* const> labels,
                      std::span<const Search> searches) {
  try {
    set_page_cache(page_cache_kib);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  std::vector<Timings> timings(searches.size());
  std::size_t n = 0;
  for (auto _ : state) {
    const std::size_t which = n++ % std::size(needles);
    try {
      for (std::size_t i = 0; i < searches.size(); ++i) timings[i].time(which, searches[i]);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
  }
  for (std::size_t i = 0; i < searches.size(); ++i) {
    timings[i].print(state, labels[i], searches.size() > 1 ? (i == 0 ? "before_" : "now_") : "");
  }
}

void run_searches(benchmark::State& state, const char* label, int page_cache_kib, const Search& search) {
  const char* const labels[] = {label};
  const Search searches[] = {search};
  run_side_by_side(state, page_cache_kib, labels, searches);
}

void BM_TwoCallSearch(benchmark::State& state) {
  run_searches(state, "earlier (two calls, 2 MiB cache)", 2000, two_call_search);
}
void BM_OneCallSearchWalkingTheTable(benchmark::State& state) {
  // Named, or the planner takes the index with the search text by itself.
  run_searches(state, "one call, wide searches walking the table", offline_db::sql_page_cache_kib,
               [](const std::string& needle) {
                 return one_call_search(needle, "cached_products INDEXED BY cached_products_listing",
                                        phrase_of(needle));
               });
}
void BM_OneCallPhraseSearch(benchmark::State& state) {
  run_searches(
      state, "one call, the needle as a phrase", offline_db::sql_page_cache_kib, [](const std::string& needle) {
        return one_call_search(needle, "cached_products INDEXED BY cached_products_listing_search", phrase_of(needle));
      });
}
// Two searches side by side, once each has answered the same page for
// every needle: a faster search that answers other rows is no faster search.
void compare(benchmark::State& state, std::span<const char* const> labels, std::span<const Search> searches) {
  for (const char* needle : needles) {
    if (searches[0](needle) != searches[1](needle)) {
      state.SkipWithError(fmt::format("the searches answer different pages for \"{}\"", needle).c_str());
      return;
    }
  }
  run_side_by_side(state, offline_db::sql_page_cache_kib, labels, searches);
}
void BM_OneCallSearch(benchmark::State& state) {
  const char* const labels[] = {"before (payloads sorted twice, four thread hand-overs)",
                                "now (payloads read last, two hand-overs)"};
  const Search searches[] = {earlier_page_search, page_search};
  compare(state, labels, searches);
}
void BM_BlockSearch(benchmark::State& state) {
  const char* const labels[] = {"before (up to 2,000 hits sorted, or a walk of the listing index)",
                                "now (the trigram table in listing order by blocks)"};
  const Search searches[] = {page_search, block_search};
  compare(state, labels, searches);
}
void BM_CountSearch(benchmark::State& state) {
  const char* const labels[] = {"count before (up to 2,000 hits, or along the listing index)",
                                "count now (up to 20,000 hits by blocks, or along the listing index)"};
  const Search searches[] = {hits_count, block_count};
  compare(state, labels, searches);
}
// The round trip alone: a statement that reads nothing, through the commands
// as they were registered before and as they are now.
void BM_RoundTrip(benchmark::State& state) {
  const char* const labels[] = {"before (four thread hand-overs)", "now (two hand-overs)"};
  const auto nothing = [](Bridge bridge) {
    return [bridge](const std::string&) {
      return checked(catalogue().statement("plugin:sql|select", "SELECT 1 AS one", "[]", bridge)).text;
    };
  };
  const Search searches[] = {nothing(Bridge::keeping_earlier_commands), nothing(Bridge::keeping)};
  run_side_by_side(state, offline_db::sql_page_cache_kib, labels, searches);
}
// A fixed count of searches, so each prints its figures once.
BENCHMARK(BM_TwoCallSearch)->Unit(benchmark::kMicrosecond)->Iterations(800);
BENCHMARK(BM_OneCallSearchWalkingTheTable)->Unit(benchmark::kMicrosecond)->Iterations(800);
BENCHMARK(BM_OneCallPhraseSearch)->Unit(benchmark::kMicrosecond)->Iterations(800);
BENCHMARK(BM_OneCallSearch)->Unit(benchmark::kMicrosecond)->Iterations(1600);
BENCHMARK(BM_BlockSearch)->Unit(benchmark::kMicrosecond)->Iterations(1600);
BENCHMARK(BM_CountSearch)->Unit(benchmark::kMicrosecond)->Iterations(160);
BENCHMARK(BM_RoundTrip)->Unit(benchmark::kMicrosecond)->Iterations(1600);

// Takes --rows=N and --catalogue=DIR off the command line before Google
// Benchmark reads it.
void take_own_flags(int& argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--rows=", 7) == 0) {
      catalogue_rows = std::max(1, std::atoi(argv[i] + 7));
    } else if (std::strncmp(argv[i], "--catalogue=", 12) == 0) {
      kept_folder = argv[i] + 12;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
}

}  // namespace

int main(int argc, char** argv) {
  take_own_flags(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
