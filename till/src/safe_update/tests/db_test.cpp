// The migration guard and the database work of safe update, on real files:
// creating and migrating, recognising a busy database, the short and the
// long retry (with the pauses recorded, never slept), the counts that block
// an install or a revert, and the trial snapshot.
#include "safe_update/db.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "offline_db/database.h"
#include "offline_db/migrations.h"
#include "safe_update/tests/support.h"

namespace tivra::safe_update {
namespace {

using namespace testing;
using namespace std::chrono_literals;

// How long an attempt waits for a lock before it reports busy; short, because thirty attempts in a
// row run against a held lock.
constexpr auto short_wait = 20ms;

// Another program's write transaction on the database, held until dropped.
class WriterHolding {
 public:
  // BEGIN IMMEDIATE takes the write lock at once instead of at the first write, so the database is
  // busy for other writers as soon as the constructor returns.
  explicit WriterHolding(const fs::path& db) : db_(std::move(offline_db::Database::open(db)).value()) {
    EXPECT_TRUE(db_.exec("BEGIN IMMEDIATE; CREATE TABLE IF NOT EXISTS other_program (x);").ok());
  }
  // Frees the lock while the object lives on. Without this call, closing the connection rolls the
  // transaction back and frees it too.
  void release() { (void)db_.exec("COMMIT"); }

 private:
  offline_db::Database db_;
};

struct DbTest : ::testing::Test {
  fs::path db() const { return till_database(home.data()); }
  // A pause that notes its length and returns at once. It refers to this fixture, so it must not
  // outlive the test.
  Pause recording() {
    return [this](std::chrono::milliseconds d) { pauses.push_back(d); };
  }
  TillHome home;
  std::vector<std::chrono::milliseconds> pauses;
};

TEST_F(DbTest, TheStartUpCreatesAndMigratesTheDatabase) {
  // Even the data folder is gone, so the migration has to create it as well as the file.
  fs::remove_all(home.data());
  // A missing database is not an error here: the answer is simply that the migrations are not all
  // applied.
  EXPECT_EQ(read_applied_migrations(db(), short_wait).value(), false);
  EXPECT_FALSE(fs::exists(db())) << "a check never creates the file";
  ASSERT_TRUE(migrate_till_database(db(), short_wait).ok());
  EXPECT_TRUE(fs::exists(db()));
  EXPECT_EQ(read_applied_migrations(db(), short_wait).value(), true);
  EXPECT_TRUE(migrate_till_database(db(), short_wait).ok()) << "a second run has nothing to do";
}

TEST_F(DbTest, BusyIsToldByTheFailuresKindNotItsWords) {
  ASSERT_TRUE(migrate_till_database(db(), short_wait).ok());
  {
    // The inner block ends the writer's lock before the second half, which needs a database that
    // is free.
    WriterHolding writer(db());
    auto held = migrate_till_database(db(), short_wait);
    ASSERT_FALSE(held.ok());
    EXPECT_EQ(held.error().code(), offline_db::sql_code::busy) << held.error().message();
    EXPECT_TRUE(is_database_busy(held.error()));
  }
  {
    auto conn = offline_db::Database::open(db());
    // A recorded version that the migration list does not have makes migrating fail although no
    // one holds a lock.
    ASSERT_TRUE(conn->exec("INSERT INTO _tivra_migrations VALUES (999, 'from a later build', 0, 1, x'00', 0)").ok());
  }
  auto broken = migrate_till_database(db(), short_wait);
  ASSERT_FALSE(broken.ok());
  EXPECT_FALSE(is_database_busy(broken.error())) << broken.error().message();
  // Words that merely look like SQLite's busy text do not make a failure busy.
  EXPECT_FALSE(is_database_busy(error("database is locked (code: 5)")));
}

TEST_F(DbTest, TheGuardTriesThreeTimesTwoSecondsApartWhileBusy) {
  ASSERT_TRUE(migrate_till_database(db(), short_wait).ok());
  WriterHolding writer(db());
  auto r = migrate_with_retry(db(), recording(), short_wait);
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().message().starts_with("migrate the till database: ")) << r.error().message();
  EXPECT_TRUE(is_database_busy(r.error())) << r.error().message();
  // Three attempts have two pauses between them; none follows the last.
  EXPECT_EQ(pauses, (std::vector<std::chrono::milliseconds>{2000ms, 2000ms}));
}

TEST_F(DbTest, AFailureThatIsNotBusyIsNotRetried) {
  ASSERT_TRUE(migrate_till_database(db(), short_wait).ok());
  {
    auto conn = offline_db::Database::open(db());
    ASSERT_TRUE(conn->exec("INSERT INTO _tivra_migrations VALUES (999, 'from a later build', 0, 1, x'00', 0)").ok());
  }
  auto r = migrate_with_retry(db(), recording(), short_wait);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(),
            "migrate the till database: migration 999 was applied before but is missing from the migration list");
  // No pause means that the first failure was final.
  EXPECT_TRUE(pauses.empty());
}

TEST_F(DbTest, TheBusyStartThreadWaitsUntilTheDatabaseIsFree) {
  ASSERT_TRUE(migrate_till_database(db(), short_wait).ok());
  auto writer = std::make_unique<WriterHolding>(db());
  // Free at the fifth attempt: after the fourth pause.
  Pause pause = [&](std::chrono::milliseconds d) {
    pauses.push_back(d);
    // The lock goes during the fourth pause, so attempts one to four are busy and the fifth
    // succeeds.
    if (pauses.size() == 4) writer->release();
  };
  auto r = await_database_and_migrate(busy_start_attempts, db(), pause, short_wait);
  EXPECT_EQ(r.kind, BusyStartResult::Kind::verified);
  EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>(4, 3000ms));
}

