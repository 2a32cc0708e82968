/*
 * Runs the copy layer against real files in temporary folders: hashed copies, the path an entry
 * gets in a manifest, the ordered walk, and the size and copy of a filtered tree. Expected digests
 * and contents come from the test helpers, so a copy is judged by the bytes on disk as well as by
 * the entry it returns. Faults set with fs::fail_nth make one chosen system call fail; they are
 * shared state, so a test that goes on after a fault clears it first.
 */
#include "backup/src/copy.h"

#include <cerrno>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "backup/tests/test_dirs.h"

namespace tivra::backup {
namespace {

using testing::TempDir;
namespace stdfs = std::filesystem;

TEST(CopyFileHashed, SizeAndDigestMatchTheBytesAtBufferBoundaries) {
  TempDir dir;
  // Nothing, one byte, exactly one full buffer and one byte more: the sizes where a read loop
  // could stop early or hash a stale tail.
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, copy_buffer_size, copy_buffer_size + 1}) {
    std::string bytes(size, '\0');
    // The pattern runs 0, 131, 11 and so on, and repeats after 251 bytes, so misplaced bytes
    // change the digest where a constant fill would hide them.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 131 % 251);
    testing::write(dir / "src", bytes);
    auto e = copy_file_hashed(dir / "src", dir / "base" / "deep" / "dst", dir / "base");
    ASSERT_TRUE(e) << e.error().message();
    EXPECT_EQ(e->path, "deep/dst");
    EXPECT_EQ(e->size, size);
    EXPECT_EQ(e->sha256, testing::sha256_of(bytes));
    EXPECT_EQ(testing::read(dir / "base" / "deep" / "dst"), bytes);
    auto h = hash_file(dir / "base" / "deep" / "dst");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->sha256, e->sha256);
    EXPECT_EQ(h->size, size);
  }
  // The known SHA-256 of empty input pins the helper itself, which the loop above relies on for
  // its expected values.
  EXPECT_EQ(testing::sha256_of(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(CopyFileHashed, TruncatesAnExistingDestination) {
  TempDir dir;
  testing::write(dir / "src", "new");
  // The old content is longer than the new, so a copy that merely overwrote from the start would
  // leave a tail behind.
  testing::write(dir / "dst", "old and longer");
  ASSERT_TRUE(copy_file_hashed(dir / "src", dir / "dst", dir.path()));
  EXPECT_EQ(testing::read(dir / "dst"), "new");
}

TEST(CopyFileHashed, EachFailingStepNamesItsFile) {
  TempDir dir;
  testing::write(dir / "src", "bytes");
  const auto src = (dir / "src").string(), dst = (dir / "d" / "dst").string();
  // The count tells the two opens apart: the first is the source, the second the destination, and
  // they are reported as "opening" and "creating".
  const struct {
    fs::Op op;
    unsigned nth;
    std::string step;
  } cases[] = {
      {fs::Op::make_dir, 1, "creating " + (dir / "d").string()},
      {fs::Op::open, 1, "opening " + src},
      {fs::Op::open, 2, "creating " + dst},
      {fs::Op::read, 1, "reading " + src},
      {fs::Op::write, 1, "writing " + dst},
      {fs::Op::sync, 1, "flushing " + dst},
  };
  for (const auto& c : cases) {
    // Removing the folder makes the copy create it again, and leaves nothing from the previous
    // case's partial copy.
    std::filesystem::remove_all(dir / "d");
    fs::clear_faults();
    fs::fail_nth(c.op, c.nth, EIO);
    auto e = copy_file_hashed(dir / "src", dir / "d" / "dst", dir.path());
    ASSERT_FALSE(e) << c.step;
    EXPECT_EQ(e.error().message(), c.step + ": Input/output error");
  }
  fs::clear_faults();
  auto missing = hash_file(dir / "nothing");
  ASSERT_FALSE(missing);
  // The system's code is kept beside the step, so a caller can tell a missing file from other
  // failures.
  EXPECT_EQ(missing.error().sys.code, ENOENT);
  EXPECT_EQ(missing.error().step, "opening " + (dir / "nothing").string());
}

TEST(ManifestRelativePath, BelowTheBaseOrTheWholePath) {
  EXPECT_EQ(manifest_relative_path("/d/backups/.incoming-1.2.0/data/a/b.txt", "/d/backups/.incoming-1.2.0"),
            "data/a/b.txt");
  EXPECT_EQ(manifest_relative_path("/d/backups/.incoming-1.2.0/data/a", "/d/backups/.incoming-1.2.0/"), "data/a");
  EXPECT_EQ(manifest_relative_path("/elsewhere/x", "/d/base"), "/elsewhere/x");
  // The comparison goes by whole path components: "/d/basement" starts with the characters of
  // "/d/base" but is not below it, so the whole path comes back.
  EXPECT_EQ(manifest_relative_path("/d/basement/x", "/d/base"), "/d/basement/x");
#if !defined(_WIN32)  // a Windows path is UTF-16 and holds no stray byte
  // A byte that is not valid UTF-8 becomes U+FFFD, the three bytes EF BF BD, which keeps the
  // manifest text valid UTF-8.
  EXPECT_EQ(manifest_relative_path("/d/base/bad\xff", "/d/base"), "bad\xef\xbf\xbd");
#endif
  EXPECT_EQ(manifest_relative_path("/d/base", "/d/base"), "");
}

#if !defined(_WIN32)  // links and FIFOs: see make_till_fixture
TEST(WalkFiles, VisitsPlainFilesInByteOrderAndPassesOverEverythingElse) {
  TempDir dir;
  const auto root = dir / "root";
  for (const char* name : {"B", "a", "\xc3\x84", "sub/z", "sub/y", "skip/me"}) testing::write(root / name, name);
  stdfs::create_directory(root / "empty");
  // A followed link would report the files of sub a second time, as link-dir/y and link-dir/z.
  stdfs::create_directory_symlink(root / "sub", root / "link-dir");
  stdfs::create_symlink(root / "a", root / "link-file");
  ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0600), 0);
  std::vector<std::string> seen;
  // The filter is asked about the folder "skip" itself. Refusing it prunes all below, since
  // "skip/me" on its own would pass this filter.
  Status s = walk_files(
      root, {}, [](const stdfs::path& rel) { return rel != "skip"; },
      [&](const stdfs::path& full, const stdfs::path& rel) -> Status {
        EXPECT_EQ(full, root / rel);
        seen.push_back(rel.generic_string());
        return {};
      });
  ASSERT_TRUE(s);
  // Order is by byte value: B is 0x42, a is 0x61, s is 0x73 and the last name starts with 0xC3,
  // whatever the locale.
  EXPECT_EQ(seen, (std::vector<std::string>{"B", "a", "sub/y", "sub/z", "\xc3\x84"}));
  // A root that does not exist counts as an empty tree: success, without one call to the visitor.
  EXPECT_TRUE(walk_files(dir / "missing", {}, accept_all, [](auto&, auto&) -> Status {
    ADD_FAILURE();
    return {};
  }));
}
#endif

