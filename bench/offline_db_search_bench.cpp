// Catalogue search through the SQL plug-in, as the product grid asks it: a
// trigram match over a cached catalogue and one page of rows, through the
// dispatcher exactly as a page's calls arrive. Prints the median and 95th
// percentile time per search for the earlier two-call search, the one-call
// search whose wide searches walked the table, the one-call search that asked
// the trigram table for the needle as a phrase, the one that asked for the
// needle's trigrams three characters apart on a bridge that prepared every
// call ("before"), and the search the page makes now (three trigrams, the
// hits as one row, the statement kept prepared), over the same catalogue in
// one run; the last two side by side, search for search.
//
// Medians of three rounds (--benchmark_repetitions=3) on the shared build
// machine, load average about 40 on 8 cores, before / now:
//   50,000 products:  median 853 / 702 us, p95 1465 / 1044 us
//   500,000 products: median 3772 / 3689 us, p95 13210 / 13244 us (load 40
//   falling to 21), where the sparse needles have more than 2,000 hits and
//   walk the listing: the slowest are "pepper to" and "milk tea".
// About 0.45 ms of each search there is the bridge's round trip itself (the
// "250g" needle, whose statement runs in 0.1 ms, takes that long).
//
//   tivra_offline_db_bench [--rows=N] [benchmark flags]   (N defaults to 50,000)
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
#include "lib/tests/fake_shell.h"
#include "offline_db/sql_commands.h"

namespace {

using namespace tivra;
namespace fs = std::filesystem;

int catalogue_rows = 50'000;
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

// The bridge that keeps statements prepared between calls, as the till's
// does, or one that prepares each call's anew, as it did before.
enum class Bridge { keeping, preparing };

struct Catalogue {
  Catalogue() {
    folder = fs::temp_directory_path() / fmt::format("tivra-bench-sql-{}", ::getpid());
    fs::remove_all(folder);
    offline_db::SqlBridgeOptions options;
    options.data_folder = [this] { return std::optional<fs::path>(folder); };
    auto preparing_options = options;
    preparing_options.cached_statements = 0;
    till::register_sql_commands(table, std::make_shared<offline_db::SqlBridge>(std::move(options)));
    check(call("plugin:sql|load", R"({"db":"sqlite:tivra-offline.db"})"));
    fill();
    till::register_sql_commands(preparing, std::make_shared<offline_db::SqlBridge>(std::move(preparing_options)));
    check(call("plugin:sql|load", R"({"db":"sqlite:tivra-offline.db"})", Bridge::preparing));
  }
  ~Catalogue() { fs::remove_all(folder); }

  static void check(const till::Answer& a) {
    if (!a.ok) throw std::runtime_error(a.text);
  }
  // A thousand rows of half a million take seconds on a busy machine: the
  // test app's usual ten seconds would cut the fill short.
  till::Answer call(const char* command, const std::string& args, Bridge bridge = Bridge::keeping) {
    return app.call(bridge == Bridge::keeping ? table : preparing, command, args, "main", std::chrono::minutes(10));
  }
  till::Answer statement(const char* command, std::string_view query, const std::string& values,
                         Bridge bridge = Bridge::keeping) {
    return call(command,
                std::string(R"({"db":"sqlite:tivra-offline.db","query":)") + json::string_literal(query) +
                    ",\"values\":" + values + "}",
                bridge);
  }

  // Rows go in a thousand at a time, as one JSON array per statement, so
  // that half a million products are written in seconds.
  void fill() {
    constexpr int batch = 1000;
    check(statement("plugin:sql|execute", "BEGIN", "[]"));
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
  }

