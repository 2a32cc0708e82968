#include "printing/escpos/escpos_commands.h"

#include <gtest/gtest.h>

#include <string>

namespace tivra::printing {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }
Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
const Bytes code128_head = {0x1D, 0x68, 0x32, 0x1D, 0x77, 0x02, 0x1D, 0x48, 0x02, 0x1D, 0x6B, 0x49};

TEST(JobPrefix, ZerosThenInitialiseThenPayload) {
  const Bytes empty = wrap_job_payload({});
  ASSERT_EQ(empty.size(), 1738u);
  EXPECT_EQ(Bytes(empty.begin(), empty.begin() + 1736), Bytes(1736, 0));
  EXPECT_EQ(Bytes(empty.end() - 2, empty.end()), (Bytes{0x1B, 0x40}));
  const Bytes wrapped = wrap_job_payload({0x0A, 0x00});
  EXPECT_EQ(wrapped.size(), 1740u);
  EXPECT_EQ(Bytes(wrapped.end() - 4, wrapped.end()), (Bytes{0x1B, 0x40, 0x0A, 0x00}));
}

TEST(Code128, DataIsEscapedFilteredAndCut) {
  struct Case {
    std::string value;
    std::string data;
  };
  const Case cases[] = {
      {"AB{C", "{BAB{{C"},
      {"\xC3\x84"
       "12",
       "{B12"},  // Ä disappears whole
      {"", "{B"},
      {"a\tb\x7F", "{Bab"},  // control bytes and DEL dropped
      {std::string(300, 'x'), "{B" + std::string(253, 'x')},
      // The cut at 255 would split an escaped brace: the brace goes.
      {std::string(252, 'x') + "{z", "{B" + std::string(252, 'x')},
      {std::string(251, 'x') + "{z", "{B" + std::string(251, 'x') + "{{"},
  };
  for (const Case& c : cases) {
    EscPosBuffer buffer(48);
    append_code128(buffer, c.value);
    EXPECT_EQ(buffer.data, concat({code128_head, {static_cast<std::uint8_t>(c.data.size())}, bytes_of(c.data)}))
        << c.value;
  }
}

TEST(TwoColumnLine, FillsToTheLineWidth) {
  struct Case {
    std::size_t chars;
    std::string left, right, line;
  };
  const Case cases[] = {
      {48, "Paper Width:", "80mm (48 col)", "Paper Width:" + std::string(23, ' ') + "80mm (48 col)"},
      {32, "Connection:", "network", "Connection:" + std::string(14, ' ') + "network"},
      {10, "left", std::string(9, 'r'), " " + std::string(9, 'r')},  // right of c-1 drops the left
      {10, "left", std::string(10, 'r'), std::string(10, 'r')},      // right of c: alone, no fill
      {10, "left", std::string(12, 'r'), std::string(12, 'r')},
      {10, "abcdefgh", "xy", "abcdefg xy"},
      // "é" is two bytes: a cut inside it falls before it.
      {10, "abcdef\xC3\xA9", "xy", "abcdef  xy"},
  };
  for (const Case& c : cases) {
    EscPosBuffer buffer(c.chars);
    text_two_column_line(buffer, c.left, c.right);
    EXPECT_EQ(buffer.data, concat({bytes_of(c.line), {0x0A}})) << c.left << "|" << c.right;
  }
}

TEST(LabelCodeBlock, BarcodeTextOrNothing) {
  const Bytes start = {0x1B, 0x40, 0x1B, 0x61, 0x01};
  EscPosBuffer barcode(48);
  append_code128(barcode, "12345");
  EXPECT_EQ(code_block_for_label(" 12345 ", 48), concat({start, barcode.data}));
  EXPECT_EQ(code_block_for_label("caf\xC3\xA9", 48), concat({start, bytes_of("caf\xC3\xA9"), {0x0A}}));
  EXPECT_EQ(code_block_for_label("   ", 48), start);
  EXPECT_EQ(code_block_for_label("\xE2\x80\x83"
                                 "\t",
                                 48),
            start);  // em space and tab
  // A code with a control byte goes out as text without it: an ESC in a
  // product code must not reach the printer as a command.
  EXPECT_EQ(code_block_for_label("\xC3\xA9\x1B"
                                 "d\x7F"
                                 "9",
                                 48),
            concat({start,
                    bytes_of("\xC3\xA9"
                             "d9"),
                    {0x0A}}));
}

}  // namespace
}  // namespace tivra::printing
