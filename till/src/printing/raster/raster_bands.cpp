/*
 * Cuts a one-bit bitmap into horizontal bands and writes each as an eight-byte header followed by
 * its rows. The width fixes the band height, and the bands go out from the top, the last one
 * possibly shorter.
 */
#include "printing/raster/raster_bands.h"

#include <algorithm>

namespace tivra::printing {

std::uint32_t rows_per_band(std::uint16_t width_bytes) {
  // The inner maximum avoids dividing by zero; the outer one gives a row wider than a band its own
  // band: 1728 / 2000 is 0, raised to 1.
  return static_cast<std::uint32_t>(std::max<std::size_t>(1, MAX_BAND_BYTES / std::max<std::uint16_t>(width_bytes, 1)));
}

std::vector<std::uint8_t> raster_to_escpos(std::span<const std::uint8_t> rows, std::uint16_t width_bytes,
                                           std::uint16_t height) {
  std::vector<std::uint8_t> out;
  if (width_bytes == 0 || height == 0) return out;
  const std::size_t w = width_bytes;
  const std::size_t per_band = rows_per_band(width_bytes);
  // Rounds up: 100 rows at 24 to a band give 123 / 24 = 5 bands.
  const std::size_t bands = (height + per_band - 1) / per_band;
  out.reserve(w * height + 8 * bands);
  for (std::size_t k = 0; k < bands; ++k) {
    const std::size_t y0 = k * per_band;
    const std::size_t h = std::min(per_band, height - y0);
    const std::uint8_t header[8] = {0x1D,
                                    0x76,
                                    0x30,
                                    0x00,
                                    static_cast<std::uint8_t>(w & 0xFF),
                                    static_cast<std::uint8_t>(w >> 8),
                                    static_cast<std::uint8_t>(h & 0xFF),
                                    static_cast<std::uint8_t>(h >> 8)};
    out.insert(out.end(), header, header + 8);
    // Both ends are clamped to the data given, so `from` never passes `to`. With 3 bytes for a 2 x
    // 3 bitmap they are 0 and 3, and 3 zeros follow.
    const std::size_t from = std::min(rows.size(), y0 * w);
    const std::size_t to = std::min(rows.size(), (y0 + h) * w);
    out.insert(out.end(), rows.begin() + static_cast<std::ptrdiff_t>(from),
               rows.begin() + static_cast<std::ptrdiff_t>(to));
    out.insert(out.end(), h * w - (to - from), 0);
  }
  return out;
}

}  // namespace tivra::printing
