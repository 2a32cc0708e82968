#include "printing/layouts/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/utf8.h"

namespace tivra::printing {

std::string number_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

std::string quantity_sum_text(const std::vector<double>& quantities) {
  double sum = -0.0;
  for (double q : quantities) sum += q;
  if (std::fabs(sum - std::trunc(sum)) < std::numeric_limits<double>::epsilon()) {
    std::int64_t whole = 0;
    if (std::isnan(sum)) whole = 0;
    else if (sum >= 9223372036854775807.0) whole = std::numeric_limits<std::int64_t>::max();
    else if (sum <= -9223372036854775808.0) whole = std::numeric_limits<std::int64_t>::min();
    else whole = static_cast<std::int64_t>(sum);
    return std::to_string(whole);
  }
  return number_text(sum);
}

bool has_rtl_char(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t n = utf8::sequence_length(text.substr(i));
    if (n == 0) { ++i; continue; }
    const char32_t cp = utf8::decode(text.substr(i), n);
    if ((cp >= 0x0590 && cp <= 0x08FF) || (cp >= 0xFB1D && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF))
      return true;
    i += n;
  }
  return false;
}

}  // namespace tivra::printing
