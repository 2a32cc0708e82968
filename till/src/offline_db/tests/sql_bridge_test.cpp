// The SQL plug-in's commands as the page calls them, through the dispatcher.
#include "offline_db/sql_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/json_write.h"
#include "lib/tests/fake_shell.h"
#include "offline_db/migrator.h"
#include "offline_db/tests/db_fixture.h"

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
    offline_db::SqlBridgeOptions options;
    options.data_folder = [this] { return std::optional<fs::path>(folder / "com.grendlaft.tivra"); };
    bridge = std::make_shared<offline_db::SqlBridge>(std::move(options));
    register_sql_commands(table, bridge);
  }
  void TearDown() override { fs::remove_all(folder); }

  Answer call(const char* command, const std::string& arguments, const char* window = "main") {
    return t.call(table, command, arguments, window);
  }
  void load() {
    auto a = call("plugin:sql|load", std::string("{") + db_arg + "}");
    ASSERT_TRUE(a.ok) << a.text;
  }
  std::string select(const std::string& query, const std::string& values = "[]", const char* window = "main") {
    auto a = call("plugin:sql|select", args(query, values), window);
    return (a.ok ? "" : "error: ") + a.text;
  }
  std::string execute(const std::string& query, const std::string& values = "[]") {
    auto a = call("plugin:sql|execute", args(query, values));
    return (a.ok ? "" : "error: ") + a.text;
  }
  fs::path file() const { return folder / "com.grendlaft.tivra" / "tivra-offline.db"; }

  fs::path folder;
  testing::TestApp t;
  CommandTable table;
  std::shared_ptr<offline_db::SqlBridge> bridge;
};

TEST_F(SqlBridgeTest, FirstLoadCreatesTheFileAndAppliesEveryMigration) {
  auto a = call("plugin:sql|load", std::string("{") + db_arg + "}");
  ASSERT_TRUE(a.ok) << a.text;
  EXPECT_EQ(a.text, "\"sqlite:tivra-offline.db\"");
  EXPECT_TRUE(fs::exists(file()));
  EXPECT_EQ(select("SELECT group_concat(version) AS v, min(success) AS ok FROM _tivra_migrations"),
            R"([{"v":"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,23,24,25,26","ok":1}])");
  EXPECT_EQ(offline_db::testing::scalar(bridge->connection_for_tests(), "PRAGMA journal_mode"), "delete");
  // Later loads answer at once and run nothing.
  EXPECT_TRUE(call("plugin:sql|load", std::string("{") + db_arg + "}").ok);
  EXPECT_EQ(select("SELECT count(*) AS n FROM _tivra_migrations"), R"([{"n":25}])");
}

