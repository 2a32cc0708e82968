/*
 * Runs CredentialAccount against a real credential store in a temporary folder, checking what
 * lands in the stored blob and how failures are worded. Each test gets its own folder; account()
 * opens a named account on the shared store, while plant_blob and blob_of go around it to write
 * and read raw bytes. Some tests put read_record, write_record and store_pin_verifier on top,
 * which separates bytes that do not decode, left in place, from text that does not parse, deleted
 * on read.
 */
#include "pin_store/credential_account.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pin_store/store.h"
#include "platform/atomic_file.h"

namespace tivra::offline_unlock {
namespace {

namespace fs = std::filesystem;

class CredentialAccountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs apart; a folder left by an aborted run with
    // the same id is cleared first.
    root_ = fs::temp_directory_path() / ("tivra-account-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    store_ = std::make_shared<const platform::CredentialStore>(root_ / "credentials");
  }
  void TearDown() override { fs::remove_all(root_); }

  CredentialAccount account(std::string_view name) { return CredentialAccount(store_, std::string(name)); }

  // Puts raw bytes in an account's blob, as another program might have left them.
  void plant_blob(std::string_view name, std::vector<std::uint8_t> blob) {
    // Starting from credential_entry gives the blob the same target name that account() looks up,
    // and skips the encoding that set performs.
    auto entry = credential_entry(name);
    ASSERT_TRUE(entry.ok());
    entry->blob = std::move(blob);
    ASSERT_TRUE(store_->write(*entry).ok());
  }

  std::vector<std::uint8_t> blob_of(std::string_view name) {
    auto read = store_->read(credential_entry(name)->target_name, platform::credential_type_generic);
    return read.value().blob;
  }