  fs::path folder;
  till::testing::TestApp app;
  till::CommandTable table;
  // The same file through a bridge that prepares every call's statement, as
  // the bridge did before it kept them: the earlier searches run through it.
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
  if (!rows.ok()) throw std::runtime_error(rows.error());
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

// The trigram table's query of the page (trigramQuery in
// web/src/offline/sqlite-catalogue.ts): the needle's trigrams three
// characters apart and its last one, all required. The needles here are ASCII.
std::string trigram_query(const std::string& needle) {
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at + 3 <= needle.size(); at += 3) starts.push_back(at);
  if (needle.size() % 3 != 0) starts.push_back(needle.size() - 3);
  std::string query;
  for (std::size_t at : starts) query += (query.empty() ? "" : " AND ") + phrase_of(needle.substr(at, 3));
  return query;
}

// The search the page makes (pageQuery in web/src/offline/sqlite-catalogue.ts):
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
// web/src/offline/sqlite-catalogue.ts): the needle's first and last and the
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

// The search the page makes now (pageQuery in
// web/src/offline/sqlite-catalogue.ts), through the bridge that keeps its
// statement: the hits as one row of a JSON list and a count, and the page
// they drive sorted by rowid and listing key before any payload is read.
std::string page_search(const std::string& needle) {
  const std::string sparse = fmt::format("NOT (SELECT n FROM hits) > {}", dense_hits);
  const std::string dense = fmt::format("(SELECT n FROM hits) > {}", dense_hits);
  const auto up_to = [](const std::string& applies) {
    return fmt::format("LIMIT CASE WHEN {} THEN {} ELSE 0 END", applies, page_size + 1);
  };
  const std::string query = fmt::format(
      "WITH hits AS MATERIALIZED (SELECT json_group_array(hit) AS list, count(*) AS n FROM (SELECT rowid AS hit "
      "FROM cached_products_search WHERE cached_products_search MATCH $3 LIMIT {0})) "
      "SELECT * FROM (SELECT p.id, p.sort_key, p.payload FROM cached_products AS p WHERE p.rowid IN (SELECT c.rowid "
      "FROM hits, json_each(hits.list) AS hit CROSS JOIN cached_products AS c ON c.rowid = hit.value "
      "WHERE +c.business_id = $1 AND instr(c.search_text, $2) > 0 ORDER BY c.sort_key, c.id {1}) "
      "ORDER BY p.sort_key, p.id {1}) UNION ALL SELECT * FROM (SELECT id, sort_key, payload FROM cached_products "
      "INDEXED BY cached_products_listing_search WHERE business_id = $1 AND instr(search_text, $2) > 0 "
      "ORDER BY sort_key, id {2}) ORDER BY sort_key, id LIMIT {3}",
      dense_hits + 1, up_to(sparse), up_to(dense), page_size + 1);
  return checked(catalogue().statement("plugin:sql|select", query,
                                       "[\"biz\"," + json::string_literal(needle) + "," +
                                           json::string_literal(three_trigrams(needle)) + "]"))
      .text;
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
void BM_OneCallSearch(benchmark::State& state) {
  const char* const labels[] = {"before (the needle's trigrams apart, each call prepared)",
                                "now (three trigrams, hits as one row, statement kept)"};
  const Search searches[] = {
      [](const std::string& needle) {
        return one_call_search(needle, "cached_products INDEXED BY cached_products_listing_search",
                               trigram_query(needle));
      },
      page_search,
  };
  // A faster search that answers other rows is no faster search.
  for (const char* needle : needles) {
    if (searches[0](needle) != searches[1](needle)) {
      state.SkipWithError(fmt::format("the searches answer different pages for \"{}\"", needle).c_str());
      return;
    }
  }
  run_side_by_side(state, offline_db::sql_page_cache_kib, labels, searches);
}
// A fixed count of searches, so each prints its figures once.
BENCHMARK(BM_TwoCallSearch)->Unit(benchmark::kMicrosecond)->Iterations(800);
BENCHMARK(BM_OneCallSearchWalkingTheTable)->Unit(benchmark::kMicrosecond)->Iterations(800);
BENCHMARK(BM_OneCallPhraseSearch)->Unit(benchmark::kMicrosecond)->Iterations(800);
BENCHMARK(BM_OneCallSearch)->Unit(benchmark::kMicrosecond)->Iterations(1600);

// Takes --rows=N off the command line before Google Benchmark reads it.
void take_rows_flag(int& argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--rows=", 7) == 0) {
      catalogue_rows = std::max(1, std::atoi(argv[i] + 7));
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
}

}  // namespace

int main(int argc, char** argv) {
  take_rows_flag(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
