/*
 * Covers how the backup store is laid out and changed on disk. A version is first made fit for a
 * file name, and the store's paths are built from the result; filters then decide what is saved, a
 * finished staging folder is renamed into place, and older backups and stale revert folders are
 * removed. Faults on chosen renames and removals stop these sequences half-way, to show what a
 * later run would find. The moves depend on their order, since an earlier backup must be set aside
 * before the new one takes its name.
 */
#include "backup/src/layout.h"

#include <cerrno>

#include <gtest/gtest.h>

#include "backup/src/primitives.h"
#include "backup/tests/test_dirs.h"
#include "platform/process.h"

namespace tivra::backup {
namespace {

using testing::TempDir;
namespace stdfs = std::filesystem;

TEST(SanitizeVersion, KeepsSafeCharactersAndNeverGivesNothing) {
  // Letters, digits, dot, dash, plus and underscore stay, and a character outside that set becomes
  // one underscore, however many bytes it has: the two-byte and the four-byte character both give
  // "_". Dots at either end go, so "../x" ends as "_x", and when nothing is left the name is
  // "unknown".
  const struct {
    std::string in;
    const char* out;
  } cases[] = {
      {"0.4.9", "0.4.9"},
      {"1.2.3-beta+7", "1.2.3-beta+7"},
      {"1.2.3 rc,1", "1.2.3_rc_1"},
      {"a_b", "a_b"},
      {"..1.2..", "1.2"},
      {"../x", "_x"},
      {"...", "unknown"},
      {"", "unknown"},
      {"1\xc3\xa9"
       "2",
       "1_2"},
      {"\xf0\x9f\x98\x80", "_"},
      {"a\\b/c", "a_b_c"},
      {"1\xff", "1_"},
  };
  for (const auto& c : cases) EXPECT_EQ(sanitize_version(c.in), c.out) << c.in;
}

TEST(StorePaths, AreFormedFromTheSanitizedVersion) {
  const stdfs::path d = "/d";
  EXPECT_EQ(backup_dir(d, "1.0 beta"), "/d/backups/1.0_beta");
  // The working names start with a dot and sit in the same folder as the final one, so putting a
  // backup in place is a rename between neighbours.
  EXPECT_EQ(incoming_dir(d, "1.4.2"), "/d/backups/.incoming-1.4.2");
  EXPECT_EQ(replaced_dir(d, "1.4.2"), "/d/backups/.replaced-1.4.2");
  EXPECT_EQ(installer_cache_path(d, "1.0 beta"), "/d/recovery/installers/Tivra_1.0_beta_x64-setup.exe");
  EXPECT_EQ(skip_version_path(d), "/d/recovery/skip-version.json");
  EXPECT_EQ(last_revert_dir(d), "/d/recovery/last-revert");
  // The suffix is added to the folder's full name, which keeps the copy beside the original and
  // not in the data folder.
  EXPECT_EQ(last_revert_sibling("/l/EBWebView"), "/l/EBWebView.last-revert");
  EXPECT_EQ(last_revert_places(d, std::nullopt), std::vector<stdfs::path>{"/d/recovery/last-revert"});
  EXPECT_EQ(last_revert_places(d, stdfs::path("/l/wv")),
            (std::vector<stdfs::path>{"/d/recovery/last-revert", "/l/wv.last-revert"}));
}

TEST(JoinManifestPath, SkipsEmptySegments) {
  EXPECT_EQ(join_manifest_path("/F", "data//sub/file.txt/"), "/F/data/sub/file.txt");
  EXPECT_EQ(join_manifest_path("/F", ""), "/F");
  // A leading slash does not restart the path. The / operator of std::filesystem would drop "/F"
  // when given "/a".
  EXPECT_EQ(join_manifest_path("/F", "/a"), "/F/a");
}

TEST(EntryFilters, DecideWhatABackupSaves) {
  // With a snapshot, the live database and its -wal and -shm files are left out, but only at the
  // top level. "recovery" and "backups" are also matched there alone and by exact case, so
  // "Recovery" and "sub/recovery" are saved.
  const struct {
    const char* rel;
    bool without_snapshot, with_snapshot;
  } data[] = {
      {"recovery/guard.log", false, false},  {"backups/x", false, false},       {"recovery", false, false},
      {"tivra-offline.db-wal", true, false}, {"tivra-offline.db", true, false}, {"tivra-offline.db-shm", true, false},
      {"sub/tivra-offline.db", true, true},  {"Recovery", true, true},          {"sub/recovery", true, true},
      {"settings.json", true, true},
  };
  for (const auto& c : data) {
    EXPECT_EQ(data_entry_filter(c.rel, false), c.without_snapshot) << c.rel;
    EXPECT_EQ(data_entry_filter(c.rel, true), c.with_snapshot) << c.rel;
  }
  // A cache name counts at any depth, but has to be a whole path segment in the exact case:
  // "MyCache" and "cache" are kept.
  for (const char* skip : {"Default/Cache/data_1", "Crashpad/x", "Default/Code Cache", "a/b/GPUCache/c"})
    EXPECT_FALSE(cache_path_filter(skip)) << skip;
  for (const char* keep : {"Default/cache/x", "MyCache/x", "Default/Local Storage/leveldb"})
    EXPECT_TRUE(cache_path_filter(keep)) << keep;
}

TEST(MoveBackupIntoPlace, WithoutAnEarlierBackupOnlyRenames) {
  TempDir dir;
  testing::write(dir / "S" / "manifest.json", "new");
  ASSERT_TRUE(move_backup_into_place(dir / "S", dir / "F", dir / "R"));
  EXPECT_EQ(testing::read(dir / "F" / "manifest.json"), "new");
  EXPECT_FALSE(stdfs::exists(dir / "S"));
  // With no earlier backup there is nothing to set aside, so that folder must not appear.
  EXPECT_FALSE(stdfs::exists(dir / "R"));
}

TEST(MoveBackupIntoPlace, UsesTheProcessIdNameWhenTheSetAsideNameCannotBeCleared) {
  TempDir dir;
  testing::write(dir / "S" / "manifest.json", "new");
  testing::write(dir / "F" / "manifest.json", "old");
  testing::write(dir / ".replaced-1.4.2" / "stuck", "s");
  // The leftover set-aside folder cannot be emptied, so its name is not free. The move falls back
  // to the same name with the process id added instead of giving up.
  fs::fail_nth(fs::Op::remove, 1, EBUSY);
  ASSERT_TRUE(move_backup_into_place(dir / "S", dir / "F", dir / ".replaced-1.4.2"));
  EXPECT_EQ(testing::read(dir / "F" / "manifest.json"), "new");
  EXPECT_EQ(
      testing::read(dir / (".replaced-1.4.2-" + std::to_string(platform::current_process_id())) / "manifest.json"),
      "old");
}

TEST(MoveBackupIntoPlace, PutsTheEarlierBackupBackWhenTheLastMoveFails) {
  TempDir dir;
  testing::write(dir / "S" / "manifest.json", "new");
  testing::write(dir / "F" / "manifest.json", "old");
  // The first rename sets the old backup aside and the second moves the new one in. When the
  // second fails, a third brings the old one back, so the store is not left without a backup and
  // the staging folder stays whole.
  fs::fail_nth(fs::Op::rename, 2, EXDEV);
  Status s = move_backup_into_place(dir / "S", dir / "F", dir / "R");
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().message(), "moving the backup into " + (dir / "F").string() + ": Invalid cross-device link");
  EXPECT_EQ(testing::read(dir / "F" / "manifest.json"), "old");
  EXPECT_EQ(testing::read(dir / "S" / "manifest.json"), "new");

