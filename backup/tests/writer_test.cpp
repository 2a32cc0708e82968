/*
 * Runs write_backup against a made-up till and checks the manifest it returns, the files it leaves
 * and the errors it gives. Each test starts from the Writer fixture, which builds the till's
 * folders and fixes the clock; request and all supply the usual arguments, and a test changes only
 * what it is about. A finished backup is looked for under backup_dir, an unfinished one under
 * incoming_dir, and the tests check that a refused or failed run never passes for a finished
 * backup.
 */
#include "backup/src/writer.h"

#include <cerrno>

#include <gtest/gtest.h>

#include "backup/src/layout.h"
#include "backup/src/listing.h"
#include "backup/tests/test_dirs.h"

namespace tivra::backup {
namespace {

using testing::TempDir;
namespace stdfs = std::filesystem;

constexpr std::int64_t dec14 = 1797206400;

// Reports the largest possible free space, so that the space check passes; the default SysError
// means success.
fs::SysError plenty(const stdfs::path&, std::uint64_t& free) {
  free = UINT64_MAX;
  return {};
}

class Writer : public ::testing::Test {
 protected:
  void SetUp() override {
    f = testing::make_till_fixture(dir.path());
    // Must come after dir is constructed, since TempDir's constructor resets the clock; its
    // destructor drops this one again. The 7 ns show that createdAt keeps the full precision.
    set_utc_clock([] { return UtcTime{dec14, 7}; });
  }
  BackupRequest request() {
    BackupRequest r{f.data, "0.4.8", plenty, BackupReason::Installer, "https://releases.example"};
    return r;
  }
  // No snapshot is given, so the database is copied from the data folder together with its side
  // files.
  BackupSources all() {
    return BackupSources{f.install, f.webview, std::nullopt, InstallerSourceFile{f.installer, InstallerSource::Cache}};
  }
  std::vector<std::string> paths(const Manifest& m) {
    std::vector<std::string> out;
    for (const auto& e : m.files) out.push_back(e.path);
    return out;
  }

  TempDir dir;
  testing::TillFixture f;
};

TEST_F(Writer, SavesTheFixtureTreeAndDescribesEveryCopy) {
  auto m = write_backup(request(), all());
  ASSERT_TRUE(m) << m.error().message();
  // The parts come in the order data, webview, install, installer, each sorted by path. Absent are
  // the top-level recovery and backups folders, the link, the FIFO and the caches at both depths,
  // while data/sub/recovery stays because only its name matches.
  EXPECT_EQ(paths(*m),
            (std::vector<std::string>{
                "data/settings.json", "data/sub/recovery", "data/tivra-offline.db", "data/tivra-offline.db-shm",
                "data/tivra-offline.db-wal", "webview/Default/Local Storage/leveldb/000003.log", "webview/Local State",
                "install/resources/fonts.dat", "install/tivra.exe", "installer/Tivra_0.4.8_x64-setup.exe"}));
  const auto folder = backup_dir(f.data, "0.4.8");
  for (const FileEntry& e : m->files) {
    const std::string bytes = testing::read(join_manifest_path(folder, e.path));
    EXPECT_EQ(e.size, bytes.size()) << e.path;
    EXPECT_EQ(e.sha256, testing::sha256_of(bytes)) << e.path;
  }
  EXPECT_EQ(testing::read(folder / "data" / "tivra-offline.db-wal"), "wal");
  // The database files are named main file first, then -wal and -shm, unlike the sorted file list
  // above.
  EXPECT_EQ(m->db, (DbInfo{DbMode::ClosedCopy,
                           {"data/tivra-offline.db", "data/tivra-offline.db-wal", "data/tivra-offline.db-shm"}}));
  EXPECT_EQ(m->installer, (InstallerInfo{InstallerSource::Cache, "installer/Tivra_0.4.8_x64-setup.exe",
                                         testing::sha256_of("installer bytes"),
                                         "https://releases.example/pos/0.4.8/Tivra_0.4.8_x64-setup.exe"}));
  EXPECT_EQ(m->installDir, f.install.string());
  EXPECT_EQ(m->createdAt, (UtcTime{dec14, 7}));
  EXPECT_EQ(m->platform, "windows");
  EXPECT_EQ(m->reason, BackupReason::Installer);
  EXPECT_EQ(testing::read(folder / "manifest.json"), manifest_json(*m));
  // Exactly the backup, nothing staged, and it lists and verifies.
  std::vector<std::string> store;
  for (const auto& e : stdfs::directory_iterator(backups_dir(f.data))) store.push_back(e.path().filename().string());
  EXPECT_EQ(store, std::vector<std::string>{"0.4.8"});
  auto listed = list_backups(f.data);
  // The first test is for the call itself, the second for a backup having been found.
  ASSERT_TRUE(listed && *listed);
  EXPECT_EQ((*listed)->manifest, *m);
  EXPECT_TRUE(verify_backup(**listed));
  EXPECT_TRUE(install_matches_backup(**listed));
}

TEST_F(Writer, ASnapshotStandsInForTheLiveDatabase) {
  testing::write(dir / "snapshot.db", "vacuumed");
  BackupSources sources;
  sources.db_snapshot = dir / "snapshot.db";
  auto m = write_backup(request(), sources);
  ASSERT_TRUE(m) << m.error().message();
  // The live -wal and -shm belong to the live database, not to the snapshot, so they must not be
  // saved beside it. The snapshot takes the live file's name, whatever its own was.
  EXPECT_EQ(paths(*m), (std::vector<std::string>{"data/settings.json", "data/sub/recovery", "data/tivra-offline.db"}));
  EXPECT_EQ(m->db, (DbInfo{DbMode::VacuumInto, {"data/tivra-offline.db"}}));
  EXPECT_EQ(testing::read(backup_dir(f.data, "0.4.8") / "data" / "tivra-offline.db"), "vacuumed");
  EXPECT_EQ(m->installer.source, InstallerSource::Missing);
  EXPECT_FALSE(m->installer.path);
  EXPECT_FALSE(m->installer.sha256);
  // The download address is recorded even when no installer was at hand to save.
  EXPECT_EQ(m->installer.url, "https://releases.example/pos/0.4.8/Tivra_0.4.8_x64-setup.exe");
  EXPECT_FALSE(m->installDir);
}

TEST_F(Writer, WithoutAnyDatabaseTheModeIsNone) {
  for (const char* name : database_file_names) stdfs::remove(f.data / name);
  auto m = write_backup(request(), {});
  ASSERT_TRUE(m);
  EXPECT_EQ(m->db, (DbInfo{DbMode::None, {}}));
}

TEST_F(Writer, FreeSpaceMustCoverTheTotalAndAFifth) {
  // The size of everything the backup will hold, as the filters see it.
  std::uint64_t total = 0;
  {
    // A real backup measures the total, and its store is then removed so that the checks below
    // cannot find this first backup.
    auto m = write_backup(request(), all());
    ASSERT_TRUE(m);
    for (const auto& e : m->files) total += e.size;
    stdfs::remove_all(backups_dir(f.data));
  }
  // The fifth is rounded down: 104 bytes would need 104 + 20 = 124.
  const std::uint64_t needed = total + total / 5;
  BackupRequest r = request();
  r.free_space = [&](const stdfs::path& folder, std::uint64_t& free) {
    EXPECT_EQ(folder, backups_dir(f.data));
    // One byte short must be refused; the second callback gives exactly the needed number, which
    // must be enough.
    free = needed - 1;
    return fs::SysError{};
  };
  auto refused = write_backup(r, all());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "not enough free space: the backup needs " + std::to_string(needed) +
                                           " bytes and " + std::to_string(needed - 1) + " are free");
  EXPECT_FALSE(stdfs::exists(incoming_dir(f.data, "0.4.8")));
  EXPECT_FALSE(stdfs::exists(backup_dir(f.data, "0.4.8")));
  r.free_space = [&](const stdfs::path&, std::uint64_t& free) {
    free = needed;
    return fs::SysError{};
  };
  EXPECT_TRUE(write_backup(r, all()));
  // Free space that cannot be read stops the backup; it is not taken as plenty.
  r.free_space = [](const stdfs::path&, std::uint64_t&) { return fs::SysError{EIO, {}}; };
  auto failed = write_backup(r, all());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "reading the free space: Input/output error");
}

