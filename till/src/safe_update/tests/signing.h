// Key pairs and signatures of the tests' own, made by Debian's minisign:
// each test signs with a key it made itself and points the till at its
// public half.
#pragma once

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "safe_update/tests/support.h"

namespace tivra::safe_update::testing {

inline std::string base64_of(std::string_view bytes) {
  if (sodium_init() < 0) return {};
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

struct SigningKey {
  fs::path secret;
  std::string public_b64;  // base64 of the public-key file, as the till's setting holds it

  // base64 of the signature file of `file` (prehashed, or legacy when asked).
  std::string sign(const fs::path& file, bool legacy = false) const {
    const fs::path sig = file.string() + ".minisig";
    fs::remove(sig);
    const std::string command = "minisign -S -s '" + secret.string() + "' -m '" + file.string() + "' -x '" +
                                sig.string() + "'" + (legacy ? " -l" : "") + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return base64_of(read_file(sig));
  }
};

inline SigningKey make_signing_key(const fs::path& dir, const std::string& name) {
  fs::create_directories(dir);
  const fs::path pub = dir / (name + ".pub"), secret = dir / (name + ".key");
  const std::string command =
      "minisign -G -f -W -p '" + pub.string() + "' -s '" + secret.string() + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return SigningKey{secret, base64_of(read_file(pub))};
}

}  // namespace tivra::safe_update::testing