TEST(WalkFiles, AListingOrVisitorFailureEndsTheWalk) {
  TempDir dir;
  testing::write(dir / "root" / "a", "a");
  testing::write(dir / "root" / "b", "b");
  fs::fail_nth(fs::Op::list, 1, EIO);
  Status s = walk_files(dir / "root", {}, accept_all, [](auto&, auto&) -> Status { return {}; });
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().step, "listing " + (dir / "root").string());
  fs::clear_faults();
  int visits = 0;
  s = walk_files(dir / "root", {}, accept_all, [&](auto&, auto&) -> Status {
    ++visits;
    return BackupError::failed("stop");
  });
  ASSERT_FALSE(s);
  // Two files were there to visit; the first error stops the walk before the second.
  EXPECT_EQ(visits, 1);
}

TEST(TreeCopy, SizesAndCopiesTheFilteredTree) {
  TempDir dir;
  testing::write(dir / "src" / "one", "1");
  testing::write(dir / "src" / "deep" / "two", "22");
  testing::write(dir / "src" / "Cache" / "big", std::string(1000, 'c'));
  stdfs::create_directory(dir / "src" / "nothing-inside");
  auto filter = [](const stdfs::path& rel) { return rel != "Cache"; };
  auto size = tree_size(dir / "src", filter);
  ASSERT_TRUE(size);
  // One byte plus two; the 1000 bytes under Cache are left out by the same filter that the copy
  // below uses.
  EXPECT_EQ(*size, 3u);
  auto entries = copy_tree_hashed(dir / "src", dir / "base" / "out", filter, dir / "base");
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 2u);
  // Entry paths are relative to the last argument, not to the copy's own root, hence the leading
  // "out/".
  EXPECT_EQ((*entries)[0].path, "out/deep/two");
  EXPECT_EQ((*entries)[1].path, "out/one");
  EXPECT_EQ(testing::snapshot_tree(dir / "base" / "out"),
            (std::map<std::string, std::string>{{"deep/two", "22"}, {"one", "1"}}));
}

}  // namespace
}  // namespace tivra::backup
