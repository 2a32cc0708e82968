// The hashing both builds do through their own system's library gives the
// published answers (FIPS 180-2 for SHA-256, RFC 7914 for PBKDF2 with
// HMAC-SHA-256), so a file hashed or a PIN key derived on one system
// matches the other's.
#include "platform/crypto.h"

#include <gtest/gtest.h>

#include <string>

namespace tivra::platform::crypto {
namespace {

// Two lowercase digits per byte, high half first: 0xe3 gives "e3", and 0x0a keeps its leading zero
// as "0a".
std::string hex(std::span<const std::uint8_t> bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (const auto b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

TEST(Crypto, Sha256GivesThePublishedDigestsInAnyPieces) {
  // Finishing without any update gives the digest of the empty message.
  Sha256 empty;
  EXPECT_EQ(hex(*empty.finish()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  Sha256 abc;
  abc.update("a", 1);
  abc.update("bc", 2);
  EXPECT_EQ(hex(*abc.finish()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  Sha256 million;
  const std::string block(1000, 'a');
  // SHA-256 works on blocks of 64 bytes, and 1000 is 15 * 64 + 40, so the updates leave partial
  // blocks that must carry over into the next call.
  for (int i = 0; i < 1000; ++i) million.update(block.data(), block.size());
  EXPECT_EQ(hex(*million.finish()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Crypto, Pbkdf2GivesThePublishedKeys) {
  struct Case {
    std::string_view secret, salt;
    std::uint32_t iterations;
    // Sets the length of the output buffer, which is how the function learns how many bytes to
    // derive. 64 bytes is two SHA-256 outputs, so the second PBKDF2 block is covered too.
    std::size_t size;
    std::string_view key;
  };
  const Case cases[] = {
      {"passwd", "salt", 1, 64,
       "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c71b845b1e30bd"
       "509112041d3a19783"},
      {"Password", "NaCl", 80000, 64,
       "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56a1d425a1225833549adb841b51c9b3176a272bdebba1d07"
       "8478f62b397f33c8d"},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> key(c.size);
    const std::span<const std::uint8_t> salt(reinterpret_cast<const std::uint8_t*>(c.salt.data()), c.salt.size());
    ASSERT_TRUE(pbkdf2_hmac_sha256(c.secret, salt, c.iterations, key).ok()) << c.secret;
    EXPECT_EQ(hex(key), c.key) << c.secret;
  }
}

TEST(Crypto, RandomBytesAndTheConstantTimeComparison) {
  std::vector<std::uint8_t> a(32), b(32);
  ASSERT_TRUE(random_bytes(a).ok());
  ASSERT_TRUE(random_bytes(b).ok());
  // Two draws of 32 random bytes agree by chance once in 2^256, so equality here means the
  // generator is not working.
  EXPECT_NE(a, b);
  EXPECT_FALSE(equal_in_constant_time(a.data(), b.data(), a.size()));
  b = a;
  EXPECT_TRUE(equal_in_constant_time(a.data(), b.data(), a.size()));
  // Only the last byte differs, so a comparison that stops short of the end would miss it.
  b[31] ^= 1;
  EXPECT_FALSE(equal_in_constant_time(a.data(), b.data(), a.size()));
  // The buffers still differ in byte 31, but a length of zero compares nothing and counts as
  // equal.
  EXPECT_TRUE(equal_in_constant_time(a.data(), b.data(), 0));
}

}  // namespace
}  // namespace tivra::platform::crypto
