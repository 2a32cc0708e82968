// The credential store on Windows is the system's credential manager: what
// the store writes the system's calls read, and the other way round; the
// rules refuse a bad credential before the system sees it. Each case works
// on targets of its own.
#include "platform/credential_store.h"

#include <windows.h>

#include <wincred.h>

#include <gtest/gtest.h>

#include "platform/tests/windows/test_folder.h"

namespace tivra::platform {
namespace {

// Joins the process id and the running case's name, so cases and test programs running side by
// side never share a target: in process 4120 the second case gets
// "pin-verifier.4120.RemovedOrMissingIsNotFound". Call it only from inside a case, since
// current_test_info() is null elsewhere.
std::string own_target(std::string_view what = "pin-verifier") {
  return std::string(what) + "." + std::to_string(::GetCurrentProcessId()) + "." +
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// UTF-16 never takes more units than UTF-8 takes bytes, so a buffer of utf8.size() units is large
// enough; the resize then cuts it to the count the system answers. The two bytes D8 B9 become one
// unit.
std::wstring wide(std::string_view utf8) {
  std::wstring out(utf8.size(), L'\0');
  out.resize(static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                                            out.data(), static_cast<int>(out.size()))));
  return out;
}

// A credential that keeps every rule, for the cases to store or to break. The zero bytes in the
// blob would expose a copy that stops at the first zero, and the Arabic comment one that loses
// letters outside ASCII.
Credential sample(std::string target) {
  Credential c;
  c.target_name = std::move(target);
  c.user_name = "pin-verifier";
  c.blob = {'{', 0, '}', 0};
  c.comment = std::string(reinterpret_cast<const char*>(testing::arabic_words.data()), testing::arabic_words.size());
  return c;
}

// A store that has a user folder; the last case builds one without and gets no_session from every
// call.
CredentialStore user_store() { return CredentialStore(std::filesystem::path("C:\\users\\x\\credentials")); }

TEST(WindowsCredentialStore, WritesReadsAndReplacesInTheSystemStore) {
  const auto store = user_store();
  auto c = sample(own_target());
  ASSERT_TRUE(store.write(c).ok());
  auto read = store.read(c.target_name, credential_type_generic);
  ASSERT_TRUE(read.ok()) << read.error().message();
  EXPECT_EQ(read->blob, c.blob);
  EXPECT_EQ(read->user_name, c.user_name);
  EXPECT_EQ(read->comment, c.comment);
  // sample() sets no persistence, so this is the default of Credential coming back.
  EXPECT_EQ(read->persist, credential_persist_enterprise);

  // It is the system's own credential.
  PCREDENTIALW system = nullptr;
  // CredReadW allocates the entry together with its strings and blob, so everything is compared
  // before CredFree gives the memory back.
  ASSERT_TRUE(::CredReadW(wide(c.target_name).c_str(), CRED_TYPE_GENERIC, 0, &system));
  EXPECT_EQ(std::wstring(system->UserName), L"pin-verifier");
  EXPECT_EQ(std::vector<std::uint8_t>(system->CredentialBlob, system->CredentialBlob + system->CredentialBlobSize),
            c.blob);
  ::CredFree(system);

  // Six bytes where there were four: a replacement that kept the old length would be noticed.
  c.blob = {'[', 0, ']', 0, 'x', 0};
  ASSERT_TRUE(store.write(c).ok());
  EXPECT_EQ(store.read(c.target_name, credential_type_generic)->blob, c.blob);

  // And what the system writes, the store reads.
  const std::string other = own_target("written by the system");
  std::wstring target = wide(other);
  BYTE secret[] = {1, 2, 3};
  // UserName and Comment stay null here, so the store must also cope with an entry that lacks
  // them.
  CREDENTIALW entry{};
  entry.Type = CRED_TYPE_GENERIC;
  entry.TargetName = target.data();
  entry.CredentialBlobSize = sizeof secret;
  entry.CredentialBlob = secret;
  entry.Persist = CRED_PERSIST_LOCAL_MACHINE;
  ASSERT_TRUE(::CredWriteW(&entry, 0));
  EXPECT_EQ(store.read(other, credential_type_generic)->blob, (std::vector<std::uint8_t>{1, 2, 3}));
  // Stored credentials outlive the process, so the case removes both of its own.
  EXPECT_TRUE(store.remove(other, credential_type_generic).ok());
  EXPECT_TRUE(store.remove(c.target_name, credential_type_generic).ok());
}

TEST(WindowsCredentialStore, RemovedOrMissingIsNotFound) {
  const auto store = user_store();
  const auto c = sample(own_target());
  // Nothing has been written yet: a target that never existed and one that was removed give the
  // same failure.
  EXPECT_EQ(store.read(c.target_name, credential_type_generic).error().kind, CredentialFailure::not_found);
  EXPECT_EQ(store.remove(c.target_name, credential_type_generic).error().kind, CredentialFailure::not_found);
  ASSERT_TRUE(store.write(c).ok());
  // The type is part of the name: a generic credential is no other type's.
  EXPECT_EQ(store.read(c.target_name, 2).error().kind, CredentialFailure::not_found);
  ASSERT_TRUE(store.remove(c.target_name, credential_type_generic).ok());
  EXPECT_EQ(store.read(c.target_name, credential_type_generic).error().kind, CredentialFailure::not_found);
}

TEST(WindowsCredentialStore, RefusesBrokenLimitsBeforeTheSystemSeesThem) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(Credential&);
    CredentialFailure kind;
  };
  // Each row breaks a single rule of a sound sample. The lengths are one past the limit: 514 where
  // the system allows a user name of 513, and 2,561 where a blob may have 2,560 bytes. The byte C3
  // opens a two-byte UTF-8 sequence that never ends.
  const Case cases[] = {
      {"empty target", [](Credential& c) { c.target_name.clear(); }, CredentialFailure::invalid_parameter},
      {"long user", [](Credential& c) { c.user_name.assign(514, 'u'); }, CredentialFailure::invalid_parameter},
      {"long blob", [](Credential& c) { c.blob.assign(2'561, 0); }, CredentialFailure::invalid_parameter},
      {"bad UTF-8", [](Credential& c) { c.user_name = "\xC3"; }, CredentialFailure::invalid_parameter},
      {"flags", [](Credential& c) { c.flags = 4; }, CredentialFailure::invalid_flags},
      {"persistence", [](Credential& c) { c.persist = 4; }, CredentialFailure::invalid_parameter},
      {"type", [](Credential& c) { c.type = 0; }, CredentialFailure::invalid_parameter},
  };
  const auto store = user_store();
  const std::string target = own_target();
  for (const auto& test : cases) {
    // A new sample for each row, so that one row's damage can't cause the next row's refusal.
    auto c = sample(target);
    test.change(c);
    auto written = store.write(c);
    ASSERT_FALSE(written.ok()) << test.what;
    EXPECT_EQ(written.error().kind, test.kind) << test.what;
  }
  // Every row but the first keeps this target, so one read covers them together; it must come
  // before the write below, which does store something.
  EXPECT_EQ(store.read(target, credential_type_generic).error().kind, CredentialFailure::not_found)
      << "a refused write writes nothing";
  auto at_limit = sample(target);
  // Exactly 2,560 bytes are accepted, which with the 2,561 refused above fixes the limit from both
  // sides.
  at_limit.blob.assign(2'560, 7);
  ASSERT_TRUE(store.write(at_limit).ok());
  EXPECT_EQ(store.read(target, credential_type_generic)->blob, at_limit.blob);
  EXPECT_TRUE(store.remove(target, credential_type_generic).ok());
}

TEST(WindowsCredentialStore, WithoutAUserFolderEveryCallIsNoSession) {
  // The sample is sound, so the refusal can only come from the absent folder. A fixed target will
  // do, as nothing gets stored.
  CredentialStore store(std::nullopt);
  EXPECT_EQ(store.write(sample("a.b")).error().kind, CredentialFailure::no_session);
  EXPECT_EQ(store.read("a.b", credential_type_generic).error().kind, CredentialFailure::no_session);
  EXPECT_EQ(store.remove("a.b", credential_type_generic).error().kind, CredentialFailure::no_session);
}

}  // namespace
}  // namespace tivra::platform
