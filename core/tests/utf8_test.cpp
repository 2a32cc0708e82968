#include "core/utf8.h"

#include <gtest/gtest.h>

namespace tivra::utf8 {

TEST(Utf8, Validity) {
  EXPECT_TRUE(is_valid(""));
  EXPECT_TRUE(is_valid("a\xc3\xa9\xe2\x9c\xa6\xf0\x9f\x98\x80"));
  EXPECT_TRUE(is_valid("a plain name of more than eight letters, caf\xc3\xa9 at the end"));
  for (const char* bad : {"\xc0\x80", "\xe0\x80\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\x80", "\xc3",
                          "eight ok\xc3", "eight ok then \xff in the middle"})
    EXPECT_FALSE(is_valid(bad)) << bad;
}

TEST(Utf8, PrefixCountsCodePoints) {
  const std::string four_byte = "\xf0\x9f\x98\x80";
  std::string text;
  for (int i = 0; i < 5; ++i) text += four_byte;
  EXPECT_EQ(prefix_code_points(text, 3).size(), 12u);
  EXPECT_EQ(prefix_code_points(text, 10).size(), 20u);
  EXPECT_EQ(prefix_code_points("abc", 0), "");
}

TEST(Utf8, BlankIsUnicodeWhiteSpace) {
  struct Case {
    const char* text;
    bool blank;
  };
  const Case cases[] = {
      {"", true},
      {" \t\r\n\f\v", true},
      {"\xc2\xa0\xc2\xa0", true},                   // no-break spaces
      {"\xe3\x80\x80", true},                       // ideographic space
      {"\xe2\x80\xaf \xe2\x80\xa8\xc2\x85", true},  // narrow no-break, line separator, next line
      {"\xc2\xa0x\xc2\xa0", false},
      {"\xe2\x80\x8b", false},  // zero-width space is not white space
      {"\xc2", false},          // a broken sequence is not blank
      {" \xa0 ", false},        // nor a lone continuation byte
  };
  for (const Case& c : cases) EXPECT_EQ(is_blank(c.text), c.blank) << c.text;
}

}  // namespace tivra::utf8
