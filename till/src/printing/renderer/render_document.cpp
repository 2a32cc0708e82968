#include "printing/renderer/render_document.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "printing/renderer/font_face.h"
#include "printing/renderer/text_layout.h"

namespace tivra::printing {

namespace {

constexpr float margin_top = 8.0f;
constexpr float margin_bottom = 8.0f;
constexpr float separator_height = 18.0f;
constexpr float space_height = 8.0f;
constexpr std::uint32_t black = 0xFF000000u;

// Truncation toward zero with saturation; not-a-number gives 0.
std::int32_t to_i32(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

std::uint64_t to_u64_saturating(float v) {
  if (std::isnan(v) || v <= 0.0f) return 0;
  if (v >= 18446744073709551615.0f) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(v);
}

// One element after the measure pass; text is shaped once and drawn from here.
struct Measured {
  enum class Kind { Block, Pair, Rule, Blank } kind;
  std::vector<LaidOutText> texts;  // Block: one per run; Pair: left, right
  float height = 0;
};

struct Geometry {
  std::uint32_t width;
  float width_f;
  std::uint32_t right_column;    // floor(0.4 W)
  std::uint32_t left_column;     // floor(0.6 W)
  std::int32_t right_x;          // W - floor(0.4 W)
};

Geometry geometry_for(std::uint32_t paper_dots) {
  Geometry g{};
  g.width = paper_dots;
  g.width_f = static_cast<float>(paper_dots);
  g.right_column = static_cast<std::uint32_t>(std::floor(g.width_f * 0.4f));
  g.left_column = static_cast<std::uint32_t>(std::floor(g.width_f * 0.6f));
  g.right_x = static_cast<std::int32_t>(g.width_f - std::floor(g.width_f * 0.4f));
  return g;
}

std::vector<Measured> measure(const PrintDocument& document, const Geometry& g, FontSystem& fonts,
                              float& y) {
  std::vector<Measured> out;
  out.reserve(document.size());
  for (const DocElement& element : document) {
    Measured m{};
    if (const auto* block = std::get_if<TextBlock>(&element)) {
      m.kind = Measured::Kind::Block;
      for (const TextRun& run : block->runs) {
        m.texts.push_back(lay_out_text(fonts, run.text, run.size, run.bold, g.width_f, run.align));
        m.height += m.texts.back().height();
        y += m.texts.back().height();
      }
    } else if (const auto* pair = std::get_if<PairRow>(&element)) {
      m.kind = Measured::Kind::Pair;
      m.texts.push_back(lay_out_text(fonts, pair->left.text, pair->left.size, pair->left.bold,
                                     static_cast<float>(g.left_column), TextAlign::Left));
      m.texts.push_back(lay_out_text(fonts, pair->right.text, pair->right.size, pair->right.bold,
                                     static_cast<float>(g.right_column), TextAlign::End));
      m.height = std::max(m.texts[0].height(), m.texts[1].height());
      y += m.height;
    } else if (std::holds_alternative<Separator>(element)) {
      m.kind = Measured::Kind::Rule;
      y += separator_height;
    } else {
      m.kind = Measured::Kind::Blank;
      y += space_height;
    }
    out.push_back(std::move(m));
  }
  return out;
}

void draw_buffer_glyphs(const LaidOutText& text, std::int32_t origin_x, std::int32_t origin_y,
                        std::vector<std::uint8_t>& canvas, std::uint32_t width, GlyphCache& cache) {
  for (const LaidOutLine& line : text.lines) {
    const std::int32_t baseline = to_i32(line.baseline);
    for (const PlacedGlyph& g : line.glyphs) {
      const std::int32_t gx = to_i32(std::round(g.x));
      const std::int32_t gy = to_i32(std::round(g.y));
      const CachedGlyph& bitmap = cache.glyph(*g.face, g.glyph_id, text.size);
      const std::int32_t x0 = origin_x + gx + bitmap.left;
      const std::int32_t y0 = origin_y + baseline + gy - bitmap.top;
      for (int r = 0; r < bitmap.rows; ++r) {
        for (int c = 0; c < bitmap.width; ++c) {
          std::uint32_t colour;
          const std::size_t i = static_cast<std::size_t>(r) * bitmap.width + c;
          if (bitmap.colour) {
            const std::uint8_t* p = &bitmap.pixels[i * 4];  // B, G, R, A
            colour = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) |
                     (std::uint32_t{p[1]} << 8) | p[0];
          } else {
            colour = (std::uint32_t{bitmap.pixels[i]} << 24) | (black & 0x00FFFFFFu);
          }
          blend_glyph_pixel(canvas.data(), canvas.size(), width, x0 + c, y0 + r, colour);
        }
      }
    }
  }
}

void draw_separator(std::vector<std::uint8_t>& canvas, const Geometry& g, std::uint32_t height, float y) {
  const auto inset = static_cast<std::uint32_t>(std::floor(g.width_f * 0.05f));
  if (inset >= g.width - inset) return;
  const auto first = static_cast<std::uint64_t>(std::max(0.0f, std::floor(y + 8.0f)));
  const std::uint64_t last = std::min<std::uint64_t>(height, to_u64_saturating(std::ceil(y + 10.0f)));
  for (std::uint64_t row = first; row < last; ++row) {
    for (std::uint32_t x = inset; x <= g.width - inset - 1; ++x) {
      if ((x & 4) != 0) continue;
      std::uint8_t* p = &canvas[(row * g.width + x) * 4];
      p[0] = p[1] = p[2] = 0;
      p[3] = 255;
    }
  }
}

double elapsed_ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

void blend_glyph_pixel(std::uint8_t* canvas, std::size_t canvas_bytes, std::uint32_t width,
                       std::int32_t x, std::int32_t y, std::uint32_t argb) {
  if (width == 0) return;
  const std::size_t height = canvas_bytes / (4 * static_cast<std::size_t>(width));
  const std::uint32_t a8 = argb >> 24;
  if (x < 0 || y < 0 || static_cast<std::uint32_t>(x) >= width ||
      static_cast<std::size_t>(y) >= height || a8 == 0)
    return;
  std::uint8_t* p = canvas + (static_cast<std::size_t>(width) * y + x) * 4;
  const std::uint8_t source[3] = {static_cast<std::uint8_t>((argb >> 16) & 255),
                                  static_cast<std::uint8_t>((argb >> 8) & 255),
                                  static_cast<std::uint8_t>(argb & 255)};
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

Outcome<MonoBitmap> render_document_timed(PrintDocument document, std::uint32_t paper_dots,
                                          FontSystem& font_system, GlyphCache& glyph_cache,
                                          RenderTimings* timings) {
  auto started = std::chrono::steady_clock::now();
  const Geometry g = geometry_for(paper_dots);
  float y = margin_top;
  const std::vector<Measured> measured = measure(document, g, font_system, y);
  const std::uint64_t height = to_u64_saturating(std::ceil(y + margin_bottom));
  if (height == 0) return PrinterError::render("Empty receipt");
  if (height > MAX_RENDER_HEIGHT)
    return PrinterError::render("Receipt too tall: " + std::to_string(height) + " dots exceeds maximum " +
                          std::to_string(MAX_RENDER_HEIGHT));
  if (timings) timings->layout_ms += elapsed_ms(started), started = std::chrono::steady_clock::now();

  std::vector<std::uint8_t> canvas(static_cast<std::size_t>(g.width) * height * 4, 255);
  y = margin_top;
  for (const Measured& m : measured) {
    switch (m.kind) {
      case Measured::Kind::Block:
        for (const LaidOutText& text : m.texts) {
          draw_buffer_glyphs(text, 0, to_i32(y), canvas, g.width, glyph_cache);
          y += text.height();
        }
        break;
      case Measured::Kind::Pair:
        draw_buffer_glyphs(m.texts[0], 0, to_i32(y), canvas, g.width, glyph_cache);
        draw_buffer_glyphs(m.texts[1], g.right_x, to_i32(y), canvas, g.width, glyph_cache);
        y += m.height;
        break;
      case Measured::Kind::Rule:
        draw_separator(canvas, g, static_cast<std::uint32_t>(height), y);
        y += separator_height;
        break;
      case Measured::Kind::Blank:
        y += space_height;
        break;
    }
  }
  if (timings) timings->draw_ms += elapsed_ms(started), started = std::chrono::steady_clock::now();

  const std::vector<std::uint8_t> grey = rgba_buffer_to_grey(canvas);
  std::vector<std::uint8_t>().swap(canvas);
  MonoBitmap bitmap = threshold_and_pack(grey, g.width, height);
  if (timings) timings->raster_ms += elapsed_ms(started);
  return bitmap;
}

Outcome<MonoBitmap> render_document(PrintDocument document, std::uint32_t paper_dots,
                                    FontSystem& font_system, GlyphCache& glyph_cache) {
  return render_document_timed(std::move(document), paper_dots, font_system, glyph_cache, nullptr);
}

Outcome<MonoBitmap> render_document(PrintDocument document, PaperWidth paper,
                                    FontSystem& font_system, GlyphCache& glyph_cache) {
  return render_document(std::move(document), paper_width_dots(paper), font_system, glyph_cache);
}

}  // namespace tivra::printing