TEST_F(SqlBridgeTest, OnlyTheRegisteredDatabaseIsEverOpened) {
  for (const char* name : {"sqlite:other.db", "sqlite:../tivra-offline.db", "sqlite:/tmp/tivra-offline.db",
                           "tivra-offline.db", "sqlite:tivra-offline.db?mode=memory"}) {
    SCOPED_TRACE(name);
    auto a = call("plugin:sql|load", std::string("{\"db\":") + json::string_literal(name) + "}");
    ASSERT_FALSE(a.ok);
    EXPECT_EQ(a.text, std::string("database ") + name +
                          " is not registered: only sqlite:tivra-offline.db can be loaded");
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
  EXPECT_EQ(select("SELECT $1 AS big, $2 AS low, $3 AS real, $4 AS n, $5 AS yes, $6 AS obj",
                   R"([9007199254740993, -9223372036854775808, 2.5, null, true, {"k":[1,"é"]}])"),
            R"([{"big":9007199254740993,"low":-9223372036854775808,"real":2.5,"n":null,"yes":1,"obj":"{\"k\":[1,\"é\"]}"}])");
  EXPECT_EQ(select("SELECT ?1 || ?2 AS joined", R"(["a","b"])"), R"([{"joined":"ab"}])");
  EXPECT_EQ(select("SELECT 1 AS x, 2 AS x"), R"([{"x":2}])");
  EXPECT_EQ(select("SELECT count(*) AS n FROM outbox"), R"([{"n":0}])");
  EXPECT_EQ(select("SELECT x'00ff' AS b"), R"([{"b":[0,255]}])");

  EXPECT_EQ(select("SELECT $2", R"(["only one"])"), "error: the statement uses value 2 but 1 values were given");
  EXPECT_EQ(select("SELECT :name", R"(["v"])"),
            "error: the parameter :name is not numbered: write $1, $2, ... for the values in order");
  EXPECT_EQ(select("SELECT $1", "[18446744073709551615]"), "error: the value 18446744073709551615 does not fit a 64-bit integer");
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

  const std::string pair = "INSERT INTO terminal_identity (terminal_id, terminal_secret, business_id, business_name, "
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
  const std::string customer = "INSERT INTO cached_customers (id, business_id, name, sort_key, search_text, "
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
      {"SELECT load_extension('x')", "no such function: load_extension"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(execute(c.sql), std::string("error: ") + c.error);
  }
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_EQ(select("SELECT count(*) AS n FROM _tivra_migrations"), R"([{"n":25}])");
  EXPECT_EQ(offline_db::testing::scalar(bridge->connection_for_tests(), "PRAGMA journal_mode"), "delete");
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
  EXPECT_EQ(select("SELECT count(*) AS n FROM outbox", "[]", display), R"([{"n":0}])");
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

// Calls in flight together take turns on the one connection.
TEST_F(SqlBridgeTest, CallsInFlightTogetherAllComplete) {
  load();
  constexpr int calls = 40;
  std::atomic<int> answered{0}, failed{0};
  for (int i = 0; i < calls; ++i) {
    const bool write = i % 2 == 0;
    auto parsed = json::parse(write ? args("INSERT INTO terminal_events (at, kind) VALUES ($1, 'x')",
                                           "[" + std::to_string(i) + "]")
                                    : args("SELECT count(*) AS n FROM terminal_events"));
    ASSERT_TRUE(parsed.ok());
    dispatch_command(t.app, table,
                     Invoke{write ? "plugin:sql|execute" : "plugin:sql|select", std::move(parsed).value(),
                            write ? "main" : "customer-display"},
                     [&](Answer a) {
                       if (!a.ok) ++failed;
                       ++answered;
                     });
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (answered.load() < calls && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(answered.load(), calls);
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(select("SELECT count(*) AS n, sum(at) AS s FROM terminal_events"), R"([{"n":20,"s":380}])");
}

// A database written by a newer build records a version this build lacks:
// the load fails with the migrator's words, every time, and changes nothing.
TEST_F(SqlBridgeTest, LoadRefusesADatabaseFromANewerBuild) {
  fs::create_directories(file().parent_path());
  {
    auto db = offline_db::Database::open(file());
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(offline_db::apply_migrations(db->handle(), offline_db::offline_migrations().first(3)).ok());
    offline_db::testing::exec_ok(*db, "INSERT INTO _tivra_migrations VALUES (27, 'later', 0, 1, x'00', 0)");
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto a = call("plugin:sql|load", std::string("{") + db_arg + "}");
    ASSERT_FALSE(a.ok);
    EXPECT_EQ(a.text, "migration 27 was applied before but is missing from the migration list");
  }
  EXPECT_EQ(select("SELECT 1"), "error: database sqlite:tivra-offline.db is not loaded");
  auto db = offline_db::Database::open(file());
  EXPECT_EQ(offline_db::testing::scalar(db->handle(), "SELECT group_concat(version) FROM _tivra_migrations"),
            "1,2,3,27");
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
  EXPECT_EQ(missing.text,
            "invalid args `query` for command `plugin:sql|select`: command plugin:sql|select missing required key query");
  fs::remove_all(root);
}

}  // namespace
}  // namespace tivra::till
