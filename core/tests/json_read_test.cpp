/*
 * These tests pin what callers of the JSON parser rely on: key order, number kinds, the depth
 * limit and errors in place of exceptions.
 */
#include "core/json_read.h"

#include <gtest/gtest.h>

namespace tivra::json {

TEST(JsonRead, KeysAscendingAndLaterDuplicateWins) {
  auto v = parse(R"({"b":1,"a":2,"b":3,"B":4})");
  ASSERT_TRUE(v.ok());
  std::string order;
  for (auto& [k, val] : v->items()) order += k;
  // Byte order puts `B` (0x42) before `a` (0x61), and `b` appears once.
  EXPECT_EQ(order, "Bab");
  EXPECT_EQ((*v)["b"], 3);
}

TEST(JsonRead, NumbersKeepTheirKind) {
  auto v = parse(R"([1, -1, 1.0, 1e2, 18446744073709551615])");
  ASSERT_TRUE(v.ok());
  EXPECT_TRUE((*v)[0].is_number_unsigned());
  EXPECT_TRUE((*v)[1].is_number_integer() && !(*v)[1].is_number_unsigned());
  EXPECT_TRUE((*v)[2].is_number_float());
  // An exponent makes a float even when the value, here 100, is whole.
  EXPECT_TRUE((*v)[3].is_number_float());
  EXPECT_EQ((*v)[4].get<std::uint64_t>(), 18446744073709551615ull);
}

TEST(JsonRead, DepthIsBoundedBeforeParsing) {
  const std::string deep(100'000, '[');
  auto v = parse(deep);
  ASSERT_FALSE(v.ok());
  // Unclosed brackets are a syntax error as well, so the wording shows that the depth check
  // refused the text first.
  EXPECT_NE(v.error().message().find("deeper"), std::string::npos);
  EXPECT_TRUE(parse(std::string(128, '[') + std::string(128, ']')).ok());
  EXPECT_FALSE(parse(std::string(129, '[') + std::string(129, ']')).ok());
  // Brackets inside strings do not count.
  EXPECT_EQ(nesting_depth(R"(["[[[\"[["])"), 1);
}

TEST(JsonRead, MalformedTextIsAnError) {
  for (const char* text : {"", "{", "[1,]", "{\"a\":}", "nul", "\"\xff\""}) {
    EXPECT_FALSE(parse(text).ok()) << text;
  }
}

}  // namespace tivra::json
