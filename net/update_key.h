// The minisign public key that update packages and installers must be signed
// with. A shop's build trusts only the key it was built with, whatever the
// environment says, since whoever can set a variable for the till could
// otherwise have it install a package of their own. A build made for tests
// (CMake option TIVRA_TEST_UPDATE_KEY) takes TIVRA_UPDATER_PUBKEY instead,
// when it is set, not empty and valid UTF-8, so the tests can sign packages
// with keys of their own. The choice is made when the program is linked: it
// links one of the two sources behind this header.
#pragma once

#include <string>

namespace tivra::safe_update {

// The key to trust: the built-in one, or in a build for tests the
// environment's.
std::string trusted_update_key(std::string built_in);

// Whether this build reads TIVRA_UPDATER_PUBKEY at all.
bool update_key_from_environment();

}  // namespace tivra::safe_update
