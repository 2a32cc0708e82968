#include "printing/escpos/receipt_stream.h"

#include <algorithm>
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

Outcome<Bytes> assemble_receipt_escpos(const ReceiptPayload& payload, const ReceiptTemplateConfig& config,
                                       const ReceiptRenderer& renderer, std::optional<MonoBitmap> logo) {
  Bytes out = {0x1B, 0x40};
  if (logo) {
    append(out, {0x1B, 0x61, 0x01});
    append_bands(out, *logo);
    append(out, {0x1B, 0x64, 0x02});
    logo.reset();
  }
  auto body = renderer.body(payload, config, [&out](const MonoBitmap& picture) { append_bands(out, picture); });
  if (!body) return body.error();

  if (config.showBarcode && !section_hidden(payload, "barcode") && payload.barcode) {
    EscPosBuffer block(chars_per_line_for(config.paperWidth));
    block.append({0x1B, 0x40, 0x1B, 0x64, 0x01, 0x1B, 0x61, 0x01});
    append_code128(block, *payload.barcode);
    append(out, block.data);
  }
  auto footer = renderer.footer(payload, config);
  if (!footer) return footer.error();
  if (footer.value()) append_bands(out, *footer.value());
  append(out, {0x1B, 0x64, 0x04, 0x1D, 0x56, 0x42, 0x03});
  return out;
}

Outcome<Bytes> build_receipt_escpos(const ReceiptPayload& payload, const ReceiptTemplateConfig& config,
                                    FontState& fonts, std::optional<MonoBitmap> logo) {
  // std::mutex has no poisoned state: a render that throws releases both
  // locks through the guards, so the next print finds them free.
  ReceiptRenderer renderer;
  renderer.body = [&](const ReceiptPayload& p, const ReceiptTemplateConfig& c, const PictureSink& take) {
    std::lock_guard font_system(fonts.font_system.mutex);
    std::lock_guard glyph_cache(fonts.glyph_cache.mutex);
    return render_document_pictures(build_receipt_document(p, c), c.paperWidth, fonts.font_system.value,
                                    fonts.glyph_cache.value, take);
  };
  renderer.footer = [&](const ReceiptPayload& p, const ReceiptTemplateConfig& c) {
    std::lock_guard font_system(fonts.font_system.mutex);
    std::lock_guard glyph_cache(fonts.glyph_cache.mutex);
    return render_powered_by_footer(p, c, fonts.font_system.value, fonts.glyph_cache.value);
  };
  return assemble_receipt_escpos(payload, config, renderer, std::move(logo));
}

Bytes label_barcode_block(const LabelPayload& label, PaperWidth paper) {
  return code_block_for_label(label.code.value_or(std::string()), chars_per_line_for(paper));
}

}  // namespace tivra::printing
