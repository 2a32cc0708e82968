// The trusted update key, in whichever build of it this program links: a
// shop's build keeps its own key whatever TIVRA_UPDATER_PUBKEY says; the
// build for tests takes the variable's key when it is a usable text.
#include "net/update_key.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace tivra::safe_update {
namespace {

TEST(TrustedUpdateKey, OnlyABuildForTestsLetsTheEnvironmentReplaceTheBuiltInKey) {
  const bool from_environment = update_key_from_environment();
  const struct {
    std::optional<const char*> variable;
    bool usable;
  } cases[] = {
      {std::nullopt, false},
      {"", false},
      {"\xC3\x28 not UTF-8", false},
      {"a key of the tests' own", true},
  };
  for (const auto& c : cases) {
    if (c.variable) ::setenv("TIVRA_UPDATER_PUBKEY", *c.variable, 1);
    else ::unsetenv("TIVRA_UPDATER_PUBKEY");
    const std::string expected = from_environment && c.usable ? *c.variable : "the built-in key";
    EXPECT_EQ(trusted_update_key("the built-in key"), expected) << c.variable.value_or("(unset)");
  }
  ::unsetenv("TIVRA_UPDATER_PUBKEY");
}

}  // namespace
}  // namespace tivra::safe_update
