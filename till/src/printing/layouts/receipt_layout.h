// The receipt's document: which field of the receipt goes where, in which
// order, size, weight and alignment, with the shop's hidden sections left
// out; and the small powered-by footer that closes every receipt.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "printing/bitmap/mono_bitmap.h"
#include "printing/document/print_document.h"
#include "printing/errors/outcome.h"
#include "printing/records/receipt.h"
#include "text/font_state.h"

namespace tivra::printing {

// The maker's web address on the second footer line, a host name.
inline constexpr std::string_view footer_web_address = "tivra.app";
inline constexpr std::string_view powered_by_text = "\u2726 Powered by Tivra \u2726";

PrintDocument build_receipt_document(const ReceiptPayload& receipt, const ReceiptTemplateConfig& config);

// Nothing when "poweredBy" is hidden; else the footer rendered at the
// template's paper width. The caller holds both FontState locks.
Outcome<std::optional<MonoBitmap>> render_powered_by_footer(const ReceiptPayload& receipt,
                                                            const ReceiptTemplateConfig& config,
                                                            FontSystem& font_system, GlyphCache& glyph_cache);

// Every "{{n}}" of the label replaced by `number`, left to right.
std::string replace_count_placeholder(std::string_view label, std::string_view number);

// True when the receipt's hiddenSections holds `key` exactly.
bool section_hidden(const ReceiptPayload& receipt, std::string_view key);

}  // namespace tivra::printing
