// The window's text: a text with a style shaped and laid out once by the
// till's text layer (FreeType, HarfBuzz, FriBidi, libunibreak over the
// embedded "IBM Plex Sans Arabic"), kept under a key that names everything the
// layout depends on, measured in logical pixels, and drawn into the canvas in
// one colour with the rounded blend.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "recovery/window/canvas.h"
#include "recovery/window/colour.h"
#include "text/font_state.h"
#include "text/text_layout.h"

namespace tivra::recovery::window {

struct TextStyle {
  float size = 15;           // logical pixels
  float line_height = 1.5f;  // factor of the size
  bool bold = false;
};

// Start: the left edge, or the right edge when right to left is asked.
// Natural: each line by the direction of its own paragraph.
enum class TextAlign : std::uint8_t { Start, Center, Natural };

inline constexpr std::uint64_t no_line_limit = std::numeric_limits<std::uint64_t>::max();

struct TextRequest {
  std::string_view text;
  TextStyle style;
  std::optional<float> wrap_width;  // logical; none: one line per paragraph
  TextAlign align = TextAlign::Start;
  bool right_to_left = false;
  float scale = 1.0f;
  std::uint64_t line_limit = no_line_limit;
};

// A shaped text as elements hold it: its cache key and its logical measures.
struct TextHandle {
  std::string key;
  float width = 0;
  float height = 0;
  float first_line_height = 0;
  friend bool operator==(const TextHandle&, const TextHandle&) = default;
};

class TextCache {
 public:
  static constexpr std::size_t capacity = 512;

  TextCache();

  // Shapes and stores the text unless its key is cached already.
  TextHandle shape(const TextRequest& request);
  // The cached layout whose top-left corner is at (x, y), logical pixels;
  // nothing when the key is not cached.
  void draw(Canvas& canvas, const std::string& key, float x, float y, Rgba colour);
  // Frees every entry and keeps the map's room.
  void clear() { entries_.clear(); }

  std::size_t size() const { return entries_.size(); }
  // How many layouts were made (for tests: an identical request shapes once).
  std::size_t shaped() const { return shaped_; }

 private:
  printing::LaidOutText lay_out(std::string_view text, const TextRequest& request);

  std::unique_ptr<printing::FontSystem> fonts_;
  printing::GlyphCache glyphs_;
  std::unordered_map<std::string, printing::LaidOutText> entries_;
  std::size_t shaped_ = 0;
};

// The key of a request: its nine fields joined by "|", the text last.
std::string text_key(const TextRequest& request);

}  // namespace tivra::recovery::window
