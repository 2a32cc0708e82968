// A readable dump of a print document, one element a line, for golden
// comparisons of layouts.
#pragma once

#include <string>

#include "printing/document/print_document.h"

namespace tivra::printing::testing {

// TextBlock  [24 B C] "text" / PairRow [24 R] "left" | "right" / Separator / Space
std::string dump_document(const PrintDocument& doc);

}  // namespace tivra::printing::testing
