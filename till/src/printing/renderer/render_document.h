// Renders a print document into the one-bit raster the printer takes: lays
// every element out with the embedded family, draws it black on a white RGBA
// canvas exactly as wide as the paper, converts to grey, makes every dot
// below 128 a printed dot and packs the dots.
#pragma once

#include <cstdint>

#include "printing/bitmap/mono_bitmap.h"
#include "printing/document/print_document.h"
#include "printing/records/enums.h"
#include "printing/document/outcome.h"
#include "printing/renderer/font_state.h"

namespace tivra::printing {

inline constexpr std::uint32_t MAX_RENDER_HEIGHT = 8192;
inline constexpr std::uint32_t paper_80mm_dots = 576;
inline constexpr std::uint32_t paper_58mm_dots = 384;

// The caller holds both locks of the FontState and passes the guarded values.
// Fails only with a Render failure: "Empty receipt", or "Receipt too tall: <H>
// dots exceeds maximum 8192".
Outcome<MonoBitmap> render_document(PrintDocument document, PaperWidth paper,
                                    FontSystem& font_system, GlyphCache& glyph_cache);
// The same at a width in dots (576 or 384).
Outcome<MonoBitmap> render_document(PrintDocument document, std::uint32_t paper_dots,
                                    FontSystem& font_system, GlyphCache& glyph_cache);

// Sets one canvas pixel from a glyph pixel of colour `argb` (alpha in the
// top byte), blending in f32; pixels outside the canvas are dropped.
void blend_glyph_pixel(std::uint8_t* canvas, std::size_t canvas_bytes, std::uint32_t width,
                       std::int32_t x, std::int32_t y, std::uint32_t argb);

// Where the time of a render goes, for the benchmark.
struct RenderTimings {
  double layout_ms = 0;   // shaping and line breaking
  double draw_ms = 0;     // glyph rasterising and blending
  double raster_ms = 0;   // grey, threshold and packing
};
Outcome<MonoBitmap> render_document_timed(PrintDocument document, std::uint32_t paper_dots,
                                          FontSystem& font_system, GlyphCache& glyph_cache,
                                          RenderTimings* timings);

}  // namespace tivra::printing
