// The packed one-bit raster that printers take, and the steps that make one
// from pixels: grey conversion, thresholding, Floyd-Steinberg dithering and
// packing eight dots to a byte (most significant bit = leftmost dot, 1 = black).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tivra::printing {

struct MonoBitmap {
  std::vector<std::uint8_t> bytes;  // `height` rows of `width_bytes` bytes
  std::uint16_t width_bytes = 0;
  std::uint16_t height = 0;
};

// One RGBA pixel laid over white, then 0.299 R + 0.587 G + 0.114 B in f32,
// clamped and truncated.
std::uint8_t rgba_to_grey(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

// One grey byte for every complete group of 4 bytes; a trailing partial group
// is ignored.
std::vector<std::uint8_t> rgba_buffer_to_grey(std::span<const std::uint8_t> rgba);

// 1 where the grey is below 128, else 0.
std::vector<std::uint8_t> threshold_dots(std::span<const std::uint8_t> grey);

// threshold_dots and pack_1bpp in one pass, for whole canvases.
MonoBitmap threshold_and_pack(std::span<const std::uint8_t> grey, std::size_t width, std::size_t height);

// Error diffusion in plain raster order; one byte a dot, 1 = black.
std::vector<std::uint8_t> dither_floyd_steinberg(std::span<const std::uint8_t> grey, std::size_t width,
                                                 std::size_t height);

// Packs width x height dots (0 or 1, row by row) into a bitmap. Dots missing
// from a short input count as white.
MonoBitmap pack_1bpp(std::span<const std::uint8_t> dots, std::size_t width, std::size_t height);

}  // namespace tivra::printing
