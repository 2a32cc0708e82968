// The canvas a document is drawn on, and its dots. Black text and rules are
// drawn into one grey byte a pixel: every pixel of the colour canvas would
// stay a neutral grey there, and such a grey prints exactly when its byte is
// below 128, so the grey canvas gives the same dots at a quarter of the
// memory. The first colour glyph turns the canvas into RGBA, blended with
// the full colour formula from then on.
//
// Its memory is pages of its own, never the allocator's: the canvas of a
// long receipt is megabytes, and what the allocator is handed back it keeps
// for the thread that freed it. One canvas's pages of up to
// `kept_canvas_bytes` are kept for the next render (at 80 mm, a receipt of
// up to about 7,000 dots then draws on memory already in place; fresh pages
// cost a fault each); larger ones go back to the system as soon as the
// render ends.
#pragma once

#include <cstddef>
#include <cstdint>

#include "printing/bitmap/mono_bitmap.h"
#include "text/font_state.h"

namespace tivra::printing {

inline constexpr std::size_t kept_canvas_bytes = std::size_t{4} << 20;

// Sets one RGBA canvas pixel from a glyph pixel of colour `argb` (alpha in
// the top byte), blending in f32; pixels outside the canvas are dropped.
void blend_glyph_pixel(std::uint8_t* canvas, std::size_t canvas_bytes, std::uint32_t width, std::int32_t x,
                       std::int32_t y, std::uint32_t argb);

// Mapped pages of one canvas, white (255) from the start; move-only.
class CanvasPages {
 public:
  CanvasPages() = default;
  // `bytes` white bytes; throws std::bad_alloc when the system has no pages.
  explicit CanvasPages(std::size_t bytes);
  CanvasPages(CanvasPages&& other) noexcept;
  CanvasPages& operator=(CanvasPages&& other) noexcept;
  ~CanvasPages();

  std::uint8_t* data() const { return data_; }
  std::size_t size() const { return used_; }

 private:
  void release() noexcept;
  std::uint8_t* data_ = nullptr;
  std::size_t used_ = 0;
  std::size_t mapped_ = 0;
};

class Canvas {
 public:
  // A white canvas; throws std::bad_alloc when the system has no pages.
  Canvas(std::uint32_t width, std::uint32_t height);

  // The glyph with its top-left pixel at (x0, y0), clipped to the canvas.
  void draw_glyph(const CachedGlyph& glyph, std::int64_t x0, std::int64_t y0);
  // Black pixels `from` to `to` (both included) of row `y`, every dot whose
  // column has bit 4 clear: the separator's dashes.
  void draw_dashes(std::uint32_t y, std::uint32_t from, std::uint32_t to);
  // The dots: every pixel whose grey is below 128.
  MonoBitmap dots() const;

  bool colour() const { return colour_; }

 private:
  void become_colour();

  std::uint32_t width_;
  std::uint32_t height_;
  bool colour_ = false;
  CanvasPages pixels_;  // grey, one byte a pixel; RGBA once `colour_`
};

}  // namespace tivra::printing
