#include "printing/renderer/canvas.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <new>
#include <span>
#include <utility>

namespace tivra::printing {

namespace {

// The pages of one canvas kept between renders (at most one mapping of
// exactly kept_canvas_bytes).
struct KeptPages {
  std::mutex mutex;
  std::uint8_t* data = nullptr;
};

KeptPages& kept_pages() {
  static KeptPages kept;
  return kept;
}

std::uint8_t* map_pages(std::size_t bytes) {
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return static_cast<std::uint8_t*>(p);
}

// The colour formula: the glyph pixel over the canvas pixel `p`, per channel
// in f32, clamped and truncated; an opaque glyph pixel replaces it.
inline void blend_into(std::uint8_t* p, std::uint32_t argb) {
  const std::uint32_t a8 = argb >> 24;
  if (a8 == 0) return;
  const std::uint8_t source[3] = {static_cast<std::uint8_t>((argb >> 16) & 255),
                                  static_cast<std::uint8_t>((argb >> 8) & 255), static_cast<std::uint8_t>(argb & 255)};
  if (a8 == 255) {
    p[0] = source[0], p[1] = source[1], p[2] = source[2];
  } else {
    const float a = static_cast<float>(a8) / 255.0f;
    for (int k = 0; k < 3; ++k) {
      const float mixed = static_cast<float>(p[k]) * (1.0f - a) + static_cast<float>(source[k]) * a;
      p[k] = static_cast<std::uint8_t>(std::min(255.0f, std::max(0.0f, mixed)));
    }
  }
  p[3] = 255;
}

// Black of every coverage over every grey, taken from the colour formula
// itself so the grey canvas cannot drift from it: [coverage][grey].
struct BlackOverGrey {
  std::array<std::array<std::uint8_t, 256>, 256> grey;
  BlackOverGrey() {
    for (std::uint32_t a = 0; a < 256; ++a)
      for (std::uint32_t v = 0; v < 256; ++v) {
        std::uint8_t pixel[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v),
                                 static_cast<std::uint8_t>(v), 255};
        blend_into(pixel, a << 24);
        grey[a][v] = pixel[0];
      }
  }
};

const BlackOverGrey& black_over_grey() {
  static const BlackOverGrey table;
  return table;
}

// The glyph pixel at index `i` as the colour formula takes it.
std::uint32_t glyph_argb(const CachedGlyph& glyph, std::size_t i) {
  if (!glyph.colour) return std::uint32_t{glyph.pixels[i]} << 24;  // black at its coverage
  const std::uint8_t* p = &glyph.pixels[i * 4];                    // B, G, R, A
  return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

// The part of a glyph at (x0, y0) that falls on a width x height canvas, in
// glyph rows and columns; empty when nothing does.
struct GlyphClip {
  int row_begin = 0, row_end = 0, col_begin = 0, col_end = 0;
  bool empty() const { return row_begin >= row_end || col_begin >= col_end; }
};

GlyphClip clip_glyph(const CachedGlyph& glyph, std::int64_t x0, std::int64_t y0, std::uint32_t width,
                     std::uint32_t height) {
  auto span = [](std::int64_t origin, int length, std::uint32_t limit, int& begin, int& end) {
    begin = static_cast<int>(std::clamp<std::int64_t>(-origin, 0, length));
    end = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{limit} - origin, 0, length));
  };
  GlyphClip clip;
  span(x0, glyph.width, width, clip.col_begin, clip.col_end);
  span(y0, glyph.rows, height, clip.row_begin, clip.row_end);
  return clip;
}

}  // namespace

void blend_glyph_pixel(std::uint8_t* canvas, std::size_t canvas_bytes, std::uint32_t width, std::int32_t x,
                       std::int32_t y, std::uint32_t argb) {
  if (width == 0) return;
  const std::size_t height = canvas_bytes / (4 * static_cast<std::size_t>(width));
  if (x < 0 || y < 0 || static_cast<std::uint32_t>(x) >= width || static_cast<std::size_t>(y) >= height) return;
  blend_into(canvas + (static_cast<std::size_t>(width) * y + x) * 4, argb);
}

