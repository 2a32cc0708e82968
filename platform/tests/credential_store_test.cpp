/*
 * Drives CredentialStore against real folders under the temporary directory: round trips, limits,
 * file placement and modes, and the failure kind that a broken condition gives. The fixture only
 * names a folder that does not exist yet, so the store has to create it, with mode 0700 for the
 * folder and 0600 for the file. Tests find a credential's file through file_for, which takes the
 * same target and type as read, and then inspect or damage it directly.
 */
#include "platform/credential_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/atomic_file.h"

namespace tivra::platform {
namespace {

namespace fs = std::filesystem;

class CredentialStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests that run at the same time out of each other's
    // folders.
    root_ = fs::temp_directory_path() / ("tivra-cred-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left. Nothing is created
    // afterwards, because a later test checks that a refused write leaves root_ absent.
    fs::remove_all(root_);
    folder_ = root_ / "data" / "credentials";
  }
  void TearDown() override { fs::remove_all(root_); }

  static Credential sample(std::string target = "pin-verifier.com.grendlaft.tivra.offline-unlock") {
    Credential c;
    c.target_name = std::move(target);
    c.user_name = "pin-verifier";
    // The bytes of "{}" in UTF-16LE; the zeros inside show that a blob is counted bytes and does
    // not end at the first zero.
    c.blob = {'{', 0, '}', 0};
    c.comment = "offline PIN verifier";
    return c;
  }

  static unsigned mode_of(const fs::path& p) {
    // lstat does not follow links, so a link standing in for the file would show its own mode and
    // not its target's.
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 0777;
  }

  fs::path root_;
  fs::path folder_;
};

// Only for results that failed: the error is taken without looking at ok() first.
CredentialFailure kind_of(const CredentialResult<Credential>& r) { return r.error().kind; }

TEST_F(CredentialStoreTest, WritesReadsAndReplacesPrivately) {
  CredentialStore store(folder_);
  auto c = sample();
  ASSERT_TRUE(store.write(c).ok());
  c.blob = {'[', 0, ']', 0, 0xFF};  // any bytes, an odd count included, are kept as they are
  c.comment = "second";
  ASSERT_TRUE(store.write(c).ok());

  auto read = store.read(c.target_name, credential_type_generic);
  ASSERT_TRUE(read.ok());
  const auto& got = *read;
  EXPECT_EQ(got.blob, c.blob);
  EXPECT_EQ(got.user_name, "pin-verifier");
  EXPECT_EQ(got.comment, "second");
  EXPECT_EQ(got.persist, credential_persist_enterprise);

  EXPECT_EQ(mode_of(folder_), 0700u);
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(folder_)) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u) << "no sibling of a write is left behind";
  EXPECT_EQ(mode_of(files[0]), 0600u);
  // The file found by listing the folder has to be the one file_for names, since later tests rely
  // on that to reach a credential's file.
  EXPECT_EQ(files[0], *store.file_for(c.target_name, credential_type_generic));
}

TEST_F(CredentialStoreTest, TargetAndTypeTogetherNameOneCredential) {
  CredentialStore store(folder_);
  // The folder does not exist at this point; that counts as not_found, not as a failure of the
  // store.
  EXPECT_EQ(kind_of(store.read("a.service", credential_type_generic)), CredentialFailure::not_found)
      << "a store that was never written holds nothing";
  EXPECT_EQ(store.remove("a.service", credential_type_generic).error().kind, CredentialFailure::not_found);

  auto generic = sample("a.service");
  auto other = sample("a.service");
  // Same target, different type: the second write must not replace the first, so the two need
  // separate files.
  other.type = 2;
  other.blob = {1, 2, 3};
  ASSERT_TRUE(store.write(generic).ok());
  ASSERT_TRUE(store.write(other).ok());
  EXPECT_EQ(kind_of(store.read("b.service", credential_type_generic)), CredentialFailure::not_found);

  EXPECT_TRUE(store.remove("a.service", credential_type_generic).ok());
  EXPECT_EQ(kind_of(store.read("a.service", credential_type_generic)), CredentialFailure::not_found);
  // Removing the generic credential left its namesake of type 2 with its blob intact.
  EXPECT_EQ(store.read("a.service", 2).value().blob, other.blob);
  EXPECT_EQ(store.remove("a.service", credential_type_generic).error().kind, CredentialFailure::not_found);
  // Type 0 is refused as a parameter, even though a credential with this target is still stored
  // under type 2.
  EXPECT_EQ(kind_of(store.read("a.service", 0)), CredentialFailure::invalid_parameter);
}

