/*
 * Turns a text request into laid-out lines, keeps them under a key and later paints them from that
 * key. shape() lays out on a miss, shortens the text with an ellipsis when it has too many lines,
 * and returns the key with measures in logical pixels. draw() only looks the key up, so shape()
 * must have run first and the cache must not have been emptied since. Layouts are held in device
 * pixels: the scale is multiplied in before shaping and divided out of the measures.
 */
#include "recovery/window/text_cache.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/utf8.h"

namespace tivra::recovery::window {

namespace {

constexpr std::string_view ellipsis = "\u2026";

const char* align_name(TextAlign a) {
  switch (a) {
    case TextAlign::Start:
      return "Start";
    case TextAlign::Center:
      return "Center";
    case TextAlign::Natural:
      return "Natural";
  }
  return "Start";
}

// Offsets at which a proper prefix may end: 0 and the start of every
// character after the first.
std::vector<std::size_t> cut_points(std::string_view text) {
  std::vector<std::size_t> cuts{0};
  std::size_t i = 0;
  while (i < text.size()) {
    // Taking at least 1 byte keeps the loop moving even where no sequence length is found.
    const std::size_t n = std::max<std::size_t>(utf8::sequence_length(text.substr(i)), 1);
    i += n;
    if (i < text.size()) cuts.push_back(i);
  }
  return cuts;
}

// Moves each line to its place inside the layout's width: the text layer
// lays every line out from the left edge.
void align_lines(printing::LaidOutText& laid, float width, TextAlign align, bool right_to_left) {
  for (printing::LaidOutLine& line : laid.lines) {
    const float room = width - line.width;
    float offset = 0;
    switch (align) {
      case TextAlign::Start:
        offset = right_to_left ? room : 0.0f;
        break;
      case TextAlign::Center:
        offset = room / 2.0f;
        break;
      case TextAlign::Natural:
        offset = line.right_to_left ? room : 0.0f;
        break;
    }
    // A line wider than the layout has negative room; it stays at the left edge instead of
    // starting outside it.
    offset = std::max(offset, 0.0f);
    for (printing::PlacedGlyph& g : line.glyphs) g.x += offset;
  }
}

float widest_line(const printing::LaidOutText& laid) {
  float w = 0;
  for (const auto& line : laid.lines) w = std::max(w, line.width);
  return w;
}

std::uint8_t blend(std::uint8_t over, std::uint8_t under, unsigned a) {
  // Adding 127 rounds to the nearest value: 1 over 0 at alpha 128 gives 255 / 255 = 1, where plain
  // division would give 0. Alpha 255 yields exactly the upper value and alpha 0 the lower.
  return static_cast<std::uint8_t>((over * a + under * (255 - a) + 127) / 255);
}

}  // namespace

std::string text_key(const TextRequest& r) {
  const std::string wrap = r.wrap_width ? fmt::format("{}", *r.wrap_width) : std::string{"absent"};
  // The text goes last because it may itself contain the separator. The colour is not part of the
  // key, as it is chosen when drawing.
  return fmt::format("{}|{}|{}|{}|{}|{}|{}|{}|{}", r.style.size, r.style.line_height, r.style.bold, wrap,
                     align_name(r.align), r.right_to_left, r.scale, r.line_limit, r.text);
}

TextCache::TextCache() : fonts_(std::make_unique<printing::FontSystem>()) {}

printing::LaidOutText TextCache::lay_out(std::string_view text, const TextRequest& r) {
  ++shaped_;
  const float size = r.style.size * r.scale;
  // A whole number of pixels keeps the lines evenly spaced: 15 x 1.5 at scale 1 is 22.5 and
  // becomes 23.
  const float line_height = std::round(r.style.size * r.style.line_height * r.scale);
  const float width =
      r.wrap_width ? std::max(std::floor(*r.wrap_width * r.scale), 0.0f) : std::numeric_limits<float>::infinity();
  printing::LaidOutText laid =
      printing::lay_out_text(*fonts_, text, size, r.style.bold, width, printing::TextAlign::Left, line_height);
  // Without a wrap width the layout is infinitely wide, so the lines are aligned within the widest
  // of them.
  align_lines(laid, r.wrap_width ? width : widest_line(laid), r.align, r.right_to_left);
  return laid;
}

TextHandle TextCache::shape(const TextRequest& request) {
  std::string key = text_key(request);
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    // The 513th distinct text empties the whole cache first; keys handed out earlier then draw
    // nothing until they are shaped again.
    if (entries_.size() >= capacity) clear();
    printing::LaidOutText laid = lay_out(request.text, request);
    if (request.line_limit != no_line_limit && laid.lines.size() > request.line_limit) {
      const std::vector<std::size_t> cuts = cut_points(request.text);
      auto shortened = [&](std::size_t cut) {
        return lay_out(std::string{request.text.substr(0, cut)} + std::string{ellipsis}, request);
      };
      // Searches for the longest prefix that fits with the ellipsis: hi is a cut known not to fit,
      // or the end. With cuts 0 to 4 where 2 fits and 3 does not, mid is 2, then 3, and lo stays
      // at 2. Cut 0 is never tried, so the ellipsis alone is the fallback.
      std::size_t lo = 0, hi = cuts.size();
      while (lo + 1 < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (shortened(cuts[mid]).lines.size() <= request.line_limit) lo = mid;
        else hi = mid;
      }
      laid = shortened(cuts[lo]);
    }
    it = entries_.emplace(key, std::move(laid)).first;
  }
  const printing::LaidOutText& laid = it->second;
  TextHandle handle{std::move(key), 0, 0, 0};
  for (const auto& line : laid.lines) {
    handle.width = std::max(handle.width, line.width);
    handle.height += line.height;
  }
  if (!laid.lines.empty()) handle.first_line_height = laid.lines.front().height;
  handle.width /= request.scale;
  handle.height /= request.scale;
  handle.first_line_height /= request.scale;
  return handle;
}

