// The shop's build: only the key it was built with.
#include "net/update_key.h"

namespace tivra::safe_update {

std::string trusted_update_key(std::string built_in) { return built_in; }

bool update_key_from_environment() { return false; }

}  // namespace tivra::safe_update