TEST_F(CredentialStoreTest, RefusesBrokenLimitsBeforeTouchingTheDisk) {
  struct Case {
    const char* what;
    void (*change)(Credential&);
    CredentialFailure kind;
  };
  // Each case breaks one field of an otherwise valid sample. The long ones are one past the limit:
  // 32,768 against 32,767 for the target, 514 against 513 for the user, 257 against 256 for alias
  // and comment, 2,561 against 2,560 for the blob. "\xC3" opens a two-byte UTF-8 sequence that
  // never ends. Only the flags case has a failure kind of its own.
  const Case cases[] = {
      {"empty target", [](Credential& c) { c.target_name.clear(); }, CredentialFailure::invalid_parameter},
      {"long target", [](Credential& c) { c.target_name.assign(32'768, 't'); }, CredentialFailure::invalid_parameter},
      {"long user", [](Credential& c) { c.user_name.assign(514, 'u'); }, CredentialFailure::invalid_parameter},
      {"long alias", [](Credential& c) { c.target_alias.assign(257, 'a'); }, CredentialFailure::invalid_parameter},
      {"long comment", [](Credential& c) { c.comment.assign(257, 'c'); }, CredentialFailure::invalid_parameter},
      {"long blob", [](Credential& c) { c.blob.assign(2'561, 0); }, CredentialFailure::invalid_parameter},
      {"bad UTF-8", [](Credential& c) { c.user_name = "\xC3"; }, CredentialFailure::invalid_parameter},
      {"flags", [](Credential& c) { c.flags = 4; }, CredentialFailure::invalid_flags},
      {"persistence", [](Credential& c) { c.persist = 4; }, CredentialFailure::invalid_parameter},
  };
  CredentialStore store(folder_);
  for (const auto& test : cases) {
    auto c = sample();
    test.change(c);
    auto written = store.write(c);
    ASSERT_FALSE(written.ok()) << test.what;
    EXPECT_EQ(written.error().kind, test.kind) << test.what;
  }
  EXPECT_FALSE(fs::exists(root_)) << "a refused write creates nothing";

  // The same fields at exactly their limits are accepted, which pins the checks from the other
  // side.
  auto at_limits = sample(std::string(32'767, 't'));
  at_limits.user_name.assign(513, 'u');
  at_limits.target_alias.assign(256, 'a');
  at_limits.comment.assign(256, 'c');
  at_limits.blob.assign(2'560, 7);
  ASSERT_TRUE(store.write(at_limits).ok());
  EXPECT_EQ(store.read(at_limits.target_name, credential_type_generic).value().blob, at_limits.blob);
}

TEST_F(CredentialStoreTest, WithoutAUserFolderEveryCallIsNoSession) {
  // With no folder given, all three calls answer no_session, which callers can tell apart from
  // not_found.
  CredentialStore store(std::nullopt);
  EXPECT_EQ(store.write(sample()).error().kind, CredentialFailure::no_session);
  EXPECT_EQ(kind_of(store.read("a.b", credential_type_generic)), CredentialFailure::no_session);
  EXPECT_EQ(store.remove("a.b", credential_type_generic).error().kind, CredentialFailure::no_session);
}

TEST_F(CredentialStoreTest, NoTargetReachesOutsideTheFolder) {
  CredentialStore store(folder_);
  // Parent steps, an absolute path, both kinds of separator, a non-ASCII letter and 5,000 slashes:
  // joined to the folder as they are, several of these would lead out of it.
  for (const std::string& target :
       std::vector<std::string>{"../../escape", "/etc/passwd", "..", "a/b\\c d.é", std::string(5'000, '/')}) {
    ASSERT_TRUE(store.write(sample(target)).ok()) << target;
    const auto file = *store.file_for(target, credential_type_generic);
    EXPECT_EQ(file.parent_path(), folder_) << target;
    // 255 bytes is the usual limit for one file name on Linux, so a long target cannot simply be
    // escaped character by character into its name.
    EXPECT_LE(file.filename().string().size(), 255u) << target;
    EXPECT_EQ(store.read(target, credential_type_generic).value().target_name, target);
  }
  std::size_t count = 0;
  for (const auto& e : fs::recursive_directory_iterator(root_)) count += e.is_regular_file() ? 1 : 0;
  // Five targets, five files: no two of them share a name, and nothing else was left anywhere
  // under root_.
  EXPECT_EQ(count, 5u);
}

TEST_F(CredentialStoreTest, DamagedOrMisplacedFilesFailAndStay) {
  CredentialStore store(folder_);
  ASSERT_TRUE(store.write(sample("a.service")).ok());
  const auto a = *store.file_for("a.service", credential_type_generic);
  const auto b = *store.file_for("b.service", credential_type_generic);
  // The copy still holds "a.service" inside, so read has to compare the content with what was
  // asked for and cannot go by the file name alone.
  fs::copy_file(a, b);  // a file under another credential's name is not that credential
  EXPECT_EQ(kind_of(store.read("b.service", credential_type_generic)), CredentialFailure::failed);

  // JSON cut off in the middle, written with the usual private mode so that only the content is at
  // fault.
  ASSERT_TRUE(write_file_atomic(a, "{\"type\":1", {.mode = 0600}).ok());
  const auto damaged = store.read("a.service", credential_type_generic);
  EXPECT_EQ(kind_of(damaged), CredentialFailure::failed);
  EXPECT_NE(damaged.error().detail.find("damaged"), std::string::npos);
  // A read that fails on a damaged file must leave it in place.
  EXPECT_TRUE(fs::exists(a));
}

TEST_F(CredentialStoreTest, ClosesAnOpenFolderAndRefusesALink) {
  // The folder exists before the store does and is opened to 0755; the write has to narrow it to
  // 0700.
  fs::create_directories(folder_);
  ::chmod(folder_.c_str(), 0755);
  CredentialStore store(folder_);
  ASSERT_TRUE(store.write(sample()).ok());
  EXPECT_EQ(mode_of(folder_), 0700u);

  const auto link = root_ / "linked";
  // The link leads to a working folder that holds this very credential, so the failures below can
  // only come from the link itself.
  fs::create_directory_symlink(folder_, link);
  CredentialStore linked(link);
  EXPECT_EQ(kind_of(linked.read(sample().target_name, credential_type_generic)), CredentialFailure::failed);
  EXPECT_EQ(linked.write(sample()).error().kind, CredentialFailure::failed);
}

}  // namespace
}  // namespace tivra::platform
