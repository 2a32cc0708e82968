/*
 * Runs the file-backed Store in a fresh temporary folder and checks what its callers build on:
 * types and bytes that survive into another Store, case-blind names, key files that stay in one
 * folder, and damage that is reported. The last test covers the UTF-16LE conversion by itself.
 */
#include "platform/registry_values.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

namespace tivra::platform::registry {
namespace {

namespace stdfs = std::filesystem;

class RegistryStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's in place, so it needs a writable string, and that
    // string is the folder's path afterwards.
    std::string pattern = (stdfs::temp_directory_path() / "tivra-registry-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { stdfs::remove_all(root_); }
  stdfs::path root_;
};

constexpr const char* run_once = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

TEST_F(RegistryStore, KeepsTypesAndBytesAcrossStores) {
  Store store(root_);
  // The length is given because the data starts with a zero byte, where a plain C string would
  // end.
  const Value binary{ValueType::binary, std::string("\x00\x01\xff", 3)};
  ASSERT_TRUE(store.set(run_once, "Blob", binary));
  ASSERT_TRUE(store.set_string(run_once, "Text", "caf\xc3\xa9 \xf0\x9f\x98\x80"));
  // A second Store on the same root shows that the values live in the files and not in the first
  // object.
  Store again(root_);
  auto blob = again.get(run_once, "blob");  // names compare without regard to case
  ASSERT_TRUE(blob && *blob);
  EXPECT_EQ(**blob, binary);
  auto text = again.get("SOFTWARE\\microsoft\\Windows\\CurrentVersion\\RunOnce", "Text");
  ASSERT_TRUE(text && *text);
  EXPECT_EQ((*text)->type, ValueType::sz);
  // c a f é blank, then a surrogate pair, then the terminating zero unit.
  EXPECT_EQ((*text)->data, std::string("c\0a\0f\0\xe9\0 \0\x3d\xd8\x00\xde\0\0", 16));
  EXPECT_EQ(utf8_from_utf16le((*text)->data), "caf\xc3\xa9 \xf0\x9f\x98\x80");
}

TEST_F(RegistryStore, SetReplacesAndRemoveReportsWhetherThereWasAValue) {
  Store store(root_);
  ASSERT_TRUE(store.set_string(run_once, "A", "one"));
  ASSERT_TRUE(store.set_string(run_once, "B", "two"));
  ASSERT_TRUE(store.set_string(run_once, "a", "three"));
  auto names = store.names(run_once);
  ASSERT_TRUE(names);
  // Setting "a" replaced the value of "A" but kept its place and its first spelling.
  EXPECT_EQ(*names, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(utf8_from_utf16le((*store.get(run_once, "A"))->data), "three");
  auto removed = store.remove(run_once, "A");
  ASSERT_TRUE(removed);
  EXPECT_TRUE(*removed);
  // The call succeeds while its answer is false; a missing value or key is not an error.
  removed = store.remove(run_once, "A");
  ASSERT_TRUE(removed);
  EXPECT_FALSE(*removed);
  removed = store.remove("Software\\Nothing", "A");
  ASSERT_TRUE(removed);
  EXPECT_FALSE(*removed);
  auto absent = store.get("Software\\Nothing", "A");
  ASSERT_TRUE(absent);
  EXPECT_FALSE(*absent);
}

TEST_F(RegistryStore, KeyNamesStayInsideTheStore) {
  Store store(root_);
  for (const char* key : {"..\\..\\etc", "../../etc/passwd", "/abs", "."}) {
    const auto file = store.key_file(key);
    // The parent must be exactly this folder, so a whole key path becomes one file name,
    // separators and dots included.
    EXPECT_EQ(file.parent_path(), root_ / "HKCU") << key;
  }
}

TEST_F(RegistryStore, ADamagedKeyFileIsAnErrorNotAnEmptyKey) {
  Store store(root_);
  ASSERT_TRUE(store.set_string(run_once, "A", "x"));
  // Well-formed JSON of the wrong shape: a number where the values belong.
  std::ofstream(store.key_file(run_once), std::ios::trunc) << "{\"values\": 5}";
  EXPECT_FALSE(store.get(run_once, "A"));
  // Setting must fail as well, because a key file is rewritten whole and going ahead would replace
  // the damaged content.
  EXPECT_FALSE(store.set_string(run_once, "A", "y"));
}

TEST(Utf16Text, RefusesBytesThatAreNoUtf16) {
  EXPECT_FALSE(utf8_from_utf16le(std::string("a", 1)));
  // 0xDC00 is a low surrogate with no high one before it; the next case is 0xD800, a high one
  // followed by a plain letter.
  EXPECT_FALSE(utf8_from_utf16le(std::string("\x00\xdc\0\0", 4)));
  EXPECT_FALSE(
      utf8_from_utf16le(std::string("\x00\xd8"
                                    "a\0",
                                    4)));
  // Reading ends at the first zero unit, so the "b" behind it is dropped.
  EXPECT_EQ(utf8_from_utf16le(std::string("a\0\0\0b\0", 6)), "a");
  EXPECT_EQ(utf16le_string_bytes(""), std::string(2, '\0'));
}

}  // namespace
}  // namespace tivra::platform::registry