  fs::clear_faults();
  // Now the very first rename fails, and the error names that earlier step.
  fs::fail_nth(fs::Op::rename, 1, EXDEV);
  s = move_backup_into_place(dir / "S", dir / "F", dir / "R");
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().step, "setting the earlier backup of this version aside");
}

TEST(PruneOtherBackups, LeavesOnlyTheKeptFolder) {
  TempDir dir;
  testing::write(dir / "keep" / "manifest.json", "k");
  testing::write(dir / "old" / "manifest.json", "o");
  testing::write(dir / "old" / "data" / "f", "f");
  testing::write(dir / "half" / "data" / "f", "f");
  testing::write(dir / "stray-file", "x");
  // The first folder removal stops half-way: its manifest is already gone.
  fs::fail_nth(fs::Op::remove_dir, 1, EBUSY);
  prune_other_backups(dir.path(), dir / "keep");
  for (const auto& e : stdfs::directory_iterator(dir.path())) {
    if (e.path() == dir / "keep" || e.path() == dir / "appdata") continue;
    // Whichever folder was caught by the fault, its manifest must be gone: without one, a
    // half-removed folder cannot be taken for a backup.
    EXPECT_FALSE(stdfs::exists(e.path() / "manifest.json")) << e.path();
    EXPECT_TRUE(e.is_directory()) << e.path();
  }
  fs::clear_faults();
  // A second run finishes what the first left, so a failed removal needs no other repair.
  prune_other_backups(dir.path(), dir / "keep");
  EXPECT_TRUE(stdfs::exists(dir / "keep" / "manifest.json"));
  EXPECT_EQ(std::distance(stdfs::directory_iterator(dir.path()), {}), 1);
}

