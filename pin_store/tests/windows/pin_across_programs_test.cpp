// The offline PIN across the two programs on Windows: a verifier the till's
// part keeps in the system's credential manager is found and checked by the
// recovery tool's part, another process with no state of the first, and the
// stored blob is the record's text as UTF-16, as the system keeps a password.
#include <windows.h>

#include <wincred.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "pin_store/credential_account.h"
#include "platform/process.h"

namespace tivra::offline_unlock {
namespace {

namespace fs = std::filesystem;

fs::path pin_programs() {
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  return fs::path(self).parent_path() / "tivra_pin_store_programs.exe";
}

int run(std::vector<std::string> args) {
  auto code = platform::run_to_end({.program = pin_programs(), .args = std::move(args)});
  EXPECT_TRUE(code.ok()) << code.error().message();
  return code.ok() ? *code : -1;
}

enum Outcome { unlocked = 0, wrong = 1, wiped = 3, unavailable = 4 };

TEST(WindowsPinAcrossPrograms, TheRecoveryToolChecksWhatTheTillKept) {
  ASSERT_EQ(run({"keep", "user-7", "4821"}), 0);

  // The recovery copy is the record's text in the system's store.
  const std::string target = std::string(recovery_verifier_account) + "." + std::string(service_name);
  PCREDENTIALW stored = nullptr;
  ASSERT_TRUE(::CredReadW(std::wstring(target.begin(), target.end()).c_str(), CRED_TYPE_GENERIC, 0, &stored));
  const std::wstring text(reinterpret_cast<const wchar_t*>(stored->CredentialBlob),
                          stored->CredentialBlobSize / sizeof(wchar_t));
  EXPECT_EQ(std::wstring(stored->UserName), L"recovery-verifier");
  ::CredFree(stored);
  const auto record = nlohmann::json::parse(std::string(text.begin(), text.end()), nullptr, false);
  ASSERT_TRUE(record.is_object()) << "the blob is no record";
  EXPECT_EQ(record.value("userId", ""), "user-7");
  EXPECT_FALSE(record.contains("pin"));

  EXPECT_EQ(run({"check", "user-7", "4821"}), unlocked);
  EXPECT_EQ(run({"check", "someone-else", "4821"}), unavailable);
  // Each wrong attempt is written down before the next program reads it:
  // the fifth deletes the verifier, after which no PIN opens it.
  for (int attempt = 1; attempt < 5; ++attempt) EXPECT_EQ(run({"check", "user-7", "0000"}), wrong) << attempt;
  EXPECT_EQ(run({"check", "user-7", "0000"}), wiped);
  EXPECT_EQ(run({"check", "user-7", "4821"}), unavailable);
}

}  // namespace
}  // namespace tivra::offline_unlock