TEST_F(Writer, ALeftoverStagingFolderIsRemovedAndEarlierBackupsArePruned) {
  // Three leftovers: a staging folder with a stale file, a backup of an older version and one of
  // the same version, which the new backup has to replace.
  testing::write(incoming_dir(f.data, "0.4.8") / "data" / "stale", "from an interrupted run");
  testing::write(backup_dir(f.data, "0.4.7") / "manifest.json", "{}");
  testing::write(backup_dir(f.data, "0.4.8") / "manifest.json", "{}");
  auto m = write_backup(request(), {});
  ASSERT_TRUE(m) << m.error().message();
  std::vector<std::string> store;
  for (const auto& e : stdfs::directory_iterator(backups_dir(f.data))) store.push_back(e.path().filename().string());
  EXPECT_EQ(store, std::vector<std::string>{"0.4.8"});
  // A stale file here would mean the new backup was built on top of the old staging folder.
  EXPECT_FALSE(stdfs::exists(backup_dir(f.data, "0.4.8") / "data" / "stale"));
}

TEST_F(Writer, AFailedCopyLeavesEarlierBackupsAlone) {
  ASSERT_TRUE(write_backup(request(), {}));
  const auto manifest = testing::read(backup_dir(f.data, "0.4.8") / "manifest.json");
  // The third write fails as if the disk were full, while files are still being copied into the
  // staging folder, as the step checked below shows.
  fs::fail_nth(fs::Op::write, 3, ENOSPC);
  auto failed = write_backup(request(), all());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().sys.code, ENOSPC);
  // rfind from position 0 answers 0 only for a prefix, so the test does not depend on which file
  // the third write falls in.
  EXPECT_EQ(failed.error().step.rfind("writing " + incoming_dir(f.data, "0.4.8").string(), 0), 0u);
  EXPECT_EQ(testing::read(backup_dir(f.data, "0.4.8") / "manifest.json"), manifest);
  fs::clear_faults();
  // With the fault gone the same request must succeed, whatever the failed run left in staging.
  EXPECT_TRUE(write_backup(request(), all()));
  EXPECT_FALSE(stdfs::exists(incoming_dir(f.data, "0.4.8")));
}

TEST_F(Writer, AnInstallerThatIsNoPlainFileIsRefusedBeforeAnythingIsCopied) {
#if defined(_WIN32)
  const auto not_plain = f.data / "sub";  // Windows has no FIFO
#else
  // Opening a FIFO for reading waits until something writes to it, so a backup that tried to copy
  // this one would hang.
  const auto not_plain = f.data / "pipe";
#endif
  BackupSources sources;
  sources.installer = InstallerSourceFile{not_plain, InstallerSource::Download};
  auto failed = write_backup(request(), sources);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "reading " + not_plain.string() + ": not a plain file");
  // No staging folder either, which shows that the refusal came before the copying began.
  EXPECT_FALSE(stdfs::exists(incoming_dir(f.data, "0.4.8")));
  EXPECT_FALSE(stdfs::exists(backup_dir(f.data, "0.4.8")));
}

}  // namespace
}  // namespace tivra::backup
