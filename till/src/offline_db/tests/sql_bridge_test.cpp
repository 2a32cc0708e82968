// The SQL plug-in's commands as the page calls them, through the dispatcher.
#include "offline_db/sql_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "core/json_write.h"
#include "kernel/tests/fake_shell.h"
#include "offline_db/migrator.h"
#include "offline_db/tests/db_fixture.h"
#include "offline_db/tests/stepping_clock.h"

namespace tivra::till {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

constexpr const char* db_arg = R"("db":"sqlite:tivra-offline.db")";

std::string args(const std::string& query, const std::string& values = "[]") {
  return std::string("{") + db_arg + ",\"query\":" + json::string_literal(query) + ",\"values\":" + values + "}";
}

struct SqlBridgeTest : ::testing::Test {
  void SetUp() override {
    folder = fs::temp_directory_path() / ("tivra-sql-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    rebuild([](offline_db::SqlBridgeOptions&) {});
  }
  void TearDown() override { fs::remove_all(folder); }

  // A new bridge (not loaded yet) over the same folder, its options adjusted.
  void rebuild(const std::function<void(offline_db::SqlBridgeOptions&)>& adjust) {
    offline_db::SqlBridgeOptions options;
    options.data_folder = [this] { return std::optional<fs::path>(folder / "com.grendlaft.tivra"); };
    adjust(options);
    bridge = std::make_shared<offline_db::SqlBridge>(std::move(options));
    register_sql_commands(table, bridge, queue_options);
  }
  void rebuild_queue(SqlQueueOptions options) {
    queue_options = options;
    rebuild([](offline_db::SqlBridgeOptions&) {});
  }

  Answer call(const char* command, const std::string& arguments, const char* window = "main",
              PageGone page_gone = nullptr) {
    return t.call(table, command, arguments, window, std::chrono::seconds(10), std::move(page_gone));
  }
  void load() {
    auto a = call("plugin:sql|load", std::string("{") + db_arg + "}");
    ASSERT_TRUE(a.ok) << a.text;
  }
  std::string select(const std::string& query, const std::string& values = "[]", const char* window = "main") {
    auto a = call("plugin:sql|select", args(query, values), window);
    return (a.ok ? "" : "error: ") + a.text;
  }
  // A call of the till's window from `page`.
  std::string run_on(const PageGone& page, const std::string& query, const char* command = "plugin:sql|execute") {
    auto a = call(command, args(query), "main", page);
    return (a.ok ? "" : "error: ") + a.text;
  }
  std::string execute(const std::string& query, const std::string& values = "[]") {
    auto a = call("plugin:sql|execute", args(query, values));
    return (a.ok ? "" : "error: ") + a.text;
  }
  fs::path file() const { return folder / "com.grendlaft.tivra" / "tivra-offline.db"; }

  // Sends a call of `page` without waiting for its answer.
  std::future<Answer> send(const PageGone& page, const char* window, const char* command, const std::string& query,
                           const std::string& values = "[]") {
    auto promise = std::make_shared<std::promise<Answer>>();
    auto answer = promise->get_future();
    dispatch_command(t.app, table, Invoke{command, json::parse(args(query, values)).value(), window, page},
                     [promise](Answer a) { promise->set_value(std::move(a)); });
    return answer;
  }

  fs::path folder;
  testing::TestApp t;
  CommandTable table;
  std::shared_ptr<offline_db::SqlBridge> bridge;
  SqlQueueOptions queue_options;
};

TEST_F(SqlBridgeTest, FirstLoadCreatesTheFileAndAppliesEveryMigration) {
  auto a = call("plugin:sql|load", std::string("{") + db_arg + "}");
  ASSERT_TRUE(a.ok) << a.text;
  EXPECT_EQ(a.text, "\"sqlite:tivra-offline.db\"");
  EXPECT_TRUE(fs::exists(file()));
  EXPECT_EQ(select("SELECT group_concat(version) AS v, min(success) AS ok FROM _tivra_migrations"),
            R"([{"v":"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,23,24,25,26,27,28","ok":1}])");
  EXPECT_EQ(offline_db::testing::scalar(bridge->connection_for_tests(), "PRAGMA journal_mode"), "delete");
  EXPECT_EQ(offline_db::testing::scalar(bridge->connection_for_tests(), "PRAGMA cache_size"),
            std::to_string(-offline_db::sql_page_cache_kib));
  // Later loads answer at once and run nothing.
  EXPECT_TRUE(call("plugin:sql|load", std::string("{") + db_arg + "}").ok);
  EXPECT_EQ(select("SELECT count(*) AS n FROM _tivra_migrations"), R"([{"n":27}])");
}

TEST_F(SqlBridgeTest, OnlyTheRegisteredDatabaseIsEverOpened) {
  for (const char* name : {"sqlite:other.db", "sqlite:../tivra-offline.db", "sqlite:/tmp/tivra-offline.db",
                           "tivra-offline.db", "sqlite:tivra-offline.db?mode=memory"}) {
    SCOPED_TRACE(name);
    auto a = call("plugin:sql|load", std::string("{\"db\":") + json::string_literal(name) + "}");
    ASSERT_FALSE(a.ok);
    EXPECT_EQ(a.text,
              std::string("database ") + name + " is not registered: only sqlite:tivra-offline.db can be loaded");
  }
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(select("SELECT 1"), "error: database sqlite:tivra-offline.db is not loaded");
  load();
  auto other = call("plugin:sql|select", R"({"db":"sqlite:other.db","query":"SELECT 1","values":[]})");
  EXPECT_EQ(other.text, "database sqlite:other.db is not registered: only sqlite:tivra-offline.db can be used");
}

TEST_F(SqlBridgeTest, ValuesAreBoundByNumberAndIntegersComeBackExact) {
  load();
  EXPECT_EQ(select("SELECT $2 AS a, $1 AS b", R"(["x","y"])"), R"([{"a":"y","b":"x"}])");
  EXPECT_EQ(select("SELECT $1 AS t, typeof($1) AS k", "[1.7e12]"), R"([{"t":1700000000000,"k":"integer"}])");
  EXPECT_EQ(
      select("SELECT $1 AS big, $2 AS low, $3 AS real, $4 AS n, $5 AS yes, $6 AS obj",
             R"([9007199254740993, -9223372036854775808, 2.5, null, true, {"k":[1,"é"]}])"),
      R"([{"big":9007199254740993,"low":-9223372036854775808,"real":2.5,"n":null,"yes":1,"obj":"{\"k\":[1,\"é\"]}"}])");
  EXPECT_EQ(select("SELECT ?1 || ?2 AS joined", R"(["a","b"])"), R"([{"joined":"ab"}])");
  EXPECT_EQ(select("SELECT 1 AS x, 2 AS x"), R"([{"x":2}])");
  EXPECT_EQ(select("SELECT count(*) AS n FROM outbox"), R"([{"n":0}])");
  EXPECT_EQ(select("SELECT x'00ff' AS b"), R"([{"b":[0,255]}])");

