/*
 * Scales an RGBA image in two passes. taps_for works out once per axis which source pixels feed
 * each output position and with what weight, so those tables serve all rows and columns.
 * resample_lanczos3 applies the horizontal table to the source rows, storing floats, then applies
 * the vertical table to that float buffer. Values are rounded to bytes at the very end, so the
 * first pass loses nothing to rounding or clamping.
 */
#include "printing/logo/lanczos.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tivra::printing {

namespace {

constexpr double window = 3.0;

double sinc(double x) {
  // The limit at zero; the formula below would give 0/0, a NaN that spreads into the weight sum.
  if (x == 0.0) return 1.0;
  const double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

double lanczos3(double x) { return std::fabs(x) < window ? sinc(x) * sinc(x / window) : 0.0; }

// For each output position along one axis: the first source index and the
// normalised weights of the source pixels it draws from.
struct Taps {
  std::vector<std::uint32_t> first;
  std::vector<std::vector<float>> weights;
};

// Needs a target above zero, since it divides by it. For 8 source pixels and 4 outputs the ratio
// is 2 and the support 6: output 0 is centred at 1.0, spans -5 to 7 and is clipped to source
// pixels 0 to 6. When enlarging, scale stays 1 and the support stays 3.
Taps taps_for(std::uint32_t source, std::uint32_t target) {
  Taps taps;
  const double ratio = static_cast<double>(source) / target;
  const double scale = std::max(1.0, ratio);
  const double support = window * scale;
  for (std::uint32_t i = 0; i < target; ++i) {
    const double centre = (i + 0.5) * ratio;
    const auto lo = static_cast<std::int64_t>(std::floor(centre - support));
    const auto hi = static_cast<std::int64_t>(std::ceil(centre + support));
    const auto from = static_cast<std::uint32_t>(std::max<std::int64_t>(0, lo));
    const auto to = static_cast<std::uint32_t>(std::min<std::int64_t>(source, hi));
    std::vector<float> w;
    double sum = 0;
    for (std::uint32_t s = from; s < to; ++s) {
      const double weight = lanczos3((s + 0.5 - centre) / scale);
      w.push_back(static_cast<float>(weight));
      sum += weight;
    }
    // Makes the weights add up to 1, so a flat colour keeps its value even at the borders, where
    // part of the filter is clipped off.
    if (sum != 0)
      for (float& x : w) x = static_cast<float>(x / sum);
    taps.first.push_back(from);
    taps.weights.push_back(std::move(w));
  }
  return taps;
}

// The filter has negative lobes, so sharp edges can land below 0 or above 255; without the clamp
// the cast would wrap them round.
std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

RgbaImage resample_lanczos3(const RgbaImage& source, std::uint32_t width, std::uint32_t height) {
  RgbaImage out;
  out.width = width;
  out.height = height;
  out.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
  // Must come before taps_for, which divides by the target size. An empty source leaves the output
  // at the requested size, all zero.
  if (width == 0 || height == 0 || source.width == 0 || source.height == 0) return out;
  const Taps across = taps_for(source.width, width);
  const Taps down = taps_for(source.height, height);
  // Rows first into f32, keeping every source row.
  std::vector<float> rows(static_cast<std::size_t>(width) * source.height * 4);
  for (std::uint32_t y = 0; y < source.height; ++y) {
    const std::uint8_t* in = source.pixels.data() + static_cast<std::size_t>(y) * source.width * 4;
    float* dst = rows.data() + static_cast<std::size_t>(y) * width * 4;
    for (std::uint32_t x = 0; x < width; ++x) {
      float acc[4] = {0, 0, 0, 0};
      const std::vector<float>& w = across.weights[x];
      const std::uint8_t* p = in + static_cast<std::size_t>(across.first[x]) * 4;
      for (std::size_t k = 0; k < w.size(); ++k, p += 4)
        for (int c = 0; c < 4; ++c) acc[c] += w[k] * p[c];
      std::copy(acc, acc + 4, dst + static_cast<std::size_t>(x) * 4);
    }
  }
  // Neighbouring taps of one column lie a whole output row apart in the float buffer, hence the
  // multiplication by width for each k.
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::vector<float>& w = down.weights[y];
    std::uint8_t* dst = out.pixels.data() + static_cast<std::size_t>(y) * width * 4;
    for (std::uint32_t x = 0; x < width; ++x) {
      float acc[4] = {0, 0, 0, 0};
      for (std::size_t k = 0; k < w.size(); ++k) {
        const float* p = rows.data() + (static_cast<std::size_t>(down.first[y] + k) * width + x) * 4;
        for (int c = 0; c < 4; ++c) acc[c] += w[k] * p[c];
      }
      for (int c = 0; c < 4; ++c) dst[static_cast<std::size_t>(x) * 4 + c] = to_byte(acc[c]);
    }
  }
  return out;
}

}  // namespace tivra::printing
