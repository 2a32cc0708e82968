// Lays one run of text out in a column: paragraphs at line breaks, the
// bidirectional levels of each paragraph (FriBidi), per-character font
// fallback, shaping by runs of one level, face and script (HarfBuzz), line
// breaking at UAX #14 opportunities (libunibreak; a word wider than the column
// is broken between glyphs), visual reordering and alignment.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "text/font_state.h"
#include "text/text_align.h"

namespace tivra::printing {

struct PlacedGlyph {
  FontFace* face = nullptr;
  std::uint32_t glyph_id = 0;
  float x = 0;  // pen position from the column's left edge, in dots
  float y = 0;  // offset from the baseline, downwards
};

struct LaidOutLine {
  float top = 0;
  float height = 0;
  float baseline = 0;
  float width = 0;  // advance of the visible glyphs
  bool right_to_left = false;
  std::vector<PlacedGlyph> glyphs;  // in visual order, left to right
};

struct LaidOutText {
  float size = 0;
  std::vector<LaidOutLine> lines;
  // The largest (line top + line height); 0 without lines.
  float height() const;
};

// `line_height` in dots; 0 gives receipts' 1.4 times the size.
LaidOutText lay_out_text(FontSystem& fonts, std::string_view text, float size, bool bold, float width, TextAlign align,
                         float line_height = 0.0f);

}  // namespace tivra::printing