  fs::path root_;
  std::shared_ptr<const platform::CredentialStore> store_;
};

TEST_F(CredentialAccountTest, EntryHasTheLayoutOtherInstallationsRead) {
  auto entry = credential_entry("pin-verifier");
  ASSERT_TRUE(entry.ok());
  EXPECT_EQ(entry->type, 1u);
  EXPECT_EQ(entry->flags, 0u);
  EXPECT_EQ(entry->target_name, "pin-verifier.com.grendlaft.tivra.offline-unlock");
  EXPECT_EQ(entry->user_name, "pin-verifier");
  EXPECT_EQ(entry->persist, 3u);
  EXPECT_EQ(entry->target_alias, "");
  EXPECT_TRUE(entry->blob.empty());

  // The limit is on the name itself: 514 characters fail, while 500 pass even though the target
  // name with its suffix comes to 535.
  EXPECT_EQ(credential_entry(std::string(514, 'a')).error().message(),
            "Attribute 'user' is longer than platform limit of 513 chars");
  EXPECT_EQ(credential_entry(std::string(500, 'a')).ok(), true);
}

TEST_F(CredentialAccountTest, KeepsTextAsUtf16CodeUnits) {
  auto pin = account("pin-verifier");
  const std::string text = "{\"userId\":\"\xC3\xA9\xF0\x9F\x98\x80\"}";  // é and an emoji (a surrogate pair)
  ASSERT_TRUE(pin.set(text).ok());
  // Each code unit is stored low byte first: U+00E9 becomes E9 00, and U+1F600 becomes the pair
  // D83D DE00, stored as 3D D8 00 DE.
  const std::vector<std::uint8_t> expected = {'{', 0, '"', 0, 'u', 0, 's',  0, 'e',  0,    'r',  0,    'I', 0, 'd', 0,
                                              '"', 0, ':', 0, '"', 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE, '"', 0, '}', 0};
  EXPECT_EQ(blob_of("pin-verifier"), expected);
  EXPECT_EQ(**pin.get(), text);

  // 1,280 code units fit; one more does not, and the stored text stays.
  ASSERT_TRUE(pin.set(std::string(1'278, 'x') + "\xF0\x9F\x98\x80").ok());
  // The blob limit counts bytes: 1,278 letters and a surrogate pair make 1,280 units, or 2,560
  // bytes, and 1,281 letters make 2,562.
  auto over = pin.set(std::string(1'281, 'x'));
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().message(),
            "Attribute 'password encoded as UTF-16' is longer than platform limit of 2560 chars");
  // Read back as UTF-8 the emoji takes four bytes, so 1,278 + 4 gives 1,282.
  EXPECT_EQ(pin.get()->value().size(), 1'282u);
}

TEST_F(CredentialAccountTest, NothingStoredReadsAsNoneAndDeletesFine) {
  auto pin = account("pin-verifier");
  EXPECT_FALSE(pin.get()->has_value());
  EXPECT_TRUE(pin.remove().ok());
  ASSERT_TRUE(pin.set("x").ok());
  EXPECT_TRUE(pin.remove().ok());
  EXPECT_FALSE(pin.get()->has_value());
}

TEST_F(CredentialAccountTest, BlobsThatAreNotUtf16FailEveryReadAndStay) {
  // In turn: an odd number of bytes, a low surrogate with nothing before it, and a high surrogate
  // followed by a plain letter.
  for (auto blob : {std::vector<std::uint8_t>{'{', 0, '}'}, std::vector<std::uint8_t>{0x00, 0xDC, '}', 0},
                    std::vector<std::uint8_t>{0x3D, 0xD8, 'x', 0}}) {
    plant_blob("pin-verifier", blob);
    auto pin = account("pin-verifier");
    // A second read that gives the same error shows the first did not delete the credential:
    // read_record returns the store's error before it reaches the parse that can lead to removal.
    for (int read = 0; read < 2; ++read) {
      auto record = read_record(pin);
      ASSERT_FALSE(record.ok());
      EXPECT_EQ(record.error().message(), "Data is not UTF-8 encoded");
    }
    EXPECT_EQ(blob_of("pin-verifier"), blob) << "a credential that does not decode is not deleted";
  }
}

TEST_F(CredentialAccountTest, StoreFailuresBecomeTheStoresSentences) {
  CredentialAccount nowhere(std::make_shared<const platform::CredentialStore>(std::nullopt), "pin-verifier");
  EXPECT_TRUE(nowhere.get().error().message().starts_with("Couldn't access platform secure storage: "))
      << nowhere.get().error().message();
  EXPECT_TRUE(nowhere.set("x").error().message().starts_with("Couldn't access platform secure storage: "));

  fs::create_directories(root_);
  // A plain file where the store expects its folder makes each of the three calls fail.
  ASSERT_TRUE(platform::write_file_atomic(root_ / "credentials", "not a folder").ok());
  auto blocked = account("pin-verifier");
  EXPECT_TRUE(blocked.set("x").error().message().starts_with("Platform secure storage failure: "))
      << blocked.set("x").error().message();
  EXPECT_TRUE(blocked.get().error().message().starts_with("Platform secure storage failure: "));
  EXPECT_TRUE(blocked.remove().error().message().starts_with("Platform secure storage failure: "));
}

TEST_F(CredentialAccountTest, UnparsableTextIsDeletedOnRead) {
  const std::string members =
      R"("v":1,"userId":"u","salt":"","hash":"","iterations":1,"pinLength":4,"createdAtMs":0,"failures":0)";
  auto pin = account("pin-verifier");
  // Refused in turn for a missing member, a member given twice, text after the object, and a
  // fractional failures value in the array form.
  for (const std::string& text : std::vector<std::string>{
           "{" + members + "}", "{" + members + R"(,"lockedUntilMs":0,"v":1})",
           "{" + members + R"(,"lockedUntilMs":0} trailing)", std::string(R"([1,"u","","",1,4,0,0.5,0])")}) {
    ASSERT_TRUE(pin.set(text).ok());
    auto record = read_record(pin);
    ASSERT_TRUE(record.ok()) << text;
    EXPECT_FALSE(record->has_value()) << text;
    EXPECT_FALSE(pin.get()->has_value()) << text;
  }

  // An unknown member reads, and is gone at the next write.
  ASSERT_TRUE(pin.set("{" + members + R"(,"lockedUntilMs":0,"note":"x"})").ok());
  auto record = read_record(pin);
  ASSERT_TRUE(record.ok() && record->has_value());
  ASSERT_TRUE(write_record(pin, **record).ok());
  EXPECT_EQ(**pin.get(), serialize_record(**record));
}

TEST_F(CredentialAccountTest, OneStoreWritesBothAccountsAlikeAndOnlyVerifiers) {
  auto pin = account(pin_verifier_account);
  auto recovery = account(recovery_verifier_account);
  VerifierStore* const stores[] = {&pin, &recovery};
  const std::string user = "O\"Brien";
  ASSERT_TRUE(store_pin_verifier(stores, user, "583920", 1'765'000'000'000, 10).ok());
  // Both texts come from one record, with one salt and hash, so the blobs match byte for byte.
  EXPECT_EQ(blob_of("pin-verifier"), blob_of("recovery-verifier"));
  const std::string text = **pin.get();
  EXPECT_NE(text.find(R"("userId":"O\"Brien")"), std::string::npos) << text;
  EXPECT_EQ(text.find("583920"), std::string::npos) << "the PIN itself is never stored";
  EXPECT_EQ((**read_record(recovery)).userId, user);

  for (const auto& file : fs::directory_iterator(root_ / "credentials")) {
    struct stat st {};
    ASSERT_EQ(::stat(file.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << file.path();
  }
}

}  // namespace
}  // namespace tivra::offline_unlock
