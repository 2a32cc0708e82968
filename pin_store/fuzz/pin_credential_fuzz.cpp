// Arbitrary bytes as the credential file of the PIN verifier's account, read
// as the till reads it: the credential store's file, then the blob's UTF-16
// text, then the record. A file the store accepts must come back the same
// after the store writes it again (where the store's own limits let it), and
// a text read from the account must come back the same after it is stored.
// The store's folder is a private one in memory (/dev/shm where there is
// one), made once per process.
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "pin_store/credential_account.h"
#include "pin_store/record.h"
#include "tools/fuzz/fuzz_checks.h"

namespace {

using namespace tivra;
using fuzz::expect;

std::filesystem::path private_folder() {
  static std::string made;
  const std::filesystem::path shm = "/dev/shm";
  const auto parent = ::access(shm.c_str(), W_OK) == 0 ? shm : std::filesystem::temp_directory_path();
  made = (parent / "tivra-pin-credential-fuzz-XXXXXX").string();
  expect(::mkdtemp(made.data()) != nullptr, "no private folder for the credential store");
  std::atexit([] { std::filesystem::remove_all(made); });
  return made;
}

const platform::CredentialStore& store() {
  static const platform::CredentialStore store(private_folder() / "credentials");
  return store;
}

const platform::Credential& account_entry() {
  static const platform::Credential entry = *offline_unlock::credential_entry(offline_unlock::pin_verifier_account);
  return entry;
}

void put_file(std::string_view bytes) {
  std::filesystem::create_directories(*store().folder());
  const auto path = *store().file_for(account_entry().target_name, account_entry().type);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  expect(fd >= 0, "the credential file cannot be written");
  expect(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()),
         "the credential file cannot be written");
  ::close(fd);
}

std::optional<platform::Credential> read_credential() {
  auto read = store().read(account_entry().target_name, account_entry().type);
  if (!read) {
    expect(read.error().kind != platform::CredentialFailure::not_found,
           "the store finds no credential where its file is");
    fuzz::expect_reason(read.error().detail);
    return std::nullopt;
  }
  return std::move(read).value();
}

bool same(const platform::Credential& a, const platform::Credential& b) {
  return a.type == b.type && a.flags == b.flags && a.target_name == b.target_name && a.user_name == b.user_name &&
         a.blob == b.blob && a.persist == b.persist && a.target_alias == b.target_alias && a.comment == b.comment;
}

// The store reads more than it writes (any flags, any user name); where it
// writes, what it wrote reads back the same.
void expect_store_round_trip(const platform::Credential& read) {
  if (!store().write(read)) return;
  const auto again = read_credential();
  expect(again && same(*again, read), "a credential changed on its way through the store");
}

void expect_account_round_trip(const std::string& text) {
  if (!offline_unlock::set_credential(store(), offline_unlock::pin_verifier_account, text).ok()) return;
  const auto again = offline_unlock::get_credential(store(), offline_unlock::pin_verifier_account);
  expect(again.ok() && again->has_value() && **again == text, "a stored text changed on its way through the account",
         text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  put_file(fuzz::bytes_of(data, size));
  const auto credential = read_credential();
  if (!credential) return 0;
  const auto text = offline_unlock::get_credential(store(), offline_unlock::pin_verifier_account);
  if (!text.ok()) fuzz::expect_reason(text.error().message());
  expect_store_round_trip(*credential);
  if (!text.ok()) return 0;
  expect(text->has_value(), "the account reads as empty where its credential is");
  (void)offline_unlock::parse_record(**text);
  expect_account_round_trip(**text);
  return 0;
}