  EXPECT_EQ(select("SELECT $2", R"(["only one"])"), "error: the statement uses value 2 but 1 values were given");
  EXPECT_EQ(select("SELECT :name", R"(["v"])"),
            "error: the parameter :name is not numbered: write $1, $2, ... for the values in order");
  EXPECT_EQ(select("SELECT $1", "[18446744073709551615]"),
            "error: the value 18446744073709551615 does not fit a 64-bit integer");
  auto bad = call("plugin:sql|select", std::string("{") + db_arg + R"(,"query":"SELECT 1","values":{"a":1}})");
  EXPECT_EQ(bad.text, "invalid args `values` for command `plugin:sql|select`: invalid type: map, expected a sequence");
}

TEST_F(SqlBridgeTest, ExecuteAnswersChangesAndLastRowAndSQLitesOwnErrors) {
  load();
  EXPECT_EQ(execute("INSERT INTO terminal_events (at, kind, reason) VALUES ($1, $2, $3)",
                    R"([1700000000000, "unpaired", "operator"])"),
            "[1,1]");
  EXPECT_EQ(execute("INSERT INTO terminal_events (at, kind) VALUES ($1, 'x')", "[2]"), "[1,2]");
  EXPECT_EQ(execute("UPDATE terminal_events SET reason = 'r'"), "[2,2]");
  EXPECT_EQ(select("SELECT at, kind FROM terminal_events ORDER BY at DESC LIMIT 1"),
            R"([{"at":1700000000000,"kind":"unpaired"}])");

  const std::string pair =
      "INSERT INTO terminal_identity (terminal_id, terminal_secret, business_id, business_name, "
      "paired_at) VALUES ($1, 's', 'b', 'B', 1)";
  EXPECT_EQ(execute(pair, R"(["t1"])"), "[1,1]");
  EXPECT_EQ(execute(pair, R"(["t2"])"), "error: CHECK constraint failed: id = 1");
  EXPECT_EQ(execute("INSERT INTO terminal_identity (id, terminal_id, terminal_secret, business_id, business_name, "
                    "paired_at) VALUES (1, 't', 's', 'b', 'B', 1)"),
            "error: UNIQUE constraint failed: terminal_identity.id");
  EXPECT_EQ(execute("INSERT INTO nowhere VALUES (1)"), "error: no such table: nowhere");

  // A script runs whole when it has no values; with values, one statement only.
  EXPECT_EQ(execute("DELETE FROM terminal_events WHERE at = 2; DELETE FROM terminal_events WHERE at = 3;"), "[1,1]");
  EXPECT_EQ(execute("DELETE FROM terminal_events WHERE at = $1; DELETE FROM terminal_events", "[1]"),
            "error: only one statement can be run when values are given");
  EXPECT_EQ(select("SELECT count(*) AS n FROM terminal_events"), R"([{"n":1}])");

  // The customer cache's writes reach its contentless search table, which is
  // emptied with the full-text "delete-all" command.
  const std::string customer =
      "INSERT INTO cached_customers (id, business_id, name, sort_key, search_text, "
      "phone_digits, payload) VALUES ($1, 'b', 'Rana', 'rana', 'rana haddad', $2, '{}')";
  EXPECT_EQ(execute(customer, R"(["c1", "96170123456"])"), "[1,1]");
  const std::string find = "SELECT rowid AS r FROM cached_customers_search WHERE cached_customers_search MATCH $1";
  EXPECT_EQ(select(find, R"(["\"0123\""])"), R"([{"r":1}])");
  EXPECT_EQ(execute("DELETE FROM cached_customers; "
                    "INSERT INTO cached_customers_search (cached_customers_search) VALUES ('delete-all');"),
            "[2,0]");
  EXPECT_EQ(select(find, R"(["\"0123\""])"), "[]");
}

TEST_F(SqlBridgeTest, PageSQLCannotReachBeyondTheTables) {
  load();
  const fs::path outside = folder / "copy.db";
  struct Case {
    const char* sql;
    const char* error;
  };
  const std::string attach = "ATTACH '" + outside.string() + "' AS other";
  const std::string vacuum = "VACUUM INTO '" + outside.string() + "'";
  const Case cases[] = {
      {attach.c_str(), "not authorized"},
      {"DETACH other", "not authorized"},
      {vacuum.c_str(), "authorization denied"},
      {"VACUUM", "authorization denied"},
      {"CREATE TABLE extra (x)", "not authorized"},
      {"CREATE TEMP TRIGGER t AFTER INSERT ON outbox BEGIN SELECT 1; END", "not authorized"},
      {"DROP TABLE outbox", "not authorized"},
      {"ALTER TABLE outbox ADD COLUMN extra TEXT", "not authorized"},
      {"DELETE FROM _tivra_migrations", "not authorized"},
      {"UPDATE sqlite_sequence SET seq = 0", "not authorized"},
      {"PRAGMA writable_schema = 1", "not authorized"},
      {"PRAGMA journal_mode = WAL", "not authorized"},
      {"PRAGMA synchronous = OFF", "not authorized"},
      {"PRAGMA main.synchronous = 0", "not authorized"},
      {"PRAGMA locking_mode = EXCLUSIVE", "not authorized"},
      {"PRAGMA max_page_count = 10", "not authorized"},
      {"PRAGMA temp_store_directory = '/tmp'", "not authorized"},
      {"SELECT load_extension('x')", "no such function: load_extension"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(execute(c.sql), std::string("error: ") + c.error);
  }
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_EQ(select("SELECT count(*) AS n FROM _tivra_migrations"), R"([{"n":27}])");
  EXPECT_EQ(offline_db::testing::scalar(bridge->connection_for_tests(), "PRAGMA journal_mode"), "delete");
  // Reading the settings stays open; they keep the till's values.
  EXPECT_EQ(select("PRAGMA synchronous"), R"([{"synchronous":2}])");
  EXPECT_EQ(select("PRAGMA locking_mode"), R"([{"locking_mode":"normal"}])");
  EXPECT_EQ(execute("INSERT INTO terminal_events (at, kind) VALUES (1, 'x')"), "[1,1]");
}

TEST_F(SqlBridgeTest, SelectRunsOnlyStatementsThatRead) {
  load();
  ASSERT_EQ(execute("INSERT INTO terminal_events (at, kind) VALUES (1, 'x')"), "[1,1]");
  const std::string writes = "error: select runs only statements that read the database; this one writes to it";
  EXPECT_EQ(select("DELETE FROM terminal_events"), writes);
  EXPECT_EQ(select("INSERT INTO terminal_events (at, kind) VALUES (2, 'y') RETURNING id"), writes);
  EXPECT_EQ(select("SELECT 1 AS a; DELETE FROM terminal_events"), writes);
  EXPECT_EQ(select("BEGIN"), "error: not authorized");
  EXPECT_EQ(select("PRAGMA user_version = 5"), "error: not authorized");
  EXPECT_EQ(select("SELECT name FROM pragma_table_info('outbox') LIMIT 1"), R"([{"name":"client_request_id"}])");
  EXPECT_EQ(select("SELECT 1 AS a; SELECT 2 AS b"), R"([{"a":1},{"b":2}])");
  EXPECT_EQ(select("SELECT count(*) AS n FROM terminal_events"), R"([{"n":1}])");
}

// A statement is kept prepared between calls of the same text: each call
// still binds its own values, and one stopped or failed half-way leaves
// nothing behind for the next. One kept place makes every other text push
// the last one out.
TEST_F(SqlBridgeTest, AKeptStatementAnswersEachCallForItsOwnValues) {
  rebuild([](offline_db::SqlBridgeOptions& o) { o.cached_statements = 1; });
  load();
  const std::string by_kind = "SELECT count(*) AS n, max(at) AS last FROM terminal_events WHERE kind = $1";
  const std::string rows = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c LIMIT 20000) ";
  ASSERT_EQ(execute("INSERT INTO terminal_events (at, kind) VALUES (1, 'a'), (2, 'b'), (3, 'b')"), "[3,3]");
  struct Case {
    std::string query, values, answer;
  };
  const Case cases[] = {
      {by_kind, R"(["a"])", R"([{"n":1,"last":1}])"},
      {by_kind, R"(["b"])", R"([{"n":2,"last":3}])"},
      {by_kind, "[]", "error: the statement uses value 1 but 0 values were given"},
      {by_kind, R"(["c"])", R"([{"n":0,"last":null}])"},
      {"SELECT $1 AS v", R"([7])", R"([{"v":7}])"},
      {by_kind, R"(["a"])", R"([{"n":1,"last":1}])"},
      {"SELECT $1 AS v", R"(["x"])", R"([{"v":"x"}])"},
      {"SELECT $1 AS v", R"([null])", R"([{"v":null}])"},
  };
  for (const auto& c : cases) EXPECT_EQ(select(c.query, c.values), c.answer) << c.query << " " << c.values;

  auto gone = std::make_shared<std::atomic<bool>>(true);
  EXPECT_EQ(call("plugin:sql|select", args(rows + "SELECT count(*) AS n FROM c"), "main", gone).text,
            "the statement was stopped: the page that asked for it has gone");
  EXPECT_EQ(select(rows + "SELECT count(*) AS n FROM c"), R"([{"n":20000}])");
}

// The authorizer judges a statement as it is prepared: one that a write may
// run and a read may not (a transaction, a write) stays refused to the read
// once a write has run it.
TEST_F(SqlBridgeTest, AStatementKeptForAWriteIsNeverRunByARead) {
  load();
  // SQLite counts BEGIN as a statement that reads.
  ASSERT_THAT(execute("BEGIN"), ::testing::StartsWith("[0,"));
  ASSERT_THAT(execute("ROLLBACK"), ::testing::StartsWith("[0,"));
  EXPECT_EQ(select("BEGIN"), "error: not authorized");
  const std::string insert = "INSERT INTO terminal_events (at, kind) VALUES ($1, 'x') RETURNING id";
  ASSERT_EQ(execute(insert, "[1]"), "[1,1]");
  EXPECT_EQ(select(insert, "[2]"), "error: select runs only statements that read the database; this one writes to it");
  EXPECT_EQ(execute(insert, "[3]"), "[1,2]");
  EXPECT_EQ(select("SELECT group_concat(at) AS at FROM (SELECT at FROM terminal_events ORDER BY id)"),
            R"([{"at":"1,3"}])");
}

// The order board signs its requests as the paired terminal, so it reads the
// identity; writing stays the till window's alone.
TEST_F(SqlBridgeTest, TheCustomerDisplayReadsTheIdentityButNeverWrites) {
  load();
  ASSERT_EQ(execute("INSERT INTO terminal_identity (terminal_id, terminal_secret, business_id, business_name, "
                    "paired_at) VALUES ('t', 'secret', 'b', 'B', 1)"),
            "[1,1]");
  const char* display = "customer-display";
  EXPECT_EQ(select("SELECT business_name FROM terminal_identity", "[]", "main"), R"([{"business_name":"B"}])");
  EXPECT_EQ(select("SELECT terminal_id, business_name FROM terminal_identity", "[]", display),
            R"([{"terminal_id":"t","business_name":"B"}])");
  EXPECT_EQ(select("DELETE FROM outbox", "[]", display),
            "error: select runs only statements that read the database; this one writes to it");
  ASSERT_EQ(execute("INSERT INTO cached_products (id, business_id, name, search_blob, payload, search_text) "
                    "VALUES ('p', 'b', 'Tahini', 'tahini', '{}', 'tahini jar')"),
            "[1,1]");
  EXPECT_EQ(select("SELECT rowid AS r FROM cached_products_search WHERE cached_products_search MATCH $1",
                   R"(["\"hini\""])", display),
            R"([{"r":1}])");
  auto write = call("plugin:sql|execute", args("DELETE FROM outbox"), display);
  EXPECT_FALSE(write.ok);
  EXPECT_EQ(write.text, "plugin:sql|execute not allowed on window customer-display");
}

