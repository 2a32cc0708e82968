// The migrator's bookkeeping and its refusals.
#include "offline_db/migrator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "offline_db/tests/db_fixture.h"

namespace tivra::offline_db {
namespace {

using ::testing::ElementsAre;
using testing::exec_ok;
using testing::query;
using testing::Rows;
using testing::scalar;

// Each migration creates one table of its own and depends on no other, so a test can put any of
// them in a list and tell from the table names which ones ran.
const Migration first{1, "first table", "CREATE TABLE a (x INTEGER);"};
const Migration second{2, "second table", "CREATE TABLE b (y INTEGER);"};
const Migration third{3, "third table", "CREATE TABLE c (z INTEGER);"};

struct MigratorTest : ::testing::Test {
  // GoogleTest builds a new fixture for each test, so every test starts with its own empty
  // in-memory database.
  MigratorTest() : db(std::move(Database::open_in_memory()).value()) {}
  sqlite3* h() { return db.handle(); }
  // Reads the table with plain SQL instead of read_applied_migrations, so a fault in that reader
  // cannot hide a wrong row.
  Rows recorded() { return query(h(), "SELECT version, description, success FROM _tivra_migrations ORDER BY version"); }
  bool has_table(const char* name) {
    // The count gives one row even when no name matches, so a missing table reads as "0".
    return scalar(h(), std::string("SELECT count(*) FROM sqlite_schema WHERE name = '") + name + "'") == "1";
  }
  Database db;
};

TEST_F(MigratorTest, AppliesInVersionOrderAndOnlyOnce) {
  // Version 2 stands before version 1 here, so the result 1, 2 can only come from ordering by
  // version.
  const std::vector<Migration> list{second, first};
  auto ran = apply_migrations(h(), list);
  ASSERT_TRUE(ran.ok()) << ran.error().message();
  EXPECT_THAT(*ran, ElementsAre(1, 2));
  EXPECT_EQ(recorded(), (Rows{{"1", "first table", "1"}, {"2", "second table", "1"}}));
  auto applied = read_applied_migrations(h());
  ASSERT_TRUE(applied.ok());
  EXPECT_EQ(to_hex(applied->at(0).checksum), to_hex(migration_checksum(first.sql)));
  EXPECT_EQ(applied->at(0).checksum.size(), 32u);

  auto again = apply_migrations(h(), list);
  ASSERT_TRUE(again.ok());
  EXPECT_TRUE(again->empty());

  const std::vector<Migration> longer{first, second, third};
  // Asking what is due must not run it: the apply below still returns 3.
  auto due = pending_migrations(h(), longer);
  ASSERT_TRUE(due.ok());
  EXPECT_THAT(*due, ElementsAre(3));
  EXPECT_THAT(*apply_migrations(h(), longer), ElementsAre(3));
}

TEST_F(MigratorTest, ReadingAFreshDatabaseFindsNothingAndCreatesNothing) {
  auto applied = read_applied_migrations(h());
  ASSERT_TRUE(applied.ok());
  EXPECT_TRUE(applied->empty());
  // A reader that created the table on demand would also return an empty list, so the table's
  // absence is checked separately.
  EXPECT_FALSE(has_table("_tivra_migrations"));
  const std::vector<Migration> list{first};
  EXPECT_THAT(*pending_migrations(h(), list), ElementsAre(1));
}

// A refusal runs nothing, not even the migrations that would be due.
TEST_F(MigratorTest, RefusesWhatThisListCannotAccountFor) {
  struct Case {
    const char* name;
    const char* tamper;
    const char* message;
  };
  // Each tampering starts from a database where only version 1 is applied. The two-byte checksum
  // cannot equal a 32-byte one, and the last case leaves the checksum matching, so only the
  // success flag can cause that refusal.
  const Case cases[] = {
      {"newer build", "INSERT INTO _tivra_migrations VALUES (99, 'later', 0, 1, x'00', 0)",
       "migration 99 was applied before but is missing from the migration list"},
      {"edited text", "UPDATE _tivra_migrations SET checksum = x'0102' WHERE version = 1",
       "migration 1 was applied before but the applied migration has been modified"},
      {"failed before", "UPDATE _tivra_migrations SET success = 0 WHERE version = 1",
       "migration 1 was partly applied and is recorded as failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With a shared database, the row tampered with in one case would still be there to refuse the
    // next.
    Database fresh = std::move(Database::open_in_memory()).value();
    const std::vector<Migration> one{first};
    ASSERT_TRUE(apply_migrations(fresh.handle(), one).ok());
    exec_ok(fresh, c.tamper);
    const std::vector<Migration> two{first, second};
    auto r = apply_migrations(fresh.handle(), two);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message(), c.message);
    EXPECT_EQ(scalar(fresh.handle(), "SELECT count(*) FROM sqlite_schema WHERE name = 'b'"), "0");
  }
}

TEST_F(MigratorTest, AFailingMigrationRollsBackAndIsNotRecorded) {
  // The first statement succeeds before the second fails, so the table half is absent afterwards
  // only if both are undone together.
  const Migration broken{2, "half done", "CREATE TABLE half (x INTEGER); INSERT INTO nowhere VALUES (1);"};
  const std::vector<Migration> list{first, broken, third};
  auto r = apply_migrations(h(), list);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "migration 2 failed: no such table: nowhere (code: 1)");
  EXPECT_TRUE(has_table("a"));
  EXPECT_FALSE(has_table("half"));
  EXPECT_FALSE(has_table("c"));
  EXPECT_EQ(recorded(), (Rows{{"1", "first table", "1"}}));

  // Version 2 may return with different text because its failed attempt left no row, and so no
  // checksum to compare with.
  const Migration mended{2, "half done", "CREATE TABLE half (x INTEGER);"};
  const std::vector<Migration> fixed{first, mended, third};
  EXPECT_THAT(*apply_migrations(h(), fixed), ElementsAre(2, 3));
}

TEST(MigrationChecksum, ChangesWithAnyByte) {
  EXPECT_EQ(to_hex(migration_checksum("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // The texts differ only in their line endings, so converting those in an applied migration is
  // enough to have it refused as modified.
  EXPECT_NE(migration_checksum("CREATE TABLE a (x);\n"), migration_checksum("CREATE TABLE a (x);\r\n"));
}

}  // namespace
}  // namespace tivra::offline_db