CanvasPages::CanvasPages(std::size_t bytes) : used_(bytes) {
  if (bytes == 0) return;
  if (bytes <= kept_canvas_bytes) {
    KeptPages& kept = kept_pages();
    std::lock_guard lock(kept.mutex);
    data_ = std::exchange(kept.data, nullptr);
  }
  mapped_ = std::max(bytes, kept_canvas_bytes);
  if (data_ == nullptr) data_ = map_pages(mapped_);
  std::memset(data_, 255, bytes);
}

CanvasPages::CanvasPages(CanvasPages&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      used_(std::exchange(other.used_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

CanvasPages& CanvasPages::operator=(CanvasPages&& other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    used_ = std::exchange(other.used_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

CanvasPages::~CanvasPages() { release(); }

void CanvasPages::release() noexcept {
  if (data_ == nullptr) return;
  if (mapped_ == kept_canvas_bytes) {
    KeptPages& kept = kept_pages();
    std::lock_guard lock(kept.mutex);
    if (kept.data == nullptr) {
      kept.data = std::exchange(data_, nullptr);
      return;
    }
  }
  ::munmap(data_, mapped_);
  data_ = nullptr;
}

Canvas::Canvas(std::uint32_t width, std::uint32_t height)
    : width_(width), height_(height), pixels_(std::size_t{width} * height) {}

void Canvas::draw_glyph(const CachedGlyph& glyph, std::int64_t x0, std::int64_t y0) {
  if (glyph.colour && !colour_) become_colour();
  const GlyphClip clip = clip_glyph(glyph, x0, y0, width_, height_);
  if (clip.empty()) return;
  const auto glyph_width = static_cast<std::size_t>(glyph.width);
  const auto count = static_cast<std::size_t>(clip.col_end - clip.col_begin);
  const auto& black_over = black_over_grey().grey;
  for (int r = clip.row_begin; r < clip.row_end; ++r) {
    // Both inside the canvas: the clip keeps y0 + r and x0 + col_begin there.
    const auto first = static_cast<std::size_t>((y0 + r) * width_ + x0 + clip.col_begin);
    const std::size_t source = static_cast<std::size_t>(r) * glyph_width + static_cast<std::size_t>(clip.col_begin);
    if (colour_) {
      for (std::size_t c = 0; c < count; ++c)
        blend_into(pixels_.data() + (first + c) * 4, glyph_argb(glyph, source + c));
    } else {
      const std::uint8_t* coverage = glyph.pixels.data() + source;
      std::uint8_t* out = pixels_.data() + first;
      for (std::size_t c = 0; c < count; ++c) out[c] = black_over[coverage[c]][out[c]];
    }
  }
}

void Canvas::draw_dashes(std::uint32_t y, std::uint32_t from, std::uint32_t to) {
  if (y >= height_ || width_ == 0) return;
  to = std::min(to, width_ - 1);
  for (std::uint32_t x = from; x <= to; ++x) {
    if ((x & 4) != 0) continue;
    const std::size_t i = std::size_t{y} * width_ + x;
    if (colour_) {
      std::uint8_t* p = pixels_.data() + i * 4;
      p[0] = p[1] = p[2] = 0;
      p[3] = 255;
    } else {
      pixels_.data()[i] = 0;
    }
  }
}

void Canvas::become_colour() {
  const std::size_t count = std::size_t{width_} * height_;
  CanvasPages rgba(count * 4);
  const std::uint8_t* grey = pixels_.data();
  std::uint8_t* out = rgba.data();
  for (std::size_t i = 0; i < count; ++i) out[i * 4] = out[i * 4 + 1] = out[i * 4 + 2] = grey[i];  // alpha: 255
  pixels_ = std::move(rgba);
  colour_ = true;
}

// A grey byte v stands for the pixel (v, v, v, 255), whose grey is below 128
// exactly when v is: the grey canvas is thresholded as it is.
MonoBitmap Canvas::dots() const {
  std::span<const std::uint8_t> pixels(pixels_.data(), pixels_.size());
  if (colour_) return threshold_and_pack(rgba_buffer_to_grey(pixels), width_, height_);
  return threshold_and_pack(pixels, width_, height_);
}

}  // namespace tivra::printing
