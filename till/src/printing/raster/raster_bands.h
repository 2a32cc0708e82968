// The band encoder: a one-bit bitmap as ESC/POS GS v 0 raster bands, each
// carrying at most MAX_BAND_BYTES data bytes (one row when a row is wider).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tivra::printing {

inline constexpr std::size_t MAX_BAND_BYTES = 1728;

// The rows of one band of a bitmap `width_bytes` wide: 24 at 72 bytes (80 mm),
// 36 at 48 (58 mm), one when a row is wider than a band's bytes. Pictures cut
// into pieces of whole bands encode to the same bytes as the whole picture.
std::uint32_t rows_per_band(std::uint16_t width_bytes);

// Rows missing from short row data print white; bytes past width_bytes x
// height are never sent. An empty bitmap gives no bytes.
std::vector<std::uint8_t> raster_to_escpos(std::span<const std::uint8_t> rows, std::uint16_t width_bytes,
                                           std::uint16_t height);

}  // namespace tivra::printing
