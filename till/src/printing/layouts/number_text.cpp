/*
 * Writes doubles as plain decimals, adds quantities and looks for right-to-left characters by code
 * point. quantity_sum_text first tries an exact sum: each double becomes its shortest decimal, and
 * the decimals are brought to one exponent and added as 128-bit integers. When that yields
 * nothing, the doubles themselves are added, and number_text writes a fractional result.
 */
#include "printing/layouts/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "core/utf8.h"

namespace tivra::printing {

std::string number_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // The longest texts have about 327 characters, for tiny values with 324 decimal places, so 400
  // is enough.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

namespace {

__extension__ using Wide = __int128;

// A finite f64 as the decimal its shortest text shows: digits x 10^exponent.
struct Decimal {
  Wide digits = 0;
  int exponent = 0;
};

Decimal shortest_decimal(double value) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));  // "-1.2345e-05"
  const std::size_t e = text.find('e');
  Decimal d;
  int fraction_digits = 0;
  bool in_fraction = false;
  for (char c : text.substr(0, e)) {
    if (c == '.') in_fraction = true;
    if (c < '0' || c > '9') continue;
    d.digits = d.digits * 10 + (c - '0');
    fraction_digits += in_fraction ? 1 : 0;
  }
  if (text.front() == '-') d.digits = -d.digits;
  int exponent = 0;
  // from_chars accepts a minus but no plus, so a plus is stepped over.
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
  // Each fraction digit taken into the integer lowers the exponent by one: -1.2345e-05 becomes
  // -12345 with exponent -5 - 4 = -9.
  d.exponent = exponent - fraction_digits;
  return d;
}

std::int64_t saturated_i64(Wide v) {
  if (v > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
  if (v < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

// Gives the magnitude only; the caller adds the sign. Digits are negated one by one because
// negating the lowest 128-bit value would overflow.
std::string wide_text(Wide v) {
  std::string digits;
  do {
    const int digit = static_cast<int>(v % 10);
    digits.insert(digits.begin(), static_cast<char>('0' + (digit < 0 ? -digit : digit)));
    v /= 10;
  } while (v != 0);
  return digits;
}

// The sum of the decimals the quantities print as, exactly; nothing when a
// quantity is not finite or the sum does not fit 128 bits.
std::optional<std::string> exact_sum_text(const std::vector<double>& quantities) {
  std::vector<Decimal> terms;
  // The lowest exponent, never above 0, so that each term scales up to an integer: 0.25, 0.1 and
  // 0.2 share -2 and become 25 + 10 + 20 = 55, over a unit of 100.
  int exponent = 0;
  for (double q : quantities) {
    if (!std::isfinite(q)) return std::nullopt;
    terms.push_back(shortest_decimal(q));
    exponent = std::min(exponent, terms.back().exponent);
  }
  Wide sum = 0;
  for (const Decimal& t : terms) {
    Wide scaled = t.digits;
    for (int i = exponent; i < t.exponent; ++i)
      if (__builtin_mul_overflow(scaled, Wide{10}, &scaled)) return std::nullopt;
    if (__builtin_add_overflow(sum, scaled, &sum)) return std::nullopt;
  }
  Wide unit = 1;
  for (int i = exponent; i < 0; ++i)
    if (__builtin_mul_overflow(unit, Wide{10}, &unit)) return std::nullopt;
  if (sum % unit == 0) return std::to_string(saturated_i64(sum / unit));
  std::string fraction = wide_text(sum % unit);
  // Restores the zeros an integer cannot show: 1.05 leaves remainder 5, written 05. The remainder
  // is not zero here, so stripping trailing zeros stops at a digit.
  fraction.insert(fraction.begin(), static_cast<std::size_t>(-exponent) - fraction.size(), '0');
  while (fraction.back() == '0') fraction.pop_back();
  // The sign comes from the sum, since -0.5 has a whole part of 0.
  return (sum < 0 ? "-" : "") + wide_text(sum / unit) + "." + fraction;
}

// The f64 sum as printed before the exact sum existed: the fallback for
// quantities that no 128-bit decimal holds.
std::string float_sum_text(const std::vector<double>& quantities) {
  double sum = -0.0;
  for (double q : quantities) sum += q;
  // An infinite or NaN sum fails this comparison, as its difference is NaN, and goes to
  // number_text.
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

}  // namespace

std::string quantity_sum_text(const std::vector<double>& quantities) {
  if (auto exact = exact_sum_text(quantities)) return *exact;
  return float_sum_text(quantities);
}

bool has_rtl_char(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t n = utf8::sequence_length(text.substr(i));
    // A zero length would leave the loop in place, so one byte is stepped over and the scan goes
    // on.
    if (n == 0) {
      ++i;
      continue;
    }
    const char32_t cp = utf8::decode(text.substr(i), n);
    if ((cp >= 0x0590 && cp <= 0x08FF) || (cp >= 0xFB1D && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF)) return true;
    i += n;
  }
  return false;
}

}  // namespace tivra::printing
