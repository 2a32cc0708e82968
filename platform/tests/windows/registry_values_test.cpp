// Registry values on Windows: what the store writes is what the registry's
// own calls read, and the other way round, with types, bytes and names
// kept; each case works under a key of its own.
#include "platform/registry_values.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/tests/windows/test_folder.h"

namespace tivra::platform::registry {
namespace {

// A real key of the user's, shared with other programs, so the case that writes here picks a value
// name of its own and leaves the key in place.
constexpr const char* run_once = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// The process id and the case's name keep runs and cases apart, and let a case delete its whole
// key at the end without touching another's. Needs a running case, as current_test_info() is null
// outside one.
std::string own_key() {
  return "Software\\tivra tests\\" + std::to_string(::GetCurrentProcessId()) + "\\" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// The byte count of the UTF-8 text is an upper bound for its UTF-16 units; the result is then cut
// to the units really written.
std::wstring wide(std::string_view utf8) {
  std::wstring out(utf8.size(), L'\0');
  out.resize(static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                                            out.data(), static_cast<int>(out.size()))));
  return out;
}

// A REG_SZ as the registry's own reader gives it.
std::wstring system_string(const std::string& key, const std::string& name) {
  // The size passed in counts bytes, not letters: 512 units are 1,024 bytes.
  wchar_t text[512];
  DWORD size = sizeof text;
  // RRF_RT_REG_SZ makes the call fail for a value of another type, and RegGetValueW sees to the
  // closing zero, so the buffer can be returned as a plain string. A missing value comes back as
  // "(none)", which the RunOnce case takes as proof of removal.
  if (::RegGetValueW(HKEY_CURRENT_USER, wide(key).c_str(), wide(name).c_str(), RRF_RT_REG_SZ, nullptr, text, &size) !=
      ERROR_SUCCESS)
    return L"(none)";
  return text;
}

// The same UTF-8 bytes as char, the type the store's calls take. The source is constexpr, so this
// does not depend on the order in which globals are set up.
const std::string arabic_text(reinterpret_cast<const char*>(testing::arabic_words.data()),
                              testing::arabic_words.size());

TEST(WindowsRegistry, KeepsTypesAndBytesAndTheSystemReadsThem) {
  Store store(*default_root());
  const std::string key = own_key();
  // The lengths are spelled out because a string built from the literal alone would end at its
  // first zero byte.
  const Value binary{ValueType::binary, std::string("\x00\x01\xff", 3)};
  // Lowest byte first: 2A 00 00 00 is 42, the number the system's own call must give below.
  const Value dword{ValueType::dword, std::string("\x2a\0\0\0", 4)};
  const Value qword{ValueType::qword, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)};
  ASSERT_TRUE(store.set(key, "Binary", binary).ok());
  ASSERT_TRUE(store.set(key, "Count", dword).ok());
  ASSERT_TRUE(store.set(key, "Big", qword).ok());
  ASSERT_TRUE(store.set_string(key, "Folder", "C:\\" + arabic_text + "\\tivra.exe --restore").ok());