TEST(SweepStaleEntries, RemovesTheLastRevertPlacesAndTheirNumberedCopiesOnly) {
  TempDir dir;
  const auto rec = dir / "recovery";
  // The suffix after the dash is read as an unsigned 64-bit number, with an optional plus sign.
  // The last name holds the largest such value, 2^64 - 1.
  const std::string removed[] = {"last-revert", "last-revert-12", "last-revert-+12",
                                 "last-revert-18446744073709551615"};
  // A bare dash, a minus sign, trailing letters, a plus without digits and a number too large for
  // 64 bits do not count as numbered copies, so these folders stay.
  const std::string kept[] = {
      "last-revert-",    "last-revert--1", "last-revert-12a", "last-revert-99999999999999999999",
      "last-revert.old", "last-revert-+",  "state.json"};
  for (const auto& n : removed) testing::write(rec / n / "x", "x");
  for (const auto& n : kept) testing::write(rec / n / "x", "x");
  testing::write(dir / "local" / "wv.last-revert-3" / "x", "x");
  testing::write(dir / "local" / "wv" / "x", "x");
  // The web view folder itself is passed in, but only its last-revert neighbours may go; the
  // folder must survive.
  ASSERT_TRUE(sweep_stale_entries(dir.path(), dir / "local" / "wv"));
  for (const auto& n : removed) EXPECT_FALSE(stdfs::exists(rec / n)) << n;
  for (const auto& n : kept) EXPECT_TRUE(stdfs::exists(rec / n)) << n;
  EXPECT_FALSE(stdfs::exists(dir / "local" / "wv.last-revert-3"));
  EXPECT_TRUE(stdfs::exists(dir / "local" / "wv" / "x"));
}

TEST(SweepStaleEntries, TriesEveryEntryAndAnswersTheFirstFailure) {
  TempDir dir;
  const auto rec = dir / "recovery";
  testing::write(rec / "last-revert" / "a", "a");
  testing::write(rec / "last-revert-1" / "b", "b");
  testing::write(rec / "last-revert-2" / "c", "c");
  fs::fail_nth(fs::Op::remove, 1, EBUSY);
  Status s = sweep_stale_entries(dir.path(), std::nullopt);
  ASSERT_FALSE(s);
  // rfind with position 0 tests for a prefix. All three folder names begin with this text, so the
  // check holds whichever one is reached first.
  EXPECT_EQ(s.error().step.rfind("removing " + (rec / "last-revert").string(), 0), 0u);
  int left = 0;
  for (const char* n : {"last-revert", "last-revert-1", "last-revert-2"}) left += stdfs::exists(rec / n);
  // One blocked file keeps its own folder alive, and the other two are still removed after the
  // failure.
  EXPECT_EQ(left, 1);
}

}  // namespace
}  // namespace tivra::backup
