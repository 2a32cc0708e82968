/*
 * Checks the receipt stream byte for byte, first with stub bitmaps and then with real fonts. The
 * stub renderer replaces the drawing, so the early tests pin down the order of the blocks, the
 * optional parts and what follows a render failure. The later ones render real text and compare
 * the strip-wise body with the same body drawn as one picture. The last test covers the separate
 * code block of a label.
 */
#include "printing/escpos/receipt_stream.h"

#include <gtest/gtest.h>

#include "printing/escpos/escpos_commands.h"
#include "printing/layouts/receipt_layout.h"
#include "printing/raster/raster_bands.h"
#include "test_fonts.h"

namespace tivra::printing {
namespace {

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Stub bitmaps stand in for rendered text, so the stream is byte-exact.
MonoBitmap stub(std::uint16_t width_bytes, std::uint16_t height, std::uint8_t fill) {
  // Each byte of the bitmap is fill, so stub(2, 3, 0xAA) is six bytes of 0xAA. The width is
  // widened first so that the product is not computed in int.
  return MonoBitmap{Bytes(std::size_t{width_bytes} * height, fill), width_bytes, height};
}
// Encodes with the same raster_to_escpos as the stream, so a test that uses it checks which bands
// appear and where, not how a band is encoded. The first test spells its raster headers out by
// hand.
Bytes bands(const MonoBitmap& b) { return raster_to_escpos(b.bytes, b.width_bytes, b.height); }

// A body of these pictures, then `failure` when one is given.
std::function<PictureSource(const ReceiptPayload&, const ReceiptTemplateConfig&)> stub_body(
    std::vector<MonoBitmap> pictures, std::optional<PrinterError> failure = std::nullopt) {
  return [pictures, failure](const ReceiptPayload&, const ReceiptTemplateConfig&) -> PictureSource {
    // The counter is shared, so copies of one source advance together, while every new call for a
    // body starts again at the first picture.
    auto next = std::make_shared<std::size_t>(0);
    return [pictures, failure, next]() -> Outcome<std::optional<MonoBitmap>> {
      if (*next < pictures.size()) return std::optional<MonoBitmap>(pictures[(*next)++]);
      // A failure repeats on each further call; without one the source keeps answering that the
      // body is over.
      if (failure) return *failure;
      return std::optional<MonoBitmap>{};
    };
  };
}

ReceiptRenderer stub_renderer(bool footer) {
  return {stub_body({stub(2, 3, 0xAA)}),
          [footer](const ReceiptPayload&, const ReceiptTemplateConfig&) -> Outcome<std::optional<MonoBitmap>> {
            if (!footer) return std::optional<MonoBitmap>{};
            return std::optional<MonoBitmap>(stub(2, 1, 0x0F));
          }};
}

// ESC d 4 feeds four lines, then GS V 66 3 feeds and cuts. It closes every complete copy.
const Bytes cut = {0x1B, 0x64, 0x04, 0x1D, 0x56, 0x42, 0x03};

TEST(ReceiptStream, WholeReceiptWithLogoBarcodeAndFooter) {
  ReceiptPayload receipt;
  receipt.barcode = "T-1{2";
  ReceiptTemplateConfig config;
  config.showBarcode = true;
  auto stream = assemble_receipt_escpos(receipt, config, stub_renderer(true), stub(1, 2, 0xFF));
  ASSERT_TRUE(stream.ok());
  // The raster headers hold the width in bytes and then the rows, low byte first: 01 00 02 00 is
  // the logo of 1 byte by 2 rows. The barcode's length byte is 8 because T-1{2 gains the two-byte
  // prefix {B and its brace is doubled: {BT-1{{2.
  const Bytes expected = concat({
      {0x1B, 0x40},
      {0x1B, 0x61, 0x01},
      {0x1D, 0x76, 0x30, 0x00, 0x01, 0x00, 0x02, 0x00, 0xFF, 0xFF},
      {0x1B, 0x64, 0x02},
      {0x1D, 0x76, 0x30, 0x00, 0x02, 0x00, 0x03, 0x00, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA},
      {0x1B, 0x40, 0x1B, 0x64, 0x01, 0x1B, 0x61, 0x01},
      {0x1D, 0x68, 0x32, 0x1D, 0x77, 0x02, 0x1D, 0x48, 0x02, 0x1D, 0x6B,
       0x49, 0x08, '{',  'B',  'T',  '-',  '1',  '{',  '{',  '2'},
      {0x1D, 0x76, 0x30, 0x00, 0x02, 0x00, 0x01, 0x00, 0x0F, 0x0F},
      cut,
  });
  EXPECT_EQ(stream.value(), expected);
}

TEST(ReceiptStream, OptionalBlocks) {
  const Bytes body = bands(stub(2, 3, 0xAA));
  // The length byte is 2, since an empty text still carries the prefix {B.
  const Bytes empty_barcode = {0x1B, 0x40, 0x1B, 0x64, 0x01, 0x1B, 0x61, 0x01, 0x1D, 0x68, 0x32, 0x1D,
                               0x77, 0x02, 0x1D, 0x48, 0x02, 0x1D, 0x6B, 0x49, 0x02, '{',  'B'};
  struct Case {
    bool show;
    std::optional<std::string> barcode;
    std::vector<std::string> hidden;
    bool barcode_block;
  };
  // The block needs all three: the template shows it, the receipt does not hide it, and a barcode
  // value is present.
  const Case cases[] = {
      {true, "", {}, true},  // an empty text still gives the block
      {true, "", {"barcode"}, false},
      {true, "", {"Barcode"}, true},  // case-sensitive
      {true, std::nullopt, {}, false},
      {false, "", {}, false},
  };
  for (const Case& c : cases) {
    ReceiptPayload receipt;
    receipt.barcode = c.barcode;
    receipt.hiddenSections = c.hidden;
    ReceiptTemplateConfig config;
    config.showBarcode = c.show;
    auto stream = assemble_receipt_escpos(receipt, config, stub_renderer(false), std::nullopt);
    ASSERT_TRUE(stream.ok());
    EXPECT_EQ(stream.value(), concat({{0x1B, 0x40}, body, c.barcode_block ? empty_barcode : Bytes{}, cut}));
  }
  // An empty logo still gets its centring and feed.
  auto with_empty_logo = assemble_receipt_escpos({}, {}, stub_renderer(false), MonoBitmap{});
  ASSERT_TRUE(with_empty_logo.ok());
  // A bitmap without rows adds no raster header, so the centring and the feed stand side by side.
  EXPECT_EQ(with_empty_logo.value(), concat({{0x1B, 0x40, 0x1B, 0x61, 0x01, 0x1B, 0x64, 0x02}, body, cut}));
}

TEST(ReceiptStream, ALongBodyIsSentPictureByPictureInOrder) {
  ReceiptRenderer long_body = stub_renderer(false);
  long_body.body = stub_body({stub(2, 3, 0xAA), stub(2, 2, 0xBB)});
  auto stream = assemble_receipt_escpos({}, {}, long_body, std::nullopt);
  ASSERT_TRUE(stream.ok());
  // Nothing separates the two pictures, so the printer goes from one strip straight to the next.
  // Their different sizes and fills would reveal a swap or a loss.
  EXPECT_EQ(stream.value(), concat({{0x1B, 0x40}, bands(stub(2, 3, 0xAA)), bands(stub(2, 2, 0xBB)), cut}));
}

TEST(ReceiptStream, RenderFailuresComeBackUnchanged) {
  ReceiptRenderer failing = stub_renderer(true);
  // One good picture comes before the failure, yet the assembled form returns only the error and
  // drops what it had gathered.
  failing.body = stub_body({stub(2, 3, 0xAA)}, PrinterError::render("Too long to print"));
  auto stream = assemble_receipt_escpos({}, {}, failing, stub(1, 1, 1));
  ASSERT_FALSE(stream.ok());
  EXPECT_EQ(stream.error().message(), "Render error: Too long to print");

  // Piece by piece, the opening waits for the body's first picture, so a body
  // that cannot be drawn at all fails before the logo is handed out; what was
  // rendered before a later failure has been, and nothing follows it.
  const MonoBitmap logo = stub(1, 1, 1);
  const Bytes start = {0x1B, 0x40, 0x1B, 0x61, 0x01, 0x1D, 0x76, 0x30, 0x00,
                       0x01, 0x00, 0x01, 0x00, 0x01, 0x1B, 0x64, 0x02};
  ReceiptRenderer at_once = stub_renderer(true);
  at_once.body = stub_body({}, PrinterError::render("Too long to print"));
  ReceiptCopyPieces refused({}, {}, at_once, &logo);
  EXPECT_FALSE(refused.next().ok());
  // The failed first call left the stage at done, so neither the logo nor the footer can follow.
  EXPECT_EQ(refused.next().value(), std::nullopt);

  failing.body = stub_body({stub(2, 3, 0xAA), stub(2, 2, 0xBB)}, PrinterError::render("Too long to print"));
  ReceiptCopyPieces pieces({}, {}, failing, &logo);
  Bytes first = start;
  const Bytes body = bands(stub(2, 3, 0xAA));
  first.insert(first.end(), body.begin(), body.end());
  // The opening and the first picture come as one piece, the second picture as a piece of its own,
  // and the third call meets the failure.
  EXPECT_EQ(pieces.next().value(), std::optional<Bytes>(first));
  EXPECT_EQ(pieces.next().value(), std::optional<Bytes>(bands(stub(2, 2, 0xBB))));
  auto failed = pieces.next();
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message(), "Render error: Too long to print");
  EXPECT_EQ(pieces.next().value(), std::nullopt);
}

TEST(ReceiptStream, RealRenderStartsAndEndsAsDocumented) {
  ReceiptPayload receipt;
  receipt.transactionNumber = "7";
  receipt.date = "today";
  receipt.subtotal = receipt.total = "1.00";
  ReceiptTemplateConfig config;
  config.paperWidth = PaperWidth::mm58;
  auto stream = build_receipt_escpos(receipt, config, testing::test_font_state(), std::nullopt);
  ASSERT_TRUE(stream.ok());
  const Bytes& s = stream.value();
  ASSERT_GT(s.size(), 20u);
  // Without a logo the body's raster follows ESC @ directly. Its width is 48 bytes, written low
  // byte first as 48, 0.
  EXPECT_EQ(Bytes(s.begin(), s.begin() + 8), (Bytes{0x1B, 0x40, 0x1D, 0x76, 0x30, 0x00, 48, 0}));
  EXPECT_EQ(Bytes(s.end() - 7, s.end()), cut);
  // The footer's last band: 75 rows at 36 a band leave 3.
  const Bytes last_header = {0x1D, 0x76, 0x30, 0x00, 48, 0, 3, 0};
  // Counted back from the end: 7 bytes of cut, 48 * 3 = 144 bytes of pixels and the 8-byte header,
  // so the header starts 159 bytes before the end.
  EXPECT_TRUE(std::equal(last_header.begin(), last_header.end(), s.end() - 7 - 48 * 3 - 8));
}

// The strips of the body are whole bands, so the stream is the one of the
// body drawn as one picture: that picture's bands between the same blocks.
TEST(ReceiptStream, TheBodyInStripsIsTheBodyInOnePicture) {
  ReceiptPayload receipt;
  receipt.transactionNumber = "100234";
  receipt.date = "2026-12-15 10:30";
  receipt.subtotal = receipt.total = "297.00";
  // Forty items make the body longer than one strip, and the names alternate between mixed Arabic
  // and Latin text and Latin alone.
  for (int i = 0; i < 40; ++i)
    receipt.items.push_back(ReceiptItem{
        .name = i % 2 ? "فلافل Falafel wrap" : "Fresh orange juice", .quantity = 2, .price = "4.50", .total = "9.00"});
  for (PaperWidth paper : {PaperWidth::mm80, PaperWidth::mm58}) {
    ReceiptTemplateConfig config;
    config.paperWidth = paper;
    config.showBarcode = true;
    receipt.barcode = "100234";
    FontState& fonts = testing::test_font_state();
    // Only the body is replaced below; the footer stays the real one, so a difference can come
    // only from cutting the body into strips.
    ReceiptRenderer whole = font_renderer(fonts);
    whole.body = [&fonts](const ReceiptPayload& p, const ReceiptTemplateConfig& c) -> PictureSource {
      return [&fonts, p, c, done = false]() mutable -> Outcome<std::optional<MonoBitmap>> {
        // Hands out the single picture on the first call and reports the end on the second, as a
        // PictureSource must.
        if (std::exchange(done, true)) return std::optional<MonoBitmap>{};
        auto picture = render_document(build_receipt_document(p, c), c.paperWidth, fonts.font_system.value,
                                       fonts.glyph_cache.value);
        if (!picture) return picture.error();
        return std::optional<MonoBitmap>(std::move(picture).value());
      };
    };
    auto in_strips = build_receipt_escpos(receipt, config, fonts, stub(1, 2, 0xFF));
    auto in_one = assemble_receipt_escpos(receipt, config, whole, stub(1, 2, 0xFF));
    ASSERT_TRUE(in_strips.ok() && in_one.ok());
    // A full band on 58 mm is 8 + 48 * 36 = 1736 bytes and a strip is 7 bands, so more than 18
    // bands' worth of bytes cannot come from one strip.
    EXPECT_GT(in_strips.value().size(), 2u * 9 * 1736);  // several strips
    // This holds only while a strip is a multiple of the band. With strips of 256 rows on 58 mm,
    // each would end in a band of 4 rows after seven of 36, and the headers would differ from
    // those of the single picture.
    EXPECT_TRUE(in_strips.value() == in_one.value());
  }
}

TEST(LabelBlock, FollowsTheLabelsCode) {
  const Bytes start = {0x1B, 0x40, 0x1B, 0x61, 0x01};
  EXPECT_EQ(label_barcode_block(LabelPayload{"Oil", std::nullopt, std::nullopt}, PaperWidth::mm80), start);
  // The buffer's width of 32 matches the 58 mm paper of the label compared with it.
  EscPosBuffer expected(32);
  expected.append({0x1B, 0x40, 0x1B, 0x61, 0x01});
  append_code128(expected, "12345");
  // The spaces around the code are trimmed before encoding, so the bars are those of 12345.
  EXPECT_EQ(label_barcode_block(LabelPayload{"Oil", " 12345 ", "1.00"}, PaperWidth::mm58), expected.data);
  EXPECT_EQ(chars_per_line_for(PaperWidth::mm58), 32u);
  EXPECT_EQ(chars_per_line_for(PaperWidth::mm80), 48u);
}

}  // namespace
}  // namespace tivra::printing
