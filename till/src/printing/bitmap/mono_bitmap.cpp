#include "printing/bitmap/mono_bitmap.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tivra::printing {

std::uint8_t rgba_to_grey(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  // The order of the f32 operations is part of the result: half-covered
  // glyph pixels sit right at the threshold.
  const float alpha = static_cast<float>(a) / 255.0f;
  const float white = (1.0f - alpha) * 255.0f;
  const float rr = static_cast<float>(r) * alpha + white;
  const float gg = static_cast<float>(g) * alpha + white;
  const float bb = static_cast<float>(b) * alpha + white;
  const float grey = (rr * 0.299f + gg * 0.587f) + bb * 0.114f;
  return static_cast<std::uint8_t>(std::clamp(grey, 0.0f, 255.0f));
}

namespace {

// For opaque pixels (every pixel of a rendered canvas) alpha is 1 and the
// white term 0, so the grey is the weighted sum of the channels; tables of
// the three f32 products, added in the same order, give the same bits.
// Rendered text is black on white, so nearly every pixel is a shade of
// grey: those come from a table of the exact results.
struct OpaqueWeights {
  float r[256], g[256], b[256];
  std::uint8_t neutral[256];  // the grey of opaque (v, v, v)
  OpaqueWeights() {
    for (int v = 0; v < 256; ++v) {
      const float f = static_cast<float>(v) * 1.0f + 0.0f;
      r[v] = f * 0.299f;
      g[v] = f * 0.587f;
      b[v] = f * 0.114f;
      const auto c = static_cast<std::uint8_t>(v);
      neutral[v] = rgba_to_grey(c, c, c, 255);
    }
  }
};

}  // namespace

std::vector<std::uint8_t> rgba_buffer_to_grey(std::span<const std::uint8_t> rgba) {
  static const OpaqueWeights weights;
  std::vector<std::uint8_t> grey(rgba.size() / 4);
  for (std::size_t i = 0; i < grey.size(); ++i) {
    const std::uint8_t* p = rgba.data() + 4 * i;
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    if (word == 0xFFFFFFFFu) {
      grey[i] = 255;
    } else if (p[3] == 255 && p[0] == p[1] && p[1] == p[2]) {
      grey[i] = weights.neutral[p[0]];
    } else if (p[3] == 255) {
      const float sum = (weights.r[p[0]] + weights.g[p[1]]) + weights.b[p[2]];
      grey[i] = static_cast<std::uint8_t>(std::clamp(sum, 0.0f, 255.0f));
    } else {
      grey[i] = rgba_to_grey(p[0], p[1], p[2], p[3]);
    }
  }
  return grey;
}

namespace {

static_assert(std::endian::native == std::endian::little, "eight greys are read as one little-endian word");

// One packed byte from eight greys: a grey below 128 is one whose top bit is
// clear, and the multiply gathers the eight top bits into the high byte, the
// first grey into its most significant bit (no two partial products meet).
std::uint8_t pack_eight(const std::uint8_t* grey) {
  std::uint64_t word;
  std::memcpy(&word, grey, sizeof word);
  const std::uint64_t dark = (~word & 0x8080808080808080u) >> 7;
  return static_cast<std::uint8_t>((dark * 0x8040201008040201u) >> 56);
}

}  // namespace

MonoBitmap threshold_and_pack(std::span<const std::uint8_t> grey, std::size_t width, std::size_t height) {
  MonoBitmap out;
  out.width_bytes = static_cast<std::uint16_t>((width + 7) / 8);
  out.height = static_cast<std::uint16_t>(height);
  out.bytes.assign(height * out.width_bytes, 0);
  const std::size_t whole = width / 8;
  for (std::size_t r = 0; r < height && (r + 1) * width <= grey.size(); ++r) {
    const std::uint8_t* in = grey.data() + r * width;
    std::uint8_t* row = out.bytes.data() + r * out.width_bytes;
    for (std::size_t k = 0; k < whole; ++k) row[k] = pack_eight(in + 8 * k);
    for (std::size_t x = whole * 8; x < width; ++x)
      row[whole] |= static_cast<std::uint8_t>((in[x] < 128 ? 0x80u : 0u) >> (x & 7));
  }
  return out;
}

std::vector<std::uint8_t> threshold_dots(std::span<const std::uint8_t> grey) {
  std::vector<std::uint8_t> dots(grey.size());
  for (std::size_t i = 0; i < grey.size(); ++i) dots[i] = grey[i] < 128 ? 1 : 0;
  return dots;
}

std::vector<std::uint8_t> dither_floyd_steinberg(std::span<const std::uint8_t> grey, std::size_t width,
                                                 std::size_t height) {
  const std::size_t count = width * height;
  std::vector<std::int16_t> work(count, 255);
  std::copy_n(grey.begin(), std::min(count, grey.size()), work.begin());
  std::vector<std::uint8_t> dots(count, 0);
  // Integer division truncates toward zero, as the shares must.
  auto spread = [&](std::size_t x, std::size_t y, int e, int k) {
    work[y * width + x] = static_cast<std::int16_t>(work[y * width + x] + e * k / 16);
  };
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      const int v = work[y * width + x];
      const bool black = v < 128;
      dots[y * width + x] = black ? 1 : 0;
      const int clamped = std::clamp(v, 0, 255);
      const int e = black ? clamped : clamped - 255;
      if (x + 1 < width) spread(x + 1, y, e, 7);
      if (y + 1 < height) {
        if (x > 0) spread(x - 1, y + 1, e, 3);
        spread(x, y + 1, e, 5);
        if (x + 1 < width) spread(x + 1, y + 1, e, 1);
      }
    }
  }
  return dots;
}

MonoBitmap pack_1bpp(std::span<const std::uint8_t> dots, std::size_t width, std::size_t height) {
  MonoBitmap out;
  out.width_bytes = static_cast<std::uint16_t>((width + 7) / 8);
  out.height = static_cast<std::uint16_t>(height);
  out.bytes.assign(height * out.width_bytes, 0);
  for (std::size_t r = 0; r < height; ++r) {
    std::uint8_t* row = out.bytes.data() + r * out.width_bytes;
    for (std::size_t x = 0; x < width; ++x) {
      const std::size_t i = r * width + x;
      if (i < dots.size() && dots[i] != 0) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  }
  return out;
}

}  // namespace tivra::printing
