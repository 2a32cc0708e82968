/*
 * Turns a receipt into ESC/POS bytes, as one buffer or as pieces that a caller pulls in turn.
 * next() steps through the stages start, body, tail and done, and the body source, which yields
 * one bitmap per call, decides when the tail begins. font_renderer draws those bitmaps with the
 * shared fonts under their two locks, and assemble_receipt_escpos drains the same pieces, so both
 * routes give the same bytes.
 */
#include "printing/escpos/receipt_stream.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "printing/escpos/escpos_commands.h"
#include "printing/layouts/receipt_layout.h"
#include "printing/raster/raster_bands.h"
#include "printing/renderer/render_document.h"

namespace tivra::printing {

namespace {

void append(Bytes& out, std::initializer_list<std::uint8_t> bytes) { out.insert(out.end(), bytes); }
void append(Bytes& out, const Bytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }
void append_bands(Bytes& out, const MonoBitmap& bitmap) {
  append(out, raster_to_escpos(bitmap.bytes, bitmap.width_bytes, bitmap.height));
}

}  // namespace

std::size_t chars_per_line_for(PaperWidth paper) {
  return paper == PaperWidth::mm58 ? chars_per_line_58mm : chars_per_line_80mm;
}

// On 58 mm paper a row is 48 bytes and a band 36 rows: 256 / 36 gives 7 whole bands, so a strip
// has 252 rows. For a band taller than 256 rows the quotient is 0, and the max then keeps one
// band.
std::uint32_t receipt_strip_rows(PaperWidth paper) {
  constexpr std::uint32_t aim = 256;
  const auto width_bytes = static_cast<std::uint16_t>((paper_width_dots(paper) + 7) / 8);
  const std::uint32_t band = rows_per_band(width_bytes);
  return band * std::max<std::uint32_t>(1, aim / band);
}

ReceiptCopyPieces::ReceiptCopyPieces(const ReceiptPayload& payload, const ReceiptTemplateConfig& config,
                                     const ReceiptRenderer& renderer, const MonoBitmap* logo)
    : payload_(payload), config_(config), renderer_(renderer), logo_(logo) {}

Bytes ReceiptCopyPieces::start_piece() {
  Bytes out = {0x1B, 0x40};
  if (logo_) {
    append(out, {0x1B, 0x61, 0x01});
    append_bands(out, *logo_);
    append(out, {0x1B, 0x64, 0x02});
  }
  return out;
}

// A footer that fails discards the barcode block built before it, so the caller gets the whole
// tail or none of it.
Outcome<Bytes> ReceiptCopyPieces::tail_piece() {
  Bytes out;
  if (config_.showBarcode && !section_hidden(payload_, "barcode") && payload_.barcode) {
    EscPosBuffer block(chars_per_line_for(config_.paperWidth));
    // ESC @ drops the modes left by earlier pieces; the centring set after it stays in force for
    // the footer too.
    block.append({0x1B, 0x40, 0x1B, 0x64, 0x01, 0x1B, 0x61, 0x01});
    append_code128(block, *payload_.barcode);
    append(out, block.data);
  }
  auto footer = renderer_.footer(payload_, config_);
  if (!footer) return footer.error();
  if (footer.value()) append_bands(out, *footer.value());
  append(out, {0x1B, 0x64, 0x04, 0x1D, 0x56, 0x42, 0x03});
  return out;
}

Outcome<std::optional<Bytes>> ReceiptCopyPieces::body_piece() {
  auto picture = body_();
  if (!picture) {
    stage_ = Stage::done;
    return picture.error();
  }
  if (!picture.value()) {
    body_ = nullptr;  // lets go of the body's layout before the footer's
    stage_ = Stage::tail;
    return std::optional<Bytes>{};
  }
  Bytes out;
  append_bands(out, *picture.value());
  return std::optional<Bytes>(std::move(out));
}

Outcome<std::optional<Bytes>> ReceiptCopyPieces::next() {
  if (stage_ == Stage::start) {
    // The body's first picture goes with the opening: a body that cannot be
    // drawn (one longer than a roll) then fails before the logo prints.
    stage_ = Stage::body;
    body_ = renderer_.body(payload_, config_);
    // The stage is set before this call because body_piece() may already move it on to tail or
    // done.
    auto first = body_piece();
    if (!first) return first.error();
    Bytes out = start_piece();
    if (first.value()) append(out, *first.value());
    return std::optional<Bytes>(std::move(out));
  }
  if (stage_ == Stage::body) {
    auto piece = body_piece();
    // Only the end of the body falls through to the tail. Returning that empty value would read as
    // the end of the stream, and the footer and cut would be lost.
    if (!piece || piece.value()) return piece;
  }
  if (stage_ == Stage::tail) {
    // Set before the tail is made, so a tail that fails is not tried again and the next call
    // returns nothing.
    stage_ = Stage::done;
    auto tail = tail_piece();
    if (!tail) return tail.error();
    return std::optional<Bytes>(std::move(tail).value());
  }
  return std::optional<Bytes>{};
}

Outcome<Bytes> assemble_receipt_escpos(const ReceiptPayload& payload, const ReceiptTemplateConfig& config,
                                       const ReceiptRenderer& renderer, std::optional<MonoBitmap> logo) {
  // The pieces point at the bitmap inside logo and read it only during the first next(), which is
  // why it can be released after that.
  ReceiptCopyPieces pieces(payload, config, renderer, logo ? &*logo : nullptr);
  Bytes out;
  for (;;) {
    auto piece = pieces.next();
    if (!piece) return piece.error();
    if (!piece.value()) return out;
    append(out, *piece.value());
    if (logo) logo.reset();  // its bands are in the first piece
  }
}

ReceiptRenderer font_renderer(FontState& shared) {
  // std::mutex has no poisoned state: a render that throws releases both
  // locks through the guards, so the next print finds them free.
  ReceiptRenderer renderer;
  FontState* const font_state = &shared;
  renderer.body = [font_state](const ReceiptPayload& p, const ReceiptTemplateConfig& c) -> PictureSource {
    // A std::function can be copied, and the shared pointer makes its copies continue from one
    // position instead of each restarting the body.
    auto strips = std::make_shared<DocumentStrips>(build_receipt_document(p, c), paper_width_dots(c.paperWidth),
                                                   receipt_strip_rows(c.paperWidth));
    return [font_state, strips]() -> Outcome<std::optional<MonoBitmap>> {
      FontState& fonts = *font_state;
      // The footer takes the two locks in this order as well; opposite orders on two threads could
      // deadlock.
      std::lock_guard font_system(fonts.font_system.mutex);
      std::lock_guard glyph_cache(fonts.glyph_cache.mutex);
      if (auto fits = strips->check_length(fonts.font_system.value); !fits) return fits.error();
      return strips->next(fonts.font_system.value, fonts.glyph_cache.value);
    };
  };
  renderer.footer = [font_state](const ReceiptPayload& p, const ReceiptTemplateConfig& c) {
    FontState& fonts = *font_state;
    std::lock_guard font_system(fonts.font_system.mutex);
    std::lock_guard glyph_cache(fonts.glyph_cache.mutex);
    return render_powered_by_footer(p, c, fonts.font_system.value, fonts.glyph_cache.value);
  };
  return renderer;
}

Outcome<Bytes> build_receipt_escpos(const ReceiptPayload& payload, const ReceiptTemplateConfig& config,
                                    FontState& fonts, std::optional<MonoBitmap> logo) {
  return assemble_receipt_escpos(payload, config, font_renderer(fonts), std::move(logo));
}

Bytes label_barcode_block(const LabelPayload& label, PaperWidth paper) {
  return code_block_for_label(label.code.value_or(std::string()), chars_per_line_for(paper));
}

}  // namespace tivra::printing
