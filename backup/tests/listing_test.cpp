/*
 * Covers finding the saved backup and checking it before use. list_backups picks the folder whose
 * readable manifest has the latest creation time, and verify_backup then compares the files that
 * manifest lists with what is on disk. install_matches_backup and backup_file_path work from the
 * same file list, one for the installed program and one for the saved installer. The fixtures
 * build folder and manifest from the same content, so a backup is intact until a case changes one
 * of the two.
 */
#include "backup/src/listing.h"

#include <gtest/gtest.h>

#include "backup/src/layout.h"
#include "backup/tests/test_dirs.h"

namespace tivra::backup {
namespace {

using testing::TempDir;
namespace stdfs = std::filesystem;

// Only the creation time matters to the choice among backups, so the tests vary it and can leave
// the version alone.
Manifest manifest_at(std::int64_t seconds, std::string version = "0.4.9") {
  Manifest m;
  m.version = std::move(version);
  m.createdAt = {seconds, 0};
  m.installer.url = "u";
  return m;
}

// A manifest alone is enough for listing, which does not look for the files it names.
void put(const stdfs::path& folder, const Manifest& m) { testing::write(folder / "manifest.json", manifest_json(m)); }

TEST(ListBackups, NoStoreIsNoBackup) {
  TempDir dir;
  auto r = list_backups(dir.path());
  ASSERT_TRUE(r);
  // A missing store is a success that holds nothing, distinct from a listing that failed.
  EXPECT_FALSE(*r);
}

TEST(ListBackups, AnswersTheLatestReadableBackupWhateverItsName) {
  TempDir dir;
  const auto store = backups_dir(dir.path());
  put(store / "b-older", manifest_at(100));
  put(store / "a-newer", manifest_at(200));
  put(store / "c-tie", manifest_at(200));
  // From here on, the entries with a readable time are later than 200 and would win if accepted.
  // They are passed over for a leading dot, a byte order mark, or being a plain file where a
  // folder is needed.
  put(store / ".incoming-9", manifest_at(900));
  put(store / ".old", manifest_at(900));
  testing::write(store / "no-manifest" / "data" / "x", "x");
  testing::write(store / "bom" / "manifest.json", "\xEF\xBB\xBF" + manifest_json(manifest_at(950)));
  testing::write(store / "missing-key" / "manifest.json", "{\"schema\": 1}");
  testing::write(store / "9.9.9", manifest_json(manifest_at(990)));
  auto r = list_backups(dir.path());
  ASSERT_TRUE(r);
  ASSERT_TRUE(*r);
  EXPECT_EQ((*r)->manifest.createdAt.seconds, 200);
  // On a tie the entry listed first stays; the listing order is the
  // system's, so either tied folder may be the one.
  EXPECT_TRUE((*r)->dir == store / "a-newer" || (*r)->dir == store / "c-tie");
}

TEST(ListBackups, ASetAsideBackupIsListedLikeAnyOther) {
  TempDir dir;
  // Unlike other dotted names, a set-aside folder counts. If a move stops between its two renames,
  // the earlier backup exists under this name alone.
  put(backups_dir(dir.path()) / ".replaced-1.2.3", manifest_at(5, "1.2.3"));
  auto r = list_backups(dir.path());
  ASSERT_TRUE(r && *r);
  EXPECT_EQ((*r)->manifest.version, "1.2.3");
  // The store exists this time but cannot be listed, which has to surface as an error and not as
  // "no backup".
  fs::fail_nth(fs::Op::list, 1, EIO);
  auto failed = list_backups(dir.path());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "listing the backups folder: Input/output error");
}

// A backup folder with two files whose manifest lists them.
SavedBackup saved(const TempDir& dir) {
  SavedBackup b{backups_dir(dir.path()) / "0.4.9", manifest_at(1)};
  for (const char* rel : {"data/a.txt", "install/app.bin"}) {
    const std::string content = std::string("content of ") + rel;
    testing::write(join_manifest_path(b.dir, rel), content);
    // Size and digest are taken from the very bytes just written, so the result passes
    // verification as it stands.
    b.manifest.files.push_back({rel, content.size(), testing::sha256_of(content)});
  }
  return b;
}

TEST(VerifyBackup, PassesAnIntactBackup) {
  TempDir dir;
  EXPECT_TRUE(verify_backup(saved(dir)));
}

TEST(VerifyBackup, ReportsEachKindOfDamage) {
  TempDir dir;
  const struct {
    // The changed byte keeps the file's length, so the digest alone reveals it. A drive path
    // counts as outside the backup on other systems as well.
    const char* what;
    std::function<void(SavedBackup&)> damage;
    std::string text;
  } cases[] = {
      {"newer schema",
       [](SavedBackup& b) {
         b.manifest.schema = 2;
         // The path is broken too, yet the expected message is about the schema, so the schema has
         // to be checked before any file.
         b.manifest.files[0].path = "data/gone";
       },
       "the backup of 0.4.9 is damaged: written by a newer Tivra (schema 2)"},
      {"dot-dot", [](SavedBackup& b) { b.manifest.files[0].path = "data/../../x"; },
       "the backup of 0.4.9 is damaged: data/../../x points outside the backup"},
      {"drive", [](SavedBackup& b) { b.manifest.files[0].path = "C:/Windows/x"; },
       "the backup of 0.4.9 is damaged: C:/Windows/x points outside the backup"},
      {"missing", [](SavedBackup& b) { stdfs::remove(b.dir / "data" / "a.txt"); },
       "the backup of 0.4.9 is damaged: data/a.txt is missing"},
      {"changed byte",
       [](SavedBackup& b) { testing::write(b.dir / "install" / "app.bin", "content of install/app.biN"); },
       "the backup of 0.4.9 is damaged: install/app.bin has changed since it was saved"},
      {"upper-case digest",
       [](SavedBackup& b) {
         // Digests are compared as exact text, so the same value in capitals counts as a change.
         for (auto& c : b.manifest.files[0].sha256) c = static_cast<char>(std::toupper(c));
       },
       "the backup of 0.4.9 is damaged: data/a.txt has changed since it was saved"},
  };
  for (const auto& c : cases) {
    // Building the backup anew rewrites both files, which undoes the previous case's deletion or
    // edit.
    SavedBackup b = saved(dir);
    c.damage(b);
    Status s = verify_backup(b);
    ASSERT_FALSE(s) << c.what;
    EXPECT_EQ(s.error().message(), c.text) << c.what;
  }
}

TEST(InstallMatchesBackup, ComparesOnlyTheSavedInstallFiles) {
  TempDir dir;
  SavedBackup b = saved(dir);
  EXPECT_FALSE(install_matches_backup(b));  // no install folder recorded
  const auto install = dir / "Program" / "Tivra";
  b.manifest.installDir = install.string();
  EXPECT_FALSE(install_matches_backup(b));  // the file is not there
  testing::write(install / "app.bin", "content of install/app.bin");
  // A file the backup does not list has no effect; the comparison runs from the manifest to the
  // folder, not the other way.
  testing::write(install / "new-extra.dll", "x");
  EXPECT_TRUE(install_matches_backup(b));
  testing::write(install / "app.bin", "changed");
  EXPECT_FALSE(install_matches_backup(b));
  // This drops the one entry under install/. With nothing left to compare the answer must be no,
  // though a plain loop would find no mismatch.
  b.manifest.files.pop_back();
  EXPECT_FALSE(install_matches_backup(b));  // nothing under install/
}

TEST(BackupFilePath, AnswersOnlyAListedInstallerInsideTheBackup) {
  TempDir dir;
  SavedBackup b = saved(dir);
  // The manifest names no installer yet, so there is no path to give.
  EXPECT_FALSE(backup_file_path(b));
  b.manifest.installer.path = "install/app.bin";
  EXPECT_EQ(backup_file_path(b), b.dir / "install" / "app.bin");
  b.manifest.installer.path = "installer/not-listed.exe";
  EXPECT_FALSE(backup_file_path(b));
  b.manifest.installer.path = "data/../../../evil.exe";
  // The path is now listed, so being listed is not enough: two of its three steps up lead above
  // the backup folder, and it is refused.
  b.manifest.files.push_back({*b.manifest.installer.path, 1, "x"});
  EXPECT_FALSE(backup_file_path(b));
}

}  // namespace
}  // namespace tivra::backup
