// The complete byte stream of one receipt copy: ESC @, the logo centred, the
// body raster, the barcode block, the powered-by footer, feed and cut, whole
// or a piece at a time; and the code block that follows a label's raster.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "printing/bitmap/mono_bitmap.h"
#include "printing/document/print_document.h"
#include "printing/errors/outcome.h"
#include "printing/records/label.h"
#include "printing/records/receipt.h"
#include "printing/renderer/render_document.h"
#include "text/font_state.h"

namespace tivra::printing {

using Bytes = std::vector<std::uint8_t>;

// Locks font_system then glyph_cache only while laying out and rendering
// (for each strip of the body, and for the footer), never while encoding.
Outcome<Bytes> build_receipt_escpos(const ReceiptPayload& payload, const ReceiptTemplateConfig& config,
                                    FontState& fonts, std::optional<MonoBitmap> logo);

// One picture of a receipt's body at a time, nothing after the last, or the
// render's failure.
using PictureSource = std::function<Outcome<std::optional<MonoBitmap>>()>;

// What the receipt stream needs of the renderer: the receipt body's pictures
// (a long receipt takes several), and the footer (nothing when hidden), or
// the render's failure.
struct ReceiptRenderer {
  std::function<PictureSource(const ReceiptPayload&, const ReceiptTemplateConfig&)> body;
  std::function<Outcome<std::optional<MonoBitmap>>(const ReceiptPayload&, const ReceiptTemplateConfig&)> footer;
};

// The renderer over the fonts: the body in strips of whole raster bands of
// about 256 rows, the whole body laid out once before its first strip so that
// a receipt longer than a roll fails before any of it is drawn. Both locks are
// held for one strip at a time.
ReceiptRenderer font_renderer(FontState& fonts);

// The rows of a body strip on that paper: whole bands, about 256 rows.
std::uint32_t receipt_strip_rows(PaperWidth paper);

// One receipt copy's stream, a piece at a time: ESC @ with the logo's block
// and the body's first picture, then each further picture of the body as its
// bands, then the barcode block, the footer and the cut together. Laid end to end, the pieces are the copy's
// stream, so a printer can be sent the first while the next is rendered.
// Borrows what it is given, which outlives it.
class ReceiptCopyPieces {
 public:
  ReceiptCopyPieces(const ReceiptPayload& payload, const ReceiptTemplateConfig& config, const ReceiptRenderer& renderer,
                    const MonoBitmap* logo);
  // The next piece, nothing after the last, or the render's failure (after
  // which it hands out nothing more).
  Outcome<std::optional<Bytes>> next();

 private:
  enum class Stage { start, body, tail, done };
  Bytes start_piece();
  Outcome<std::optional<Bytes>> body_piece();
  Outcome<Bytes> tail_piece();

  const ReceiptPayload& payload_;
  const ReceiptTemplateConfig& config_;
  const ReceiptRenderer& renderer_;
  const MonoBitmap* logo_;
  Stage stage_ = Stage::start;
  PictureSource body_;
};

// The copy's pieces in one buffer.
Outcome<Bytes> assemble_receipt_escpos(const ReceiptPayload& payload, const ReceiptTemplateConfig& config,
                                       const ReceiptRenderer& renderer, std::optional<MonoBitmap> logo);

// ESC @, ESC a 1 and the label's code (see code_block_for_label).
Bytes label_barcode_block(const LabelPayload& label, PaperWidth paper);

// The line width of text-mode output: 32 characters on 58 mm, 48 on 80 mm.
std::size_t chars_per_line_for(PaperWidth paper);

}  // namespace tivra::printing
