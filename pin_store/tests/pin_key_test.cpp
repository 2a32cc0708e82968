/*
 * Checks key derivation against fixed PBKDF2 vectors, then tries key comparison, the PIN format
 * and random salts at their edges.
 */
#include "pin_store/pin_key.h"

#include <gtest/gtest.h>
#include <string>

namespace tivra::offline_unlock {
namespace {

std::string hex(const PinKey& key) {
  std::string out;
  for (auto b : key.bytes) out += "0123456789abcdef"[b >> 4], out += "0123456789abcdef"[b & 15];
  return out;
}

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(PinKey, DerivesPbkdf2HmacSha256Vectors) {
  struct Vector {
    std::string password;
    std::string salt;
    std::uint32_t iterations;
    const char* key;
  };
  // The texts with a zero byte inside are given with their lengths, because a plain literal would
  // end at that byte and the password would become "pass".
  const Vector vectors[] = {
      {"password", "salt", 1, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
      {"password", "salt", 2, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
      {"password", "salt", 4096, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
       "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1"},
      {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096,
       "89b69d0516f829893c696226650a86878c029ac13ee276509d5ae58b6466a724"},
      // Zero rounds derive as one.
      {"password", "salt", 0, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
  };
  for (const auto& v : vectors) {
    auto key = derive_pin_key(v.password, bytes(v.salt), v.iterations);
    ASSERT_TRUE(key.ok()) << key.error().message();
    EXPECT_EQ(hex(*key), v.key) << v.password << " / " << v.iterations;
  }
  EXPECT_TRUE(derive_pin_key("0427", {}, 1).ok()) << "an empty salt is still a salt";
}

TEST(PinKey, ComparesOnlyWholeKeys) {
  auto key = derive_pin_key("1234", bytes("salt"), 1);
  ASSERT_TRUE(key.ok());
  std::vector<std::uint8_t> same(key->bytes.begin(), key->bytes.end());
  EXPECT_TRUE(keys_equal(*key, same));
  // One flipped bit in the first, a middle and the last byte shows that the comparison covers the
  // whole key, not only a prefix.
  for (std::size_t at : {0u, 17u, 31u}) {
    auto other = same;
    other[at] ^= 1;
    EXPECT_FALSE(keys_equal(*key, other)) << at;
  }
  EXPECT_FALSE(keys_equal(*key, {same.begin(), same.end() - 1})) << "a 31-byte hash never matches";
  auto longer = same;
  longer.push_back(0);
  EXPECT_FALSE(keys_equal(*key, longer));
}

TEST(PinKey, KnowsAPinWhenItSeesOne) {
  for (const char* pin : {"0000", "0427", "12345678"}) EXPECT_TRUE(is_well_formed_pin(pin)) << pin;
  // The last text holds Arabic-Indic digits: four digits to a reader but eight bytes, none of them
  // an ASCII digit, so a check of length alone would let it pass.
  for (const char* pin : {"", "123", "123456789", "12 4", "-123", "+1234", "12a4", "١٢٣٤"})
    EXPECT_FALSE(is_well_formed_pin(pin)) << pin;
  // The explicit length keeps the zero byte in the text; cut at it, the test would try "12" and
  // fail on length instead.
  EXPECT_FALSE(
      is_well_formed_pin(std::string("12\0"
                                     "4",
                                     4)));
  auto salt = random_salt(16);
  ASSERT_TRUE(salt.ok());
  EXPECT_EQ(salt->size(), 16u);
  EXPECT_NE(*salt, *random_salt(16));
}

}  // namespace
}  // namespace tivra::offline_unlock
