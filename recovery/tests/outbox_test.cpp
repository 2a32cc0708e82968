// Unsent sales: the count behind the status answer, and the export of the
// outbox of now and of the newest backup to the user's Documents, checked
// against golden files from real runs of the program.
#include <regex>

#include <gtest/gtest.h>

#include "backup/src/layout.h"
#include "backup/src/listing.h"
#include "backup/src/utc_time.h"
#include "backup/src/writer.h"
#include "recovery/src/outbox.h"
#include "recovery/tests/sqlite_fixture.h"
#include "recovery/tests/support.h"

namespace tivra::recovery {
namespace {

using namespace testing;

// Calls the unsent-sales count directly, and runs the export and status commands as a separate
// program. Each test arranges its own Home: fill_outbox puts rows in a database, save_backup
// stores a backup, and the result is then compared. ExportRun::exported checks the folder an
// export printed and masks the export time, so the remaining text can equal a golden file byte for
// byte. For the same reason backups are saved under a fixed clock, and the successful exports run
// with a fixed TZ. Several tests also expect an empty tmp folder, the sign that the snapshot was
// cleaned up.
constexpr const char* paris_like = "<+02>-2";  // two hours ahead of UTC, no zone data needed

std::string fixture(const char* name) { return read(stdfs::path(TIVRA_RECOVERY_FIXTURES) / name); }

// Reports unlimited free space, so the free space on the test machine cannot decide whether a
// backup is written.
backup::fs::SysError plenty(const stdfs::path&, std::uint64_t& free) {
  free = UINT64_MAX;
  return {};
}

// A saved backup of `version`, made by the library at a fixed time.
void save_backup(const Home& home, const std::string& version, backup::UtcTime at) {
  backup::set_utc_clock([at] { return at; });
  const auto installer = home.root() / ("setup-" + version);
  write(installer, "installer " + version);
  backup::BackupRequest request{home.data(), version, plenty, backup::BackupReason::Installer};
  auto written =
      backup::write_backup(request, {std::nullopt, std::nullopt, std::nullopt,
                                     backup::InstallerSourceFile{installer, backup::InstallerSource::Cache}});
  // The clock is put back before the assertion, because a failed ASSERT returns from this helper
  // at once and would leave the fixed time set for later tests.
  backup::set_utc_clock({});
  ASSERT_TRUE(written) << written.error().message();
}

// Adds three rows whose third column runs 2000, NULL, 1000, which is neither rising nor falling
// order. Between them they hold a blob with a zero byte, a negative number, NULLs and UTF-8 text.
// The prefix tells the rows of two databases apart in one export.
void fill_outbox(Database& db, const std::string& prefix) {
  db.exec(outbox_schema);
  db.exec("INSERT INTO outbox VALUES ('" + prefix +
          "-2', 'sale', 2000, 'pending', 3, 12.5, x'00ff10', "
          "'{\"total\":\"12.50\"}', NULL)");
  db.exec("INSERT INTO outbox VALUES ('" + prefix +
          "-null', 'drawer', NULL, 'failed', 0, NULL, NULL, "
          "'caf\xc3\xa9', 1700)");
  db.exec("INSERT INTO outbox VALUES ('" + prefix + "-1', 'sale', 1000, 'pending', 1, -0.25, x'', '', NULL)");
}

TEST(CountUnsentSales, CountsEveryRowOfALiveDatabaseWithItsLog) {
  Home home;
  EXPECT_EQ(*count_unsent_sales(home.data()), 0u) << "no database";

  Database no_table(home.data() / "tivra-offline.db");
  no_table.exec("CREATE TABLE settings (k TEXT)");
  EXPECT_EQ(*count_unsent_sales(home.data()), 0u) << "no outbox table";

  // A till that is running: rows still in the write-ahead log count, and
  // the till's files are left as they were.
  no_table.exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
  // The connection stays open with automatic checkpoints off, so the rows stay in the -wal file.
  // Closing the last connection would fold them into the main file and remove the log.
  fill_outbox(no_table, "s");
  ASSERT_TRUE(stdfs::exists(home.data() / "tivra-offline.db-wal"));
  const std::string before = read(home.data() / "tivra-offline.db") + read(home.data() / "tivra-offline.db-wal");
  // All three rows count, the 'failed' one as well as the two 'pending' ones.
  EXPECT_EQ(*count_unsent_sales(home.data()), 3u);
  EXPECT_EQ(read(home.data() / "tivra-offline.db") + read(home.data() / "tivra-offline.db-wal"), before);
  EXPECT_TRUE(stdfs::is_empty(home.root() / "tmp")) << "the snapshot is removed";
}

TEST(CountUnsentSales, ADamagedDatabaseIsADatabaseError) {
  Home home;
  // A SQLite file starts with a fixed header text, so a page of x characters is refused as not
  // being a database.
  write(home.data() / "tivra-offline.db", std::string(4096, 'x'));
  auto n = count_unsent_sales(home.data());
  ASSERT_FALSE(n);
  EXPECT_EQ(n.error().kind, OutboxError::Kind::Database);
  EXPECT_TRUE(n.error().message().starts_with("the till's database cannot be read: ")) << n.error().message();
  EXPECT_TRUE(stdfs::is_empty(home.root() / "tmp"));
}

class ExportRun : public ::testing::Test {
 protected:
  // The one folder the export made, and its unsent-sales.json with the
  // export time taken out (checked apart).
  std::pair<stdfs::path, std::string> exported(const RunResult& r) {
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const auto lines = r.out_lines();
    EXPECT_EQ(lines.size(), 1u);
    // EXPECT does not stop the function, so a run that printed nothing must not reach lines[0].
    const stdfs::path folder = lines.empty() ? stdfs::path() : stdfs::path(lines[0]);
    EXPECT_EQ(folder.parent_path(), home.documents());
    std::smatch m;
    // Kept in a named string because the matches in m point into it.
    const std::string name = folder.filename().string();
    EXPECT_TRUE(std::regex_match(name, m, std::regex(R"(Tivra unsent sales (\d{4}-\d\d-\d\d) (\d\d)(\d\d)(\d\d))")))
        << name;
    std::string text = read(folder / "unsent-sales.json");
    const std::regex at(
        R"re("exportedAt": "(\d{4}-\d\d-\d\d)T(\d\d):(\d\d):(\d\d)(\.\d{3}|\.\d{6}|\.\d{9})?\+02:00")re");
    std::smatch t;
    EXPECT_TRUE(std::regex_search(text, t, at)) << text;
    // A full match holds the whole text plus its groups: 1 + 4 for the folder name, 1 + 5 for the
    // JSON. A failed match has size 0, and its groups are not compared.
    if (m.size() == 5 && t.size() == 6) {
      EXPECT_EQ(t[1], m[1]);  // the folder's stamp is the same local time
      EXPECT_EQ(t[2].str() + t[3].str() + t[4].str(), m[2].str() + m[3].str() + m[4].str());
    }
    // Done last, since the matches in t point into text and assigning to it would invalidate them.
    text = std::regex_replace(text, at, R"("exportedAt": "<local time>")");
    return {folder, text};
  }

