// The two programs' parts of the offline PIN, each run as a process of its
// own by the test: "keep <user> <pin>" stores the verifiers as the till does
// after an online sign-in (both accounts, in the user's credential store);
// "check <user> <pin>" makes one attempt against the recovery copy with the
// recovery tool's policy. The exit code is the outcome: 0 unlocked, 1
// wrong, 2 locked out, 3 wiped, 4 unavailable, 10 and up a failure.
#include <chrono>
#include <cstdio>
#include <string>

#include "pin_store/credential_account.h"
#include "pin_store/store.h"

namespace {

using namespace tivra::offline_unlock;

// The recovery tool's policy: usable for 30 days, the fifth counted failure
// deletes the verifier.
constexpr UnlockPolicy recovery_policy{recovery_fresh_ms, 5, 5};
// Few rounds, so the test stays quick; the count is stored in the record
// and read back by the checking program.
constexpr std::uint32_t test_rounds = 1'000;

std::int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::shared_ptr<const tivra::platform::CredentialStore> user_store() {
  return std::make_shared<const tivra::platform::CredentialStore>(tivra::platform::CredentialStore::for_current_user());
}

int keep(const std::string& user, const std::string& pin) {
  CredentialAccount till(user_store(), std::string(pin_verifier_account));
  CredentialAccount recovery(user_store(), std::string(recovery_verifier_account));
  VerifierStore* const stores[] = {&till, &recovery};
  auto kept = store_pin_verifier(stores, user, pin, now_ms(), test_rounds);
  if (!kept) std::fprintf(stderr, "%s\n", kept.error().message().c_str());
  return kept ? 0 : 10;
}

int check(const std::string& user, const std::string& pin) {
  CredentialAccount recovery(user_store(), std::string(recovery_verifier_account));
  auto outcome = verify_pin(recovery_policy, recovery, user, pin, now_ms());
  if (!outcome) {
    std::fprintf(stderr, "%s\n", outcome.error().message().c_str());
    return 11;
  }
  return static_cast<int>(outcome->kind);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 12;
  const std::string mode = argv[1];
  if (mode == "keep") return keep(argv[2], argv[3]);
  if (mode == "check") return check(argv[2], argv[3]);
  return 12;
}
