// Number and script facts the layouts print by: the shortest plain decimal of
// an f64 and whether a text holds a right-to-left letter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tivra::printing {

// The shortest digits that read back as the same value, without exponent and
// without a fraction for whole numbers: 2, 1.5, 0.25, -3.
std::string number_text(double value);

// The sum of the quantities as the item-count text. The quantities are summed
// as the decimals their own texts show, exactly (0.25 + 0.1 + 0.2 is 0.55,
// never 0.5500000000000001); a whole sum is written as a 64-bit integer,
// saturating. Quantities beyond any 128-bit decimal fall back to the f64 sum.
std::string quantity_sum_text(const std::vector<double>& quantities);

// True when the text holds a character of U+0590-U+08FF, U+FB1D-U+FDFF or
// U+FE70-U+FEFF (Hebrew to Arabic Extended-A, and their presentation forms).
bool has_rtl_char(std::string_view text);

}  // namespace tivra::printing