  Home home;
};

TEST_F(ExportRun, WritesTheOutboxOfNowAndOfTheNewestBackupWithCopiesOfTheirFiles) {
  {
    // The inner scope closes this database before it is backed up and deleted.
    Database saved(home.data() / "tivra-offline.db");
    fill_outbox(saved, "b");
  }
  save_backup(home, "0.4.8", {1797206400, 0});
  // Deleted so that the live database starts afresh and holds only the "n" rows, while the backup
  // holds only the "b" rows.
  stdfs::remove(home.data() / "tivra-offline.db");
  Database live(home.data() / "tivra-offline.db");
  live.exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
  fill_outbox(live, "n");

  // The +02:00 zone is required here, as exported() only accepts an export time with that offset.
  auto [folder, text] = exported(run_recovery({"export"}, {{"TZ", paris_like}}));
  EXPECT_EQ(text, fixture("unsent-sales.json"));
  for (const char* name : {"tivra-offline.db", "tivra-offline.db-wal", "tivra-offline.db-shm"})
    EXPECT_TRUE(stdfs::exists(folder / "now" / name)) << name;
  EXPECT_TRUE(stdfs::exists(folder / "backup" / "tivra-offline.db"));
  // The saved database was closed and never put in WAL mode, so its copy is a single file, unlike
  // the three files of the live one.
  EXPECT_FALSE(stdfs::exists(folder / "backup" / "tivra-offline.db-wal"));
  EXPECT_TRUE(stdfs::is_empty(home.root() / "tmp"));
}

TEST_F(ExportRun, WithoutADatabaseWritesAnEmptyList) {
  auto [folder, text] = exported(run_recovery({"export"}, {{"TZ", paris_like}}));
  EXPECT_EQ(text, fixture("unsent-sales-empty.json"));
  EXPECT_FALSE(stdfs::exists(folder / "now"));
}

TEST_F(ExportRun, ADamagedDatabaseFailsWithTheDatabaseErrorOnStandardError) {
  write(home.data() / "tivra-offline.db", std::string(4096, 'x'));
  auto r = run_recovery({"export"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "the till's database cannot be read: file is not a database\n");
}

class StatusRun : public ::testing::Test {
 protected:
  Home home;
};

TEST_F(StatusRun, AnswersTheOfferedBackupAsGoldenJson) {
  EXPECT_EQ(run_recovery({"status"}).out, "{\"hasBackup\":false}\n");

  // Written before the backup is made, so that the backup has a data/settings.json to be altered
  // further down.
  write(home.data() / "settings.json", "{}");
  save_backup(home, "0.4.9", {1797206400, 250'000'000});
  Database live(home.data() / "tivra-offline.db");
  live.exec(outbox_schema);
  live.exec("INSERT INTO outbox (client_request_id, rung_at) VALUES ('a', 1), ('b', 2)");
  auto r = run_recovery({"status"}, {{"TZ", paris_like}});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, fixture("status-ready.json"));

  // A saved file changed since: the failure and no backup offered.
  write(backup::backup_dir(home.data(), "0.4.9") / "data" / "settings.json", "{\"changed\":1}");
  r = run_recovery({"status"});
  // A damaged backup is reported in the answer, not by the exit code.
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, fixture("status-damaged.json"));
}

// The count itself fails on such a file, as the damaged-database test above shows, but status
// turns that failure into 0 and still offers the backup.
TEST_F(StatusRun, AnUnreadableOutboxCountsAsNoUnsentSales) {
  // The fixed time 1797206400 is midnight UTC on 14 December 2026, which UTC0 prints unshifted as
  // createdAt below.
  save_backup(home, "0.4.9", {1797206400, 0});
  write(home.data() / "tivra-offline.db", std::string(4096, 'x'));
  auto r = run_recovery({"status"}, {{"TZ", "UTC0"}});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out,
            "{\"createdAt\":\"2026-12-14T00:00:00+00:00\",\"hasBackup\":true,\"installerOnDisk\":true,"
            "\"outboxUnsent\":0,\"version\":\"0.4.9\"}\n");
}

}  // namespace
}  // namespace tivra::recovery
