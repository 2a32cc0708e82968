/*
 * Pins down the small disk and error helpers that saving and restoring a backup rest on. Most
 * cases build a fresh TempDir, arm a failure with fs::fail_nth (operation, which call fails first,
 * errno and, where given, how many calls in a row), run one helper and compare the exact error
 * text or code. fs::calls then tells how often the helper really tried. Message texts are compared
 * whole, so rewording an error means changing these cases too.
 */
#include "backup/src/primitives.h"

#include <cerrno>
#include <chrono>

#include <gtest/gtest.h>

#include "backup/tests/test_dirs.h"

namespace tivra::backup {
namespace {

using testing::TempDir;
namespace stdfs = std::filesystem;

TEST(BackupErrorText, EveryVariantReadsAsASentence) {
  // A bare errno such as ENOSPC is rendered with the system's text for it, while a SysError that
  // brings its own text shows that text instead, as the ETIMEDOUT row does.
  const struct {
    BackupError error;
    const char* text;
  } cases[] = {
      {BackupError::not_enough_space(1200, 1000),
       "not enough free space: the backup needs 1200 bytes and 1000 are free"},
      {BackupError::no_backup(), "no backup to restore"},
      {BackupError::damaged("1.2.3", "data/x is missing"), "the backup of 1.2.3 is damaged: data/x is missing"},
      {BackupError::failed("plain words"), "plain words"},
      {BackupError::file("creating /d/x", ENOSPC), "creating /d/x: No space left on device"},
      {BackupError::file("waiting for the update state", fs::SysError{ETIMEDOUT, "another program kept it locked"}),
       "waiting for the update state: another program kept it locked"},
      {BackupError::manifest_unreadable("/b/manifest.json", "missing field `url`"),
       "the manifest at /b/manifest.json cannot be read: missing field `url`"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.message(), c.text);
}

TEST(RetryableErrors, PermissionAndBusyAreRetriedOthersAreNot) {
  for (int code : {EACCES, EPERM, EBUSY, ETXTBSY}) EXPECT_TRUE(is_retryable_fs_error({code, {}})) << code;
  for (int code : {ENOENT, ENOSPC, EIO, EEXIST}) EXPECT_FALSE(is_retryable_fs_error({code, {}})) << code;
}

TEST(RenameWithRetry, RetriesPermissionDeniedUntilItPassesOrTheWindowEnds) {
  TempDir dir;
  testing::write(dir / "a", "x");
  // Calls one and two fail and the third passes, which is why exactly 3 renames are counted below.
  fs::fail_nth(fs::Op::rename, 1, EACCES, 2);
  EXPECT_EQ(rename_with_retry(dir / "a", dir / "b").code, 0);
  EXPECT_EQ(fs::calls(fs::Op::rename), 3u);
  EXPECT_TRUE(stdfs::exists(dir / "b"));

  fs::clear_faults();
  // A thousand refusals outlast the 350 ms window, so here the loop must end by time and hand back
  // the last errno.
  fs::fail_nth(fs::Op::rename, 1, EACCES, 1000);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(rename_with_retry(dir / "b", dir / "c", std::chrono::milliseconds(350)).code, EACCES);
  const auto waited = std::chrono::steady_clock::now() - start;
  // The lower bound proves that the whole window was used; the loose upper one leaves room for a
  // slow machine but still catches a loop running far past it.
  EXPECT_GE(waited, std::chrono::milliseconds(350));
  EXPECT_LT(waited, std::chrono::seconds(2));
}

TEST(RenameWithRetry, ASharingRefusalGivesUpAtOnce) {
  TempDir dir;
  testing::write(dir / "a", "x");
  // is_retryable_fs_error accepts EBUSY, yet a rename must return it after one try. The two rules
  // differ, so the rename cannot simply reuse that predicate.
  fs::fail_nth(fs::Op::rename, 1, EBUSY, 1000);
  EXPECT_EQ(rename_with_retry(dir / "a", dir / "b").code, EBUSY);
  EXPECT_EQ(fs::calls(fs::Op::rename), 1u);
}

#if !defined(_WIN32)  // links: see make_till_fixture
TEST(RemoveDirIfPresent, RemovesTheTreeButNeverWhatALinkPointsAt) {
  TempDir dir;
  testing::write(dir / "keep" / "precious.txt", "p");
  testing::write(dir / "gone" / "a" / "b.txt", "b");
  // The link sits inside the doomed tree and points at its sibling. Removal that followed it would
  // delete precious.txt.
  stdfs::create_directory_symlink(dir / "keep", dir / "gone" / "link");
  ASSERT_TRUE(remove_dir_if_present(dir / "gone"));
  EXPECT_FALSE(stdfs::exists(dir / "gone"));
  EXPECT_EQ(testing::read(dir / "keep" / "precious.txt"), "p");
  // A folder that was never there counts as removed, so callers need no existence check first.
  EXPECT_TRUE(remove_dir_if_present(dir / "never-there"));
}
#endif

TEST(RemoveDirIfPresent, AFailureNamesTheFolder) {
  TempDir dir;
  testing::write(dir / "gone" / "held.txt", "h");
  fs::fail_nth(fs::Op::remove, 1, EBUSY);
  Status s = remove_dir_if_present(dir / "gone");
  ASSERT_FALSE(s);
  // The message carries the folder passed in, not the file inside it.
  EXPECT_EQ(s.error().message(), "removing " + (dir / "gone").string() + ": Device or resource busy");
}

TEST(WriteFileSynced, ReplacesALongerFileWithExactlyTheNewBytes) {
  TempDir dir;
  // The old content is longer on purpose of the check: without truncation the file would read
  // "newuch longer earlier content".
  testing::write(dir / "f", "a much longer earlier content");
  ASSERT_TRUE(write_file_synced(dir / "f", "new"));
  EXPECT_EQ(testing::read(dir / "f"), "new");
}

TEST(WriteFileSynced, EachFailingStepIsNamed) {
  const struct {
    fs::Op op;
    const char* step;
  } cases[] = {{fs::Op::open, "creating "}, {fs::Op::write, "writing "}, {fs::Op::sync, "flushing "}};
  for (const auto& c : cases) {
    TempDir dir;
    // Each round breaks one step of the write, so the message must tell creating, writing and
    // flushing apart for the same path and errno.
    fs::fail_nth(c.op, 1, EIO);
    Status s = write_file_synced(dir / "f", "bytes");
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().message(), c.step + (dir / "f").string() + ": Input/output error");
  }
}

TEST(SmallFileOperations, TextMustBeUtf8AndFoldersComeWithTheirParents) {
  TempDir dir;
  // The byte 0xff cannot occur in UTF-8, so the read fails with EILSEQ even though the file itself
  // was readable.
  testing::write(dir / "bad", "a\xff");
  std::string text;
  EXPECT_EQ(read_text_owned(dir / "bad", text).code, EILSEQ);
  testing::write(dir / "good", "caf\xc3\xa9");
  EXPECT_EQ(read_text_owned(dir / "good", text).code, 0);
  EXPECT_EQ(text, "caf\xc3\xa9");
  EXPECT_EQ(create_dir_all_owned(dir / "x" / "y" / "z"), 0);
  // Creating a folder that exists is a success; a regular file in the place of a parent, as in the
  // next call, is ENOTDIR.
  EXPECT_EQ(create_dir_all_owned(dir / "x" / "y" / "z"), 0);
  EXPECT_EQ(create_dir_all_owned(dir / "good" / "sub"), ENOTDIR);
}

}  // namespace
}  // namespace tivra::backup
