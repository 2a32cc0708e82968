/*
 * Fixes the stored text of a record and what the parser takes in return. sample() gives the record
 * that the round trip and the alternative forms are compared with, so a difference in any field
 * shows. The accepting tests cover another member order, the array form and extreme numbers, the
 * refusing one checks that the message names the cause, and the last holds base64 to a single
 * spelling for each byte string.
 */
#include "pin_store/record.h"

#include <cstring>
#include <gtest/gtest.h>

#include "pin_store/base64.h"

namespace tivra::offline_unlock {
namespace {

Record sample() {
  Record r;
  r.userId = "u-1";
  r.salt = "AAECAwQFBgcICQoLDA0ODw==";
  r.hash = "EgP2z/z4syxD5yJSVsT4N6hlSMkszDVICAWYfLcL4Xs=";
  r.iterations = 600'000;
  r.pinLength = 4;
  r.createdAtMs = 1'765'000'000'000;
  r.failures = 2;
  r.lockedUntilMs = -5;
  return r;
}

TEST(RecordText, IsTheCompactObjectInMemberOrderWithStandardEscapes) {
  Record r = sample();
  // The length counts UTF-8 bytes, two of them for é, so the control characters at the end are
  // included.
  r.userId = std::string("a\"b\\c/d\té\x01\x7f", 12);
  // Quote, backslash and tab take their short escapes and 0x01 becomes a four-digit hex escape,
  // while the slash, é and 0x7F are written as they are.
  EXPECT_EQ(serialize_record(r),
            "{\"v\":1,\"userId\":\"a\\\"b\\\\c/d\\t\xC3\xA9\\u0001\x7f\",\"salt\":\"AAECAwQFBgcICQoLDA0ODw==\","
            "\"hash\":\"EgP2z/z4syxD5yJSVsT4N6hlSMkszDVICAWYfLcL4Xs=\",\"iterations\":600000,\"pinLength\":4,"
            "\"createdAtMs\":1765000000000,\"failures\":2,\"lockedUntilMs\":-5}");
  auto back = parse_record(serialize_record(r));
  ASSERT_TRUE(back.ok()) << back.error().message();
  EXPECT_EQ(*back, r);
}

TEST(RecordText, ReadsWhatEarlierTillsMayHaveStored) {
  const Record base = sample();
  struct Case {
    const char* what;
    std::string text;
  };
  // Both texts must give exactly sample(). The v of 9 sits inside the skipped value and must not
  // be taken for the record's version or for a duplicate.
  const Case cases[] = {
      {"members in another order, an unknown one skipped with its nested value",
       R"({"lockedUntilMs":-5,"failures":2,"extra":{"a":[1,{"b":null}],"v":9},"createdAtMs":1765000000000,)"
       R"("pinLength":4,"iterations":600000,"hash":"EgP2z/z4syxD5yJSVsT4N6hlSMkszDVICAWYfLcL4Xs=",)"
       R"("salt":"AAECAwQFBgcICQoLDA0ODw==","userId":"u-1","v":1})"},
      {"the array form, with white space around",
       " \t\r\n[1,\"u-1\",\"AAECAwQFBgcICQoLDA0ODw==\",\"EgP2z/z4syxD5yJSVsT4N6hlSMkszDVICAWYfLcL4Xs=\","
       "600000,4,1765000000000,2,-5]\n"},
  };
  for (const auto& c : cases) {
    auto r = parse_record(c.text);
    ASSERT_TRUE(r.ok()) << c.what << ": " << r.error().message();
    EXPECT_EQ(*r, base) << c.what;
  }
  // Version and PIN length are not judged here.
  auto odd = parse_record(R"([2,"u","","",0,3,0,0,0])");
  ASSERT_TRUE(odd.ok()) << odd.error().message();
  EXPECT_EQ(odd->v, 2);
  EXPECT_EQ(odd->pinLength, 3);
  // Counts, PIN length and times sit at the limits of their fields, such as 4294967295 for
  // iterations and failures; some of the refusals below go one past.
  auto extremes = parse_record(R"([255,"u","","",4294967295,255,-9223372036854775808,4294967295,9223372036854775807])");
  ASSERT_TRUE(extremes.ok()) << extremes.error().message();
  EXPECT_EQ(extremes->createdAtMs, INT64_MIN);
}

TEST(RecordText, RefusesEverythingElse) {
  // The braces and lockedUntilMs are left off so that each case can finish the object its own way.
  const std::string members =
      R"("v":1,"userId":"u","salt":"","hash":"","iterations":1,"pinLength":4,"createdAtMs":0,"failures":0)";
  struct Case {
    const char* what;
    std::string text;
    const char* error_part;
  };
  // A number must be written as a plain integer: 1.0 and 1e3 are refused although their values are
  // whole. 256, 4294967296 and 9223372036854775808 are each one above what the field holds.
  const Case cases[] = {
      {"member given twice", "{" + members + R"(,"lockedUntilMs":0,"failures":1})", "given twice"},
      {"member missing", "{" + members + "}", "`lockedUntilMs` is missing"},
      {"fractional count", R"([1,"u","","",1,4,0,1.0,0])", "`failures`"},
      {"exponent", R"([1,"u","","",1e3,4,0,0,0])", "`iterations`"},
      {"number as a string", R"([1,"u","","",1,"4",0,0,0])", "`pinLength`"},
      {"null number", R"([1,"u","","",1,4,null,0,0])", "`createdAtMs`"},
      {"number as user", R"([1,7,"","",1,4,0,0,0])", "`userId`"},
      {"nested value for a member", R"([1,"u",[],"",1,4,0,0,0])", "`salt`"},
      {"byte out of range", R"([1,"u","","",1,256,0,0,0])", "`pinLength`"},
      {"count out of range", R"([1,"u","","",4294967296,4,0,0,0])", "`iterations`"},
      {"negative count", R"([1,"u","","",1,4,0,-1,0])", "`failures`"},
      {"time beyond 64 bits", R"([1,"u","","",1,4,9223372036854775808,0,0])", "`createdAtMs`"},
      {"eight values", R"([1,"u","","",1,4,0,0])", "holds 8 values"},
      {"ten values", R"([1,"u","","",1,4,0,0,0,{}])", "holds 10 values"},
      {"trailing text", "{" + members + R"(,"lockedUntilMs":0} x)", "not a PIN record"},
      {"two values", R"([1,"u","","",1,4,0,0,0][])", "not a PIN record"},
      {"a bare string", R"("record")", "object or an array"},
      {"empty", "", "not a PIN record"},
      {"byte-order mark", "\xEF\xBB\xBF{" + members + R"(,"lockedUntilMs":0})", "byte-order mark"},
  };
  for (const auto& c : cases) {
    auto r = parse_record(c.text);
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_NE(r.error().message().find(c.error_part), std::string::npos) << c.what << ": " << r.error().message();
  }
}

TEST(Base64, EncodesAndDecodesOnlyCanonicalText) {
  const std::pair<const char*, const char*> vectors[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
                                                         {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"}};
  // One byte left over after groups of three gives two padding signs, and two left over give one.
  for (const auto& [plain, text] : vectors) {
    const std::vector<std::uint8_t> bytes(plain, plain + std::strlen(plain));
    EXPECT_EQ(base64_encode(bytes), text);
    EXPECT_EQ(base64_decode(text), bytes) << text;
  }
  EXPECT_EQ(base64_decode("+/+/"), (std::vector<std::uint8_t>{0xFB, 0xFF, 0xBF}));
  // Zh== and Zm9= have the right length but carry set bits under the padding, which would give one
  // byte string two spellings; the others break the length, the place of the padding or the
  // alphabet, as -_-_ from the URL-safe form does.
  for (const char* bad : {"Zg=", "Zg", "Zh==", "Zm9=", "Z===", "====", "Zg==Zg==", "Zm 9v", "-_-_", "Zm9v\n"})
    EXPECT_FALSE(base64_decode(bad).has_value()) << bad;
}

}  // namespace
}  // namespace tivra::offline_unlock
