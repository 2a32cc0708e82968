// Catalogue search through the SQL plug-in, as the product grid asks it: a
// trigram match over 50,000 cached products and one page of rows, through the
// dispatcher exactly as a page's calls arrive. Prints the median and 95th
// percentile time per search.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "core/json_read.h"
#include "core/json_write.h"
#include "lib/tests/fake_shell.h"
#include "offline_db/sql_commands.h"

namespace {

using namespace tivra;
namespace fs = std::filesystem;

constexpr int catalogue_rows = 50'000;

const char* const words[] = {"chocolate", "milk",   "apple",  "orange", "cheese", "bread",  "olive",  "coffee",
                             "tea",       "rice",   "lentil", "tahini", "labneh", "za'atar", "sumac", "halloumi",
                             "water",     "juice",  "yogurt", "butter", "honey",  "dates",  "pepper", "tomato"};
constexpr int word_count = static_cast<int>(std::size(words));

std::string product_name(int i) {
  return fmt::format("{} {} {} {}g", words[i % word_count], words[(i / word_count) % word_count],
                     words[(i / 7) % word_count], 50 + i % 950);
}

struct Catalogue {
  Catalogue() {
    folder = fs::temp_directory_path() / fmt::format("tivra-bench-sql-{}", ::getpid());
    fs::remove_all(folder);
    offline_db::SqlBridgeOptions options;
    options.data_folder = [this] { return std::optional<fs::path>(folder); };
    till::register_sql_commands(table, std::make_shared<offline_db::SqlBridge>(std::move(options)));
    check(call("plugin:sql|load", R"({"db":"sqlite:tivra-offline.db"})"));
    fill();
  }
  ~Catalogue() { fs::remove_all(folder); }

  static void check(const till::Answer& a) {
    if (!a.ok) throw std::runtime_error(a.text);
  }
  till::Answer call(const char* command, const std::string& args) { return app.call(table, command, args); }
  till::Answer statement(const char* command, std::string_view query, const std::string& values) {
    return call(command, std::string(R"({"db":"sqlite:tivra-offline.db","query":)") + json::string_literal(query) +
                             ",\"values\":" + values + "}");
  }

  void fill() {
    check(statement("plugin:sql|execute", "BEGIN", "[]"));
    for (int i = 0; i < catalogue_rows; ++i) {
      const std::string name = product_name(i);
      const std::string payload = fmt::format(R"({{"id":"p{0}","name":"{1}","variants":[{{"id":"v{0}",)"
                                              R"("sku":"SKU-{0}","barcode":"{2}"}}]}})",
                                              i, name, 6'000'000'000'000LL + i);
      std::string values;
      json::ArrayWriter list(values);
      json::write_string(list.element(), fmt::format("p{}", i));
      json::write_string(list.element(), name);
      json::write_string(list.element(), payload);
      list.close();
      check(statement("plugin:sql|execute",
                      "INSERT INTO cached_products (id, business_id, name, category, search_blob, payload, sort_key, "
                      "in_stock, search_text) VALUES ($1, 'biz', $2, NULL, lower($2), $3, lower($2), 1, lower($2))",
                      values));
    }
    check(statement("plugin:sql|execute", "COMMIT", "[]"));
  }

  fs::path folder;
  till::testing::TestApp app;
  till::CommandTable table;
};

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(at, v.size() - 1)];
}

// One search as the catalogue grid makes it: the full-text table gives at
// most 2,001 matching rowids; up to 2,000 restrict the page query to them,
// more fall back to a substring scan over the business's rows.
std::string search_page(Catalogue& catalogue, const std::string& needle) {
  const std::string phrase = "\"" + needle + "\"";
  auto hits = catalogue.statement("plugin:sql|select",
                                  "SELECT rowid AS r FROM cached_products_search "
                                  "WHERE cached_products_search MATCH $1 LIMIT 2001",
                                  "[" + json::string_literal(phrase) + "]");
  Catalogue::check(hits);
  auto rows = json::parse(hits.text);
  if (!rows.ok()) throw std::runtime_error(rows.error());
  std::string values = "[\"biz\"," + json::string_literal(needle);
  std::string query =
      "SELECT id, name, payload, sort_key FROM cached_products WHERE business_id = $1 AND instr(search_text, $2) > 0 ";
  if (rows->size() <= 2000) {
    std::string rowids;
    json::ArrayWriter list(rowids);
    for (const auto& row : *rows) list.element() += std::to_string(row["r"].get<std::int64_t>());
    list.close();
    values += "," + json::string_literal(rowids);
    query += "AND rowid IN (SELECT value FROM json_each($3)) ORDER BY +sort_key, id LIMIT 51";
  } else {
    query += "ORDER BY sort_key, id LIMIT 51";
  }
  values += "]";
  auto page = catalogue.statement("plugin:sql|select", query, values);
  Catalogue::check(page);
  return std::move(page.text);
}

void BM_TrigramSearchThroughTheBridge(benchmark::State& state) {
  static Catalogue catalogue;
  const char* const needles[] = {"choc", "milk tea", "labn", "oliv", "halloumi dates", "250g", "za'a", "pepper to"};
  std::vector<double> micros;
  std::size_t n = 0;
  for (auto _ : state) {
    const std::string needle = needles[n++ % std::size(needles)];
    const auto started = std::chrono::steady_clock::now();
    try {
      auto page = search_page(catalogue, needle);
      benchmark::DoNotOptimize(page.data());
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count());
  }
  if (micros.empty()) return;
  const double median = percentile(micros, 0.5);
  const double p95 = percentile(micros, 0.95);
  state.counters["median_us"] = median;
  state.counters["p95_us"] = p95;
  fmt::print("trigram search over {} rows through the bridge: {} searches, median {:.1f} us, p95 {:.1f} us\n",
             catalogue_rows, micros.size(), median, p95);
}
BENCHMARK(BM_TrigramSearchThroughTheBridge)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
