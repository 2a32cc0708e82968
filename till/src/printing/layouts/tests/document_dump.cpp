/*
 * Writes a print document as text, one entry per element in document order, so that a layout can
 * be compared as a string. A text block puts each of its runs on an indented line, while a pair
 * keeps both sides on one.
 */
#include "document_dump.h"

#include <cmath>

namespace tivra::printing::testing {

namespace {

const char* align_letter(TextAlign a) {
  switch (a) {
    case TextAlign::Left:
      return "L";
    case TextAlign::Right:
      return "R";
    case TextAlign::Center:
      return "C";
    case TextAlign::End:
      return "E";
  }
  return "?";
}

std::string style(const TextRun& r, bool with_align) {
  // Size is rounded to a whole number, so a bold centred run of 24 shows as [24 B C].
  std::string s = "[" + std::to_string(static_cast<int>(std::lround(r.size))) + (r.bold ? " B" : " R");
  if (with_align) s += std::string(" ") + align_letter(r.align);
  return s + "]";
}

}  // namespace

std::string dump_document(const PrintDocument& doc) {
  std::string out;
  for (const DocElement& e : doc) {
    if (const auto* block = std::get_if<TextBlock>(&e)) {
      out += "TextBlock\n";
      for (const TextRun& r : block->runs) out += "  " + style(r, true) + " \"" + r.text + "\"\n";
    } else if (const auto* pair = std::get_if<PairRow>(&e)) {
      out += "PairRow " + style(pair->left, true) + " \"" + pair->left.text + "\" | " + style(pair->right, true) +
             " \"" + pair->right.text + "\"\n";
    } else if (std::holds_alternative<Separator>(e)) {
      out += "Separator\n";
    } else {
      // Whatever is none of the three kinds above is written as Space.
      out += "Space\n";
    }
  }
  return out;
}

}  // namespace tivra::printing::testing