TEST_F(DbTest, TheBusyStartThreadGivesUpAfterThirtyBusyAttempts) {
  ASSERT_TRUE(migrate_till_database(db(), short_wait).ok());
  WriterHolding writer(db());
  auto r = await_database_and_migrate(busy_start_attempts, db(), recording(), short_wait);
  EXPECT_EQ(r.kind, BusyStartResult::Kind::still_busy);
  // One pause for each attempt, the last included, unlike the guard's two pauses for three
  // attempts.
  EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>(30, 3000ms));
}

// The till ending meanwhile ends the wait at the next pause, so its runtime's
// join is not held for the rest of the thirty attempts.
TEST_F(DbTest, TheBusyStartThreadStopsWaitingWhenTheTillEnds) {
  ASSERT_TRUE(migrate_till_database(db(), short_wait).ok());
  WriterHolding writer(db());
  bool ending = false;
  Pause pause = [&](std::chrono::milliseconds d) {
    pauses.push_back(d);
    // The till starts to end during the second pause.
    ending = pauses.size() == 2;
  };
  auto r = await_database_and_migrate(busy_start_attempts, db(), pause, short_wait, [&] { return ending; });
  // A result of its own, so a till that is ending is not taken for one whose database stayed busy.
  EXPECT_EQ(r.kind, BusyStartResult::Kind::stopped);
  EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>(2, 3000ms));
}

TEST_F(DbTest, TheBusyStartThreadCountsAFullyRecordedListAsVerified) {
  ASSERT_TRUE(migrate_till_database(db(), short_wait).ok());
  {
    auto conn = offline_db::Database::open(db());
    ASSERT_TRUE(conn->exec("INSERT INTO _tivra_migrations VALUES (999, 'from a later build', 0, 1, x'00', 0)").ok());
  }
  // Migrating fails on the unknown entry 999, but all migrations of this build are recorded as
  // applied, so a database used by a later build still counts as good.
  EXPECT_EQ(await_database_and_migrate(1, db(), recording(), short_wait).kind, BusyStartResult::Kind::verified);

  // A real failure: a recorded migration that failed half-way.
  auto conn = offline_db::Database::open(db());
  // Now one of this build's own migrations is not complete, and the same failure to migrate can no
  // longer be excused.
  ASSERT_TRUE(conn->exec("UPDATE _tivra_migrations SET success = 0 WHERE version = 26").ok());
  auto r = await_database_and_migrate(1, db(), recording(), short_wait);
  EXPECT_EQ(r.kind, BusyStartResult::Kind::migration_error);
  EXPECT_EQ(r.error, "migrate the till database: migration 26 was partly applied and is recorded as failed");
  // Neither attempt met a lock, so there was nothing to wait for.
  EXPECT_TRUE(pauses.empty());
}

TEST_F(DbTest, CountsOfUnsentAndParkedSales) {
  EXPECT_EQ(count_rows(home.data(), outbox_unsent_query).value(), 0) << "no database: nothing unsent";
  EXPECT_FALSE(fs::exists(db()));
  ASSERT_TRUE(migrate_till_database(db(), short_wait).ok());
  {
    auto conn = offline_db::Database::open(db());
    // Rows a and b have no set-aside time; row c has one (1234), so the unsent count is 2 of 3.
    ASSERT_TRUE(conn->exec(R"sql(
      INSERT INTO outbox (client_request_id, business_id, register_id, kind, version, rung_at, status, attempts,
                          next_attempt_at, payload, set_aside_at)
      VALUES ('a', 'b', 'r', 'sale', 1, 1, 'pending', 0, 0, '{}', NULL),
             ('b', 'b', 'r', 'sale', 1, 2, 'pending', 0, 0, '{}', NULL),
             ('c', 'b', 'r', 'sale', 1, 3, 'failed', 9, 0, '{}', 1234);
      INSERT INTO local_parked_carts VALUES ('cart', 'b', 'r', 5, '{}');)sql")
                    .ok());
  }
  EXPECT_EQ(count_rows(home.data(), outbox_unsent_query).value(), 2) << "set-aside rows never count";
  EXPECT_EQ(count_rows(home.data(), parked_sales_query).value(), 1);
  // With a database present, a query that fails gives an error and not 0, so a caller can treat
  // the unknown count as a blocker.
  auto bad = count_rows(home.data(), "SELECT COUNT(*) FROM nowhere");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message(), "no such table: nowhere");
}

TEST_F(DbTest, TheSnapshotPathIsAValueEvenWithAQuoteInIt) {
  ASSERT_TRUE(migrate_till_database(db(), short_wait).ok());
  // Pasted into the SQL text, the quote in the folder name would end the string early and break
  // the statement.
  const fs::path target = home.root() / "it's here" / "vacuum-probe.db";
  // A file left from an earlier probe must not make the snapshot fail.
  write_file(target, "an old probe");
  ASSERT_TRUE(snapshot_database(db(), target).ok());
  auto copy = offline_db::Database::open(target);
  ASSERT_TRUE(copy.ok());
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(copy->handle(), "SELECT count(*) FROM _tivra_migrations", -1, &stmt, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  // The copy has one row for each known migration, so it carries the data and not just an empty
  // file.
  EXPECT_EQ(sqlite3_column_int64(stmt, 0), static_cast<std::int64_t>(offline_db::offline_migrations().size()));
  // The statement has to be finalized before its connection closes at the end of the test.
  sqlite3_finalize(stmt);
}

}  // namespace
}  // namespace tivra::safe_update