void TextCache::draw(Canvas& canvas, const std::string& key, float x, float y, Rgba colour) {
  const auto it = entries_.find(key);
  if (it == entries_.end() || !canvas.valid()) return;
  const printing::LaidOutText& laid = it->second;
  const float origin_x = x * canvas.scale();
  const float origin_y = std::round(y * canvas.scale());
  std::uint32_t* pixels = canvas.begin_pixels();
  const int stride = canvas.stride_words();
  for (const printing::LaidOutLine& line : laid.lines) {
    // Baselines snap to whole pixels, so all glyphs of a line sit on the same row.
    const float baseline = std::round(line.baseline) + origin_y;
    for (const printing::PlacedGlyph& g : line.glyphs) {
      const printing::CachedGlyph& image = glyphs_.glyph(*g.face, g.glyph_id, laid.size);
      const auto gx = static_cast<long>(std::lround(origin_x + g.x)) + image.left;
      const auto gy = static_cast<long>(std::lround(baseline + g.y)) - image.top;
      for (int row = 0; row < image.rows; ++row) {
        const long py = gy + row;
        if (py < 0 || py >= canvas.height()) continue;
        for (int col = 0; col < image.width; ++col) {
          const long px = gx + col;
          if (px < 0 || px >= canvas.width()) continue;
          std::uint32_t& d = pixels[py * stride + px];
          const std::size_t at = static_cast<std::size_t>(row) * image.width + col;
          unsigned a;
          std::uint8_t r, gr, b;
          if (image.colour) {
            // FreeType's colour glyphs are BGRA.
            const std::uint8_t* p = &image.pixels[at * 4];
            b = p[0], gr = p[1], r = p[2], a = p[3];
          } else {
            // Only the disabled button's label is translucent.
            a = (image.pixels[at] * alpha(colour) + 127) / 255;
            r = red(colour), gr = green(colour), b = blue(colour);
          }
          if (a == 0) continue;
          d = pixel(blend(255, pixel_alpha(d), a), blend(r, pixel_red(d), a), blend(gr, pixel_green(d), a),
                    blend(b, pixel_blue(d), a));
        }
      }
    }
  }
  canvas.end_pixels();
}

}  // namespace tivra::recovery::window
