/*
 * The writers are checked by comparing their exact output, byte for byte, since the order of
 * members and the absence of spaces are part of the contract.
 */
#include "core/json_write.h"

#include <gtest/gtest.h>

namespace tivra::json {

TEST(JsonWrite, StringEscapesControlsAndRepairsBadUtf8) {
  // The fields are std::string, not char pointers, because one input holds a NUL byte, at which a
  // pointer's text would end; that is also why its length is given.
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"q\"b\\", R"("q\"b\\")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
      {std::string("nul\0x", 5), R"("nul\u0000x")"},
      {"\x7f/", "\"\x7f/\""},
      {"caf\xc3\xa9 \xd8\xb3", "\"caf\xc3\xa9 \xd8\xb3\""},
      {"bad\xff", "\"bad\xef\xbf\xbd\""},
      {"\xc3", "\"\xef\xbf\xbd\""},
      {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},  // a surrogate is three bad bytes
      {"\xe2\x82", "\"\xef\xbf\xbd\""},                              // one truncated sequence, one mark
      // Long enough for the runs that need no escape to be copied whole.
      {"a long plain name \"quoted\" and\nmore", R"("a long plain name \"quoted\" and\nmore")"},
      {"sixteen letters\xff and a bad byte", "\"sixteen letters\xef\xbf\xbd and a bad byte\""},
  };
  for (const auto& c : cases) EXPECT_EQ(string_literal(c.in), c.out) << c.in;
}

TEST(JsonWrite, ObjectMembersInOrderWithoutSpaces) {
  std::string out;
  ObjectWriter w(out);
  // The chain works because each member method returns the writer itself. An empty optional still
  // yields a member, and the largest unsigned 64-bit number must come out with all its digits.
  w.string_field("b", "x")
      .optional_string_field("none", std::nullopt)
      .bool_field("ok", true)
      .u64_field("big", 18446744073709551615ull)
      .i64_field("neg", -5)
      .f64_field("f", 2.0)
      .string_list_field("list", {"a", "b"})
      .raw_field("raw", "[1]");
  w.close();
  w.close();  // closing twice writes one brace
  EXPECT_EQ(
      out, R"({"b":"x","none":null,"ok":true,"big":18446744073709551615,"neg":-5,"f":2.0,"list":["a","b"],"raw":[1]})");
}

TEST(JsonWrite, FloatsKeepTheirKindAndNonFiniteIsNull) {
  // 2.0 gains `.0` because its shortest form is a bare `2`; 1e21 already has an exponent and gains
  // nothing. 1.0 / 0.0 is infinity.
  const std::pair<double, const char*> cases[] = {
      {0.5, "0.5"}, {2.0, "2.0"}, {1e21, "1e+21"}, {-0.1, "-0.1"}, {1.0 / 0.0, "null"}};
  for (const auto& [v, text] : cases) {
    std::string out;
    write_f64(out, v);
    EXPECT_EQ(out, text);
  }
}

TEST(JsonWrite, ArrayElements) {
  std::string out;
  ArrayWriter a(out);
  a.element() += "1";
  // element() writes the comma before write_string appends, so the call order gives the right
  // text.
  write_string(a.element(), "two");
  a.close();
  EXPECT_EQ(out, R"([1,"two"])");
}

}  // namespace tivra::json
