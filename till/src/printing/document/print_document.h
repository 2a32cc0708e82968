// The print document: what a layout hands to the renderer. An ordered list of
// elements, top to bottom (blocks of text runs, two-column rows, dashed rules
// and blank space), that owns all its texts.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "text/text_align.h"

namespace tivra::printing {

// One run of text in one style. A line break inside `text` starts a new
// paragraph. `size` is the font size in dots and is always above 0; the line
// height is 1.4 times the size.
struct TextRun {
  std::string text;
  float size = 24.0f;
  bool bold = false;
  TextAlign align = TextAlign::Left;
};

// Runs stacked one under the other, each over the whole paper width.
struct TextBlock {
  std::vector<TextRun> runs;
};

// A left and a right run side by side, in columns of 60% and 40% of the
// paper; the renderer fixes their alignments (Left and End).
struct PairRow {
  TextRun left;
  TextRun right;
};

// A dashed horizontal rule, 18 dots tall.
struct Separator {};

// 8 blank dots.
struct Space {};

using DocElement = std::variant<TextBlock, PairRow, Separator, Space>;
using PrintDocument = std::vector<DocElement>;

// A two-column row in one style: the left run aligned Left, the right End.
DocElement pair_row(std::string_view left, std::string_view right, float size, bool bold);

}  // namespace tivra::printing
