// A verifier store in memory whose calls can be made to fail, for tests of
// the PIN operations.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pin_store/credential_account.h"
#include "pin_store/record.h"

namespace tivra::offline_unlock::testing {

class MemoryStore : public VerifierStore {
 public:
  Result<std::optional<std::string>> get() override {
    if (!get_error.empty()) return error(get_error);
    return text;
  }
  Result<void> set(std::string_view t) override {
    ++sets;
    if (sets == fail_set) return error("the store refused the write");
    text = std::string(t);
    written.push_back(text.value());
    return {};
  }
  Result<void> remove() override {
    ++removes;
    if (!remove_error.empty()) return error(remove_error);
    text.reset();
    return {};
  }

  Record record() const { return parse_record(text.value()).value(); }

  std::optional<std::string> text;
  std::vector<std::string> written;  // every text set, in order
  int sets = 0;
  int removes = 0;
  int fail_set = 0;  // the set whose running number (see `sets`) this is fails
  std::string get_error;
  std::string remove_error;
};

}  // namespace tivra::offline_unlock::testing