  EXPECT_EQ(store.get(key, "binary")->value(), binary);  // names compare without case
  EXPECT_EQ(store.get(key, "Count")->value(), dword);
  EXPECT_EQ(store.get(key, "Big")->value(), qword);
  // Two layers: the result says whether the call worked, the optional inside whether there is such
  // a value.
  auto folder = store.get(key, "Folder");
  ASSERT_TRUE(folder.ok() && folder->has_value());
  EXPECT_EQ((*folder)->type, ValueType::sz);
  EXPECT_EQ(utf8_from_utf16le((*folder)->data), "C:\\" + arabic_text + "\\tivra.exe --restore");
  EXPECT_EQ(system_string(key, "Folder"), wide("C:\\" + arabic_text + "\\tivra.exe --restore"));
  DWORD count = 0, size = sizeof count;
  ASSERT_EQ(::RegGetValueW(HKEY_CURRENT_USER, wide(key).c_str(), L"Count", RRF_RT_REG_DWORD, nullptr, &count, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(count, 42u);
  // The registry lists names in an order of its own.
  auto names = *store.names(key);
  // Sorted so that the comparison doesn't rest on the registry's order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Big", "Binary", "Count", "Folder"}));

  // And what the system writes, the store reads.
  const std::wstring written = L"\u0639 x";
  // The size of a REG_SZ is in bytes and includes the closing zero: (3 + 1) * 2 = 8.
  ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, wide(key).c_str(), L"FromSystem", REG_SZ, written.c_str(),
                              static_cast<DWORD>((written.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  EXPECT_EQ(utf8_from_utf16le(store.get(key, "FromSystem")->value().data), "\xd8\xb9 x");
  ::RegDeleteTreeW(HKEY_CURRENT_USER, wide(key).c_str());
}

TEST(WindowsRegistry, SetReplacesAndRemoveSaysWhetherThereWasAValue) {
  Store store(*default_root());
  const std::string key = own_key();
  EXPECT_FALSE(store.get(key, "Missing")->has_value());
  // Removing from a key that doesn't exist succeeds and answers false; likewise names() below
  // answers an empty list, not an error.
  EXPECT_FALSE(*store.remove(key, "Missing"));  // no such key yet
  EXPECT_TRUE(store.names(key)->empty());
  ASSERT_TRUE(store.set_string(key, "Check", "one").ok());
  ASSERT_TRUE(store.set_string(key, "CHECK", "two").ok());
  // Both spellings are one value: the second write replaced the text but kept the name as first
  // written.
  EXPECT_EQ(*store.names(key), std::vector<std::string>{"Check"});
  EXPECT_EQ(system_string(key, "Check"), L"two");
  EXPECT_FALSE(*store.remove(key, "Other"));
  EXPECT_TRUE(*store.remove(key, "check"));
  EXPECT_FALSE(store.get(key, "Check")->has_value());
  EXPECT_FALSE(*store.remove(key, "Check"));
  ::RegDeleteTreeW(HKEY_CURRENT_USER, wide(key).c_str());
}

TEST(WindowsRegistry, TheOneShotValueUnderRunOnce) {
  Store store(*default_root());
  const std::string name = "TivraTest" + std::to_string(::GetCurrentProcessId());
  // Windows runs what stands under RunOnce at the next sign-in, so the value must be removed again
  // before the case ends.
  ASSERT_TRUE(store.set_string(run_once, name, "\"C:\\x y\\tivra-recovery.exe\" --resume-restore").ok());
  EXPECT_EQ(system_string(run_once, name), L"\"C:\\x y\\tivra-recovery.exe\" --resume-restore");
  EXPECT_TRUE(*store.remove(run_once, name));
  EXPECT_EQ(system_string(run_once, name), L"(none)");
}

TEST(WindowsRegistry, OnlyTheTwoHivesAreStores) {
  // The machine's hive is only read here, and a key that isn't there is an empty answer, not an
  // error.
  Store machine(std::filesystem::path("HKEY_LOCAL_MACHINE"));
  auto missing = machine.get("Software\\tivra tests\\no such key", "DisplayVersion");
  ASSERT_TRUE(missing.ok()) << missing.error().message();
  EXPECT_FALSE(missing->has_value());
  // A folder is accepted as a root when the store is built; the refusal comes from each call.
  Store folder(std::filesystem::path("C:\\users\\registry"));
  EXPECT_FALSE(folder.get(run_once, "x").ok());
  EXPECT_FALSE(folder.set_string(run_once, "x", "y").ok());
  EXPECT_FALSE(folder.remove(run_once, "x").ok());
  EXPECT_FALSE(folder.names(run_once).ok());
}

TEST(Utf16Text, RefusesBytesThatAreNoUtf16) {
  // One byte is half a UTF-16 unit.
  EXPECT_FALSE(utf8_from_utf16le(std::string("a", 1)));
  // The first unit is DC00, the second half of a surrogate pair with no first half before it.
  EXPECT_FALSE(utf8_from_utf16le(std::string("\x00\xdc\0\0", 4)));
  // The text ends at the first zero unit, so the b after it is dropped.
  EXPECT_EQ(utf8_from_utf16le(std::string("a\0\0\0b\0", 6)), "a");
  // An empty string still has its closing zero, one unit of two bytes.
  EXPECT_EQ(utf16le_string_bytes(""), std::string(2, '\0'));
}

}  // namespace
}  // namespace tivra::platform::registry
