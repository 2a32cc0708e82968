// Decoding of logo images (PNG, JPEG, WebP, recognised from their content)
// into 8-bit RGBA, with a cap on the picture size checked before any pixel
// memory is taken, so a hostile file cannot exhaust memory.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "printing/errors/outcome.h"

namespace tivra::printing {

struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // width x height x 4, row by row
};

// Enough for any logo photo (a 12-megapixel camera is 4000 x 3000) while the
// decoded image stays within 160 MB.
inline constexpr std::uint64_t max_decoded_pixels = 40'000'000;

// Fails with an Image error naming what went wrong.
Outcome<RgbaImage> decode_image(std::span<const std::uint8_t> bytes);

}  // namespace tivra::printing
