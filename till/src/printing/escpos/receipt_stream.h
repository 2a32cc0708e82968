// The complete byte stream of one receipt copy: ESC @, the logo centred, the
// body raster, the barcode block, the powered-by footer, feed and cut; and the
// code block that follows a label's raster.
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
// (once for the body, once for the footer). A body of several pictures is
// encoded picture by picture as it is rendered, so that only one picture is
// held at a time.
Outcome<Bytes> build_receipt_escpos(const ReceiptPayload& payload, const ReceiptTemplateConfig& config,
                                    FontState& fonts, std::optional<MonoBitmap> logo);

// What build_receipt_escpos needs of the renderer: the receipt body, handed
// over picture by picture (a long receipt takes several), and the footer
// (nothing when hidden), or the render's failure.
struct ReceiptRenderer {
  std::function<Outcome<void>(const ReceiptPayload&, const ReceiptTemplateConfig&, const PictureSink&)> body;
  std::function<Outcome<std::optional<MonoBitmap>>(const ReceiptPayload&, const ReceiptTemplateConfig&)> footer;
};
Outcome<Bytes> assemble_receipt_escpos(const ReceiptPayload& payload, const ReceiptTemplateConfig& config,
                                       const ReceiptRenderer& renderer, std::optional<MonoBitmap> logo);

// ESC @, ESC a 1 and the label's code (see code_block_for_label).
Bytes label_barcode_block(const LabelPayload& label, PaperWidth paper);

// The line width of text-mode output: 32 characters on 58 mm, 48 on 80 mm.
std::size_t chars_per_line_for(PaperWidth paper);

}  // namespace tivra::printing
