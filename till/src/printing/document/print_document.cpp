/*
 * Builds a two-column row whose runs own copies of the texts, so the caller's views may end after
 * the call.
 */
#include "printing/document/print_document.h"

namespace tivra::printing {

DocElement pair_row(std::string_view left, std::string_view right, float size, bool bold) {
  return PairRow{TextRun{std::string(left), size, bold, TextAlign::Left},
                 TextRun{std::string(right), size, bold, TextAlign::End}};
}

}  // namespace tivra::printing
