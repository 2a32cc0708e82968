// The build for tests: TIVRA_UPDATER_PUBKEY replaces the built-in key.
#include <cstdlib>

#include "core/utf8.h"
#include "net/update_key.h"

namespace tivra::safe_update {

std::string trusted_update_key(std::string built_in) {
  const char* value = std::getenv("TIVRA_UPDATER_PUBKEY");
  if (value == nullptr || *value == '\0' || !utf8::is_valid(value)) return built_in;
  return value;
}

bool update_key_from_environment() { return true; }

}  // namespace tivra::safe_update