// The display shows the order board: the sales, the next numbers and the
// customers are not its to read, however the statement reaches them.
TEST_F(SqlBridgeTest, TheCustomerDisplayReadsNothingItDoesNotShow) {
  load();
  const char* display = "customer-display";
  for (const char* query : {
           "SELECT count(*) AS n FROM outbox",
           "SELECT payload FROM outbox",
           "SELECT * FROM sync_history",
           "SELECT next_seq FROM number_state",
           "SELECT last_seq FROM invoice_state",
           "SELECT name FROM cached_customers",
           "SELECT rowid FROM cached_customers_search WHERE cached_customers_search MATCH 'a'",
           "SELECT (SELECT count(*) FROM outbox) AS n FROM terminal_identity",
           "WITH o AS (SELECT * FROM outbox) SELECT count(*) AS n FROM o",
       }) {
    EXPECT_THAT(select(query, "[]", display), ::testing::StartsWith("error: ")) << query;
  }
  EXPECT_EQ(select("SELECT count(*) AS n FROM outbox"), R"([{"n":0}])");
  EXPECT_EQ(select("SELECT count(*) AS n FROM cached_products", "[]", display), R"([{"n":0}])");
}

// Calls in flight together take turns on their connection: the till's
// window's on the writing one, each display page's on the reading one.
TEST_F(SqlBridgeTest, CallsInFlightTogetherAllComplete) {
  load();
  constexpr int calls = 40;
  std::atomic<int> answered{0}, failed{0};
  std::mutex failures_mutex;
  std::string failures;
  for (int i = 0; i < calls; ++i) {
    const bool write = i % 2 == 0;
    auto parsed = json::parse(
        write ? args("INSERT INTO terminal_events (at, kind) VALUES ($1, 'x')", "[" + std::to_string(i) + "]")
              : args("SELECT count(*) AS n FROM terminal_events"));
    ASSERT_TRUE(parsed.ok());
    dispatch_command(t.app, table,
                     Invoke{write ? "plugin:sql|execute" : "plugin:sql|select", std::move(parsed).value(),
                            write ? "main" : "customer-display", std::make_shared<std::atomic<bool>>(false)},
                     [&](Answer a) {
                       if (!a.ok) {
                         std::lock_guard lock(failures_mutex);
                         failures += a.text + "\n";
                         ++failed;
                       }
                       ++answered;
                     });
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (answered.load() < calls && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(answered.load(), calls);
  EXPECT_EQ(failed.load(), 0) << failures;
  EXPECT_EQ(select("SELECT count(*) AS n, sum(at) AS s FROM terminal_events"), R"([{"n":20,"s":380}])");
}

const std::string endless = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT count(*) AS n FROM c";

// A read's budget is short, a write's long: the same length of work that
// stops a read passes as a write, and work without end stops at either.
TEST_F(SqlBridgeTest, EveryCallHasATimeBudgetAReadAShorterOneThanAWrite) {
  auto clock = std::make_shared<offline_db::testing::SteppingClock>();
  rebuild([&](offline_db::SqlBridgeOptions& o) {
    o.read_budget = std::chrono::milliseconds(50);
    o.write_budget = std::chrono::seconds(10);
    o.display_budget = std::chrono::milliseconds(20);
    o.clock = offline_db::testing::stepping(clock);
  });
  load();
  const std::string read_stopped = "error: the statement was stopped after 50 ms: a read may take no longer";
  const std::string display_stopped = "error: the statement was stopped after 20 ms: a read may take no longer";
  const std::string write_stopped = "error: the statement was stopped after 10 s: a write may take no longer";
  const std::string rows = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c LIMIT 20000) ";
  EXPECT_EQ(select(endless, "[]", "customer-display"), display_stopped);
  EXPECT_EQ(select("SELECT count(*) AS n FROM outbox"), R"([{"n":0}])");
  EXPECT_EQ(select(rows + "SELECT count(*) AS n FROM c"), read_stopped);
  EXPECT_EQ(execute("INSERT INTO terminal_events (at, kind) " + rows + "SELECT x, 'x' FROM c"), "[20000,20000]");
  EXPECT_EQ(execute(endless), write_stopped);
  // A stopped write leaves nothing of itself behind.
  EXPECT_EQ(execute("INSERT INTO terminal_events (at, kind) WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 "
                    "FROM c) SELECT x, 'y' FROM c"),
            write_stopped);
  EXPECT_EQ(offline_db::testing::scalar(bridge->connection_for_tests(),
                                        "SELECT count(*) || ' ' || max(kind) FROM terminal_events"),
            "20000 x");
}

// Time stands still here: only the page's leaving or the till's shutdown
// can end the statement.
TEST_F(SqlBridgeTest, AStatementEndsWhenItsPageHasGoneOrTheTillStops) {
  auto clock = std::make_shared<offline_db::testing::SteppingClock>(std::chrono::milliseconds(0));
  rebuild([&](offline_db::SqlBridgeOptions& o) { o.clock = offline_db::testing::stepping(clock); });
  load();
  auto gone = std::make_shared<std::atomic<bool>>(false);
  std::thread leaving([&] {
    if (clock->wait_for_reads_beyond(3)) gone->store(true);
  });
  EXPECT_EQ(call("plugin:sql|select", args(endless), "customer-display", gone).text,
            "the statement was stopped: the page that asked for it has gone");
  leaving.join();
  EXPECT_EQ(select("SELECT count(*) AS n FROM outbox"), R"([{"n":0}])");

  // The runtime waits for its pool's threads as the till ends: the statement
  // running on one must end, or the process never does.
  const auto reads = clock->reads();
  const auto runtime = t.runtime;
  dispatch_command(t.app, table, Invoke{"plugin:sql|select", json::parse(args(endless)).value(), "main"},
                   [](Answer) {});
  ASSERT_TRUE(clock->wait_for_reads_beyond(reads + 3));
  auto stopped = std::async(std::launch::async, [runtime] { runtime->stop(); });
  ASSERT_EQ(stopped.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(bridge->select("sqlite:tivra-offline.db", "SELECT 1 AS one", json::Value::array()).value(),
            R"([{"one":1}])");
}

// An answer has a cap, and so has any one value on the page's connection, so
// neither a long value nor many rows can make the till hold more.
TEST_F(SqlBridgeTest, AnAnswerIsCappedWithAClearError) {
  load();
  EXPECT_EQ(select("SELECT zeroblob(300000000) AS b", "[]", "customer-display"), "error: string or blob too big");
  rebuild([](offline_db::SqlBridgeOptions& o) {
    o.max_answer_bytes = 64 * 1024;
    o.max_value_bytes = 64 * 1024;
  });
  load();
  const std::string too_large =
      "error: the answer is larger than the 65536 bytes one call may bring back: ask for fewer rows or columns";
  EXPECT_EQ(select("SELECT randomblob(70000) AS b"), "error: string or blob too big");
  EXPECT_EQ(select("SELECT randomblob(30000) AS b"), too_large);  // up to four characters a byte
  EXPECT_EQ(select("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c LIMIT 5000) "
                   "SELECT x, 'a row of the answer' AS t FROM c"),
            too_large);
  EXPECT_EQ(execute("INSERT INTO terminal_events (at, kind) VALUES (1, $1)", "[\"" + std::string(60000, 'k') + "\"]"),
            "[1,1]");
  EXPECT_EQ(select("SELECT length(kind) AS n FROM terminal_events"), R"([{"n":60000}])");
  EXPECT_THAT(select("SELECT kind FROM terminal_events"), ::testing::StartsWith(R"([{"kind":"kkk)"));
}

// A script of several statements lands whole or not at all, so a page that
// retries a failed one never doubles what it did; inside a transaction of the
// page's own, or in a script that opens or ends one, the page decides.
TEST_F(SqlBridgeTest, AScriptIsOneUnitUnlessThePageHoldsATransaction) {
  load();
  const std::string insert = "INSERT INTO terminal_events (at, kind) VALUES ";
  const std::string failing = insert + "(1, 'a'); " + insert + "(2, NULL);";
  const std::string not_null = "error: NOT NULL constraint failed: terminal_events.kind";
  const std::string count = "SELECT count(*) AS n FROM terminal_events";
  for (int attempt = 0; attempt < 2; ++attempt) EXPECT_EQ(execute(failing), not_null);
  EXPECT_EQ(select(count), R"([{"n":0}])");
  EXPECT_EQ(execute(insert + "(1, 'a'); " + insert + "(2, 'b');"), "[2,2]");

  EXPECT_EQ(execute("BEGIN"), "[0,2]");
  EXPECT_EQ(execute(failing), not_null);
  EXPECT_EQ(select(count), R"([{"n":3}])");
  EXPECT_EQ(execute("ROLLBACK"), "[0,3]");
  EXPECT_EQ(select(count), R"([{"n":2}])");

  EXPECT_EQ(execute("BEGIN; " + insert + "(3, 'c'); COMMIT; " + insert + "(4, NULL);"), not_null);
  EXPECT_EQ(select("SELECT group_concat(at) AS at FROM (SELECT at FROM terminal_events ORDER BY at)"),
            R"([{"at":"1,2,3"}])");
}

// A page that reloads in the middle of its transaction leaves it open on the
// one connection: it is rolled back before the next call, what the page had
// still sent for it is refused, and the next page's writes stand on their own
// (committed, where before they landed in the left transaction and went with
// it). A transaction of a page that is still there is left to that page.
TEST_F(SqlBridgeTest, ATransactionOfAPageThatHasGoneIsRolledBackBeforeTheNextCall) {
  load();
  auto page = [] { return std::make_shared<std::atomic<bool>>(false); };
  auto run = [&](const PageGone& on, const char* window, const char* command, const std::string& query) {
    auto a = call(command, args(query), window, on);
    return (a.ok ? "" : "error: ") + a.text;
  };
  const std::string insert = "INSERT INTO terminal_events (at, kind) VALUES ";
  const std::string ats = "SELECT group_concat(at) AS at FROM (SELECT at FROM terminal_events ORDER BY at)";
  const auto first = page();
  const auto display = page();
  EXPECT_THAT(run(first, "main", "plugin:sql|execute", "BEGIN IMMEDIATE"), ::testing::StartsWith("["));
  EXPECT_EQ(run(first, "main", "plugin:sql|execute", insert + "(1, 'half a sale')"), "[1,1]");
  // The order board reads beside it, and sees only what is committed.
  EXPECT_EQ(run(display, "customer-display", "plugin:sql|select", ats), R"([{"at":null}])");
  EXPECT_TRUE(bridge->in_transaction());

  first->store(true);
  const auto next = page();
  EXPECT_EQ(run(first, "main", "plugin:sql|execute", insert + "(2, 'sent before it went')"),
            "error: the statement was stopped: the page that asked for it has gone");
  EXPECT_FALSE(bridge->in_transaction());
  EXPECT_EQ(run(next, "main", "plugin:sql|execute", insert + "(3, 'the next sale')"), "[1,1]");
  EXPECT_FALSE(bridge->in_transaction());
  auto other = offline_db::Database::open(file());
  ASSERT_TRUE(other.ok());
  EXPECT_EQ(offline_db::testing::scalar(other->handle(), "SELECT group_concat(at) FROM terminal_events"), "3");

  // The next page's own transaction begins and ends as the page says.
  EXPECT_THAT(run(next, "main", "plugin:sql|execute", "BEGIN IMMEDIATE"), ::testing::StartsWith("["));
  EXPECT_EQ(run(next, "main", "plugin:sql|execute", insert + "(4, 'd')"), "[1,2]");
  EXPECT_THAT(run(next, "main", "plugin:sql|execute", "COMMIT"), ::testing::StartsWith("["));
  EXPECT_EQ(run(next, "main", "plugin:sql|select", ats), R"([{"at":"3,4"}])");
}

std::shared_ptr<std::atomic<bool>> new_page() { return std::make_shared<std::atomic<bool>>(false); }

std::string text_of(std::future<Answer>& sent) {
  if (sent.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return "no answer";
  const Answer a = sent.get();
  return (a.ok ? "" : "error: ") + a.text;
}

bool answered(std::future<Answer>& sent) { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

// The statements of one offline sale as the page's store sends them, the
// transaction's last one its COMMIT.
std::vector<std::string> sale_statements(const std::string& id, int number) {
  return {
      "BEGIN IMMEDIATE",
      "INSERT INTO outbox (client_request_id, business_id, register_id, kind, version, rung_at, status, attempts, "
      "next_attempt_at, payload) VALUES ('" +
          id + "', 'b', 'r', 'sale', 1, 1, 'pending', 0, 0, '{}') ON CONFLICT DO NOTHING",
      "INSERT INTO number_state (business_id, register_id, day, band, next_seq, updated_at) VALUES ('b', 'r', 'd', "
      "1, " +
          std::to_string(number) + ", 1) ON CONFLICT DO UPDATE SET next_seq = excluded.next_seq",
      "DELETE FROM local_carts WHERE cart_id = '" + id + "'",
      "COMMIT",
  };
}

// Two pages on one till (a second tab through the browser bridge) ring a sale
// each, their statements interleaved as they arrive. The second page's BEGIN
// waits for the first page's transaction to end, where it used to fail inside
// it (and the page's answer, a ROLLBACK, undid the first sale): both sales
// stand, each with its number.
TEST_F(SqlBridgeTest, APagesTransactionHoldsTheCallsOfOtherPagesUntilItEnds) {
  load();
  const auto a = new_page();
  const auto b = new_page();
  const auto first = sale_statements("sale-a", 7);
  const auto second = sale_statements("sale-b", 8);
  for (std::size_t i = 0; i + 1 < first.size(); ++i) {
    EXPECT_THAT(run_on(a, first[i]), ::testing::StartsWith("[")) << first[i];
    if (i == 1) {
      auto b_begin = send(b, "main", "plugin:sql|execute", second[0]);
      auto b_read = send(b, "main", "plugin:sql|select", "SELECT count(*) AS n FROM outbox");
      EXPECT_EQ(run_on(a, first[2]), "[1,1]");
      EXPECT_FALSE(answered(b_begin));
      EXPECT_FALSE(answered(b_read));
      EXPECT_THAT(run_on(a, first[3]), ::testing::StartsWith("["));
      EXPECT_THAT(run_on(a, first[4]), ::testing::StartsWith("["));
      EXPECT_THAT(text_of(b_begin), ::testing::StartsWith("["));
      EXPECT_EQ(text_of(b_read), R"([{"n":1}])");
      break;
    }
  }
  for (std::size_t i = 1; i < second.size(); ++i) EXPECT_THAT(run_on(b, second[i]), ::testing::StartsWith("[")) << i;
  EXPECT_EQ(
      select("SELECT group_concat(client_request_id) AS ids FROM (SELECT client_request_id FROM outbox ORDER BY 1)"),
      R"([{"ids":"sale-a,sale-b"}])");
  EXPECT_EQ(select("SELECT next_seq FROM number_state"), R"([{"next_seq":8}])");
  EXPECT_FALSE(bridge->in_transaction());
}

// The page tells a busy database, a broken constraint and any other failure
// apart by the kind each answer carries, not by SQLite's words.
TEST_F(SqlBridgeTest, EachFailureCarriesTheKindOfItsError) {
  load();
  const std::string pair =
      "INSERT INTO terminal_identity (terminal_id, terminal_secret, business_id, business_name, "
      "paired_at) VALUES ($1, 's', 'b', 'B', 1)";
  ASSERT_EQ(execute(pair, R"(["t1"])"), "[1,1]");
  struct Case {
    std::string sql;
    const char* values;
    const char* code;
  };
  const Case cases[] = {
      {pair, R"(["t2"])", "sql.constraint"},
      {"INSERT INTO terminal_events (at) VALUES (1)", "[]", "sql.constraint"},
      {"INSERT INTO nowhere VALUES (1)", "[]", "sql.failed"},
      {"DELETE FROM terminal_events WHERE at = $1; DELETE FROM terminal_events", "[1]", "till.failed"},
  };
  for (const auto& c : cases) {
    const Answer a = call("plugin:sql|execute", args(c.sql, c.values));
    EXPECT_FALSE(a.ok) << c.sql;
    EXPECT_EQ(a.code, c.code) << c.sql << ": " << a.text;
  }

  const auto holder = new_page();
  const auto other = new_page();
  rebuild_queue({.silence_limit = std::chrono::seconds(30), .max_waiting = 0});
  load();
  ASSERT_THAT(run_on(holder, "BEGIN IMMEDIATE"), ::testing::StartsWith("["));
  auto refused = send(other, "main", "plugin:sql|select", "SELECT 1 AS one");
  ASSERT_EQ(refused.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(refused.get().code, "sql.busy");
  EXPECT_THAT(run_on(holder, "COMMIT"), ::testing::StartsWith("["));
}

// What waits for a page's transaction is bounded: beyond a few calls they are
// refused at once, with the busy code a caller may try again on; and a page
// that says nothing while others wait has its transaction rolled back, its
// next statements refused until it ends that transaction itself.
TEST_F(SqlBridgeTest, TheWaitForAnotherPagesTransactionIsBounded) {
  const auto a = new_page();
  const auto b = new_page();
  rebuild_queue({.silence_limit = std::chrono::seconds(30), .max_waiting = 2});
  load();
  const std::string insert = "INSERT INTO terminal_events (at, kind) VALUES ";
  ASSERT_THAT(run_on(a, "BEGIN IMMEDIATE"), ::testing::StartsWith("["));
  auto waits = send(b, "main", "plugin:sql|execute", insert + "(1, 'b')");
  auto waits_too = send(b, "main", "plugin:sql|select", "SELECT count(*) AS n FROM terminal_events");
  auto refused = send(b, "main", "plugin:sql|select", "SELECT 1 AS one");
  EXPECT_EQ(text_of(refused),
            "error: the statement was refused: 2 calls already wait for another window's transaction to end (code: 5)");
  EXPECT_EQ(run_on(a, insert + "(2, 'a')"), "[1,1]");
  EXPECT_THAT(run_on(a, "COMMIT"), ::testing::StartsWith("["));
  EXPECT_EQ(text_of(waits), "[1,2]");
  EXPECT_EQ(text_of(waits_too), R"([{"n":2}])");

  rebuild_queue({.silence_limit = std::chrono::milliseconds(50), .max_waiting = 2});
  load();
  ASSERT_THAT(run_on(a, "BEGIN IMMEDIATE"), ::testing::StartsWith("["));
  ASSERT_EQ(run_on(a, insert + "(3, 'half a sale')"), "[1,3]");
  auto released = send(b, "main", "plugin:sql|execute", insert + "(4, 'b')");
  EXPECT_EQ(text_of(released), "[1,3]");
  const std::string silenced =
      "error: the statement was refused: the page's transaction was rolled back after 50 ms without a statement while "
      "other calls waited for it (code: 4)";
  EXPECT_EQ(run_on(a, insert + "(5, 'the rest of it')"), silenced);
  EXPECT_EQ(run_on(a, "COMMIT"), "error: cannot commit - no transaction is active");
  EXPECT_EQ(run_on(a, insert + "(6, 'a')"), "[1,4]");
  EXPECT_EQ(select("SELECT group_concat(at) AS at FROM (SELECT at FROM terminal_events ORDER BY at)"),
            R"([{"at":"1,2,4,6"}])");
}

// Two order boards run a read that never ends while the till's window rings
// a sale. The sale's statements run on the till's own connection and thread,
// and its commit does not wait for a board's read, which is interrupted and
// reads again after it: time stands still here, so the reads end only as
// their pages go, and the whole sale is through while both are still reading.
// Each board has one call in flight; another one of its own is refused.
TEST_F(SqlBridgeTest, TheCustomerDisplaysReadsNeverHoldTheTillsSale) {
  auto clock = std::make_shared<offline_db::testing::SteppingClock>(std::chrono::milliseconds(0));
  rebuild([&](offline_db::SqlBridgeOptions& o) { o.clock = offline_db::testing::stepping(clock); });
  load();
  const std::string heavy =
      "WITH RECURSIVE c(x) AS (SELECT (SELECT count(*) FROM terminal_identity) UNION ALL SELECT x + 1 FROM c) "
      "SELECT count(*) AS n FROM c";
  const char* display = "customer-display";
  const std::vector<std::shared_ptr<std::atomic<bool>>> boards = {new_page(), new_page()};
  std::vector<std::future<Answer>> reads;
  for (const auto& board : boards) reads.push_back(send(board, display, "plugin:sql|select", heavy));
  auto second = send(boards[0], display, "plugin:sql|select", "SELECT 1");
  EXPECT_EQ(text_of(second),
            "error: the statement was refused: this window has a call in flight already; ask again once it is answered "
            "(code: 5)");
  ASSERT_TRUE(clock->wait_for_reads_beyond(clock->reads() + 3));  // a board is reading, the file in its hold

  const auto till = new_page();
  for (const auto& statement : sale_statements("sale", 1)) {
    EXPECT_THAT(run_on(till, statement), ::testing::StartsWith("[")) << statement;
  }
  EXPECT_EQ(run_on(till, "SELECT count(*) AS n FROM outbox", "plugin:sql|select"), R"([{"n":1}])");
  EXPECT_FALSE(answered(reads[0]));
  EXPECT_FALSE(answered(reads[1]));
  for (const auto& board : boards) board->store(true);
  for (auto& read : reads)
    EXPECT_EQ(text_of(read), "error: the statement was stopped: the page that asked for it has gone");
}

// A database written by a newer build records a version this build lacks:
// the load fails with the migrator's words, every time, and changes nothing.
TEST_F(SqlBridgeTest, LoadRefusesADatabaseFromANewerBuild) {
  fs::create_directories(file().parent_path());
  {
    auto db = offline_db::Database::open(file());
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(offline_db::apply_migrations(db->handle(), offline_db::offline_migrations().first(3)).ok());
    offline_db::testing::exec_ok(*db, "INSERT INTO _tivra_migrations VALUES (99, 'later', 0, 1, x'00', 0)");
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto a = call("plugin:sql|load", std::string("{") + db_arg + "}");
    ASSERT_FALSE(a.ok);
    EXPECT_EQ(a.text, "migration 99 was applied before but is missing from the migration list");
  }
  EXPECT_EQ(select("SELECT 1"), "error: database sqlite:tivra-offline.db is not loaded");
  auto db = offline_db::Database::open(file());
  EXPECT_EQ(offline_db::testing::scalar(db->handle(), "SELECT group_concat(version) FROM _tivra_migrations"),
            "1,2,3,99");
}

TEST(SqlCommands, TheTillsDatabaseLivesInTheDataFolder) {
  const fs::path root = fs::temp_directory_path() / ("tivra-sql-appdata-" + std::to_string(::getpid()));
  fs::remove_all(root);
  ::setenv("APPDATA", root.c_str(), 1);
  testing::TestApp t;
  CommandTable table;
  register_sql_commands(table);
  auto a = t.call(table, "plugin:sql|load", R"({"db":"sqlite:tivra-offline.db"})");
  EXPECT_TRUE(a.ok) << a.text;
  EXPECT_TRUE(fs::exists(root / "com.grendlaft.tivra" / "tivra-offline.db"));
  auto missing = t.call(table, "plugin:sql|select", R"({"db":"sqlite:tivra-offline.db"})");
  EXPECT_EQ(
      missing.text,
      "invalid args `query` for command `plugin:sql|select`: command plugin:sql|select missing required key query");
  fs::remove_all(root);
}

}  // namespace
}  // namespace tivra::till
