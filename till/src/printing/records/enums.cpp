/*
 * Turns the shared print enumerations into their JSON texts and back. Each text table is indexed
 * by the enumerator's number: the text functions look up by that index, and the readers get the
 * index of the matching text from read_enum and cast it.
 */
#include "printing/records/enums.h"

#include <array>

#include "core/json_write.h"
#include "printing/records/read_rules.h"

namespace tivra::printing {

namespace {

// The order must follow the numbers in enums.h: "network" stands at index 2 because
// ConnectionType::network is 2. A swapped pair would still compile, but change both reading and
// writing.
constexpr std::array<std::string_view, 6> connection_type_texts = {"usb",          "serial",      "network",
                                                                   "bluetoothSpp", "bluetoothLe", "system"};
constexpr std::array<std::string_view, 2> paper_width_texts = {"58mm", "80mm"};
constexpr std::array<std::string_view, 3> logo_size_texts = {"small", "medium", "large"};
constexpr std::array<std::string_view, 3> alignment_texts = {"left", "center", "right"};

template <class E, std::size_t N>
Result<E> read_as(const json::Value& v, const std::array<std::string_view, N>& texts, bool held) {
  auto code = read_rules::read_enum(v, texts.data(), texts.size(), held);
  if (!code.ok()) return std::move(code).take_error();
  return static_cast<E>(code.value());
}

}  // namespace

std::string_view connection_type_text(ConnectionType type) {
  // at() throws std::out_of_range for a number beyond the table, instead of reading past its end.
  return connection_type_texts.at(static_cast<std::size_t>(type));
}
std::string_view paper_width_text(PaperWidth width) { return paper_width_texts.at(static_cast<std::size_t>(width)); }
std::string_view logo_size_text(LogoSize size) { return logo_size_texts.at(static_cast<std::size_t>(size)); }
std::string_view alignment_text(Alignment alignment) { return alignment_texts.at(static_cast<std::size_t>(alignment)); }

std::uint32_t paper_width_dots(PaperWidth width) { return width == PaperWidth::mm58 ? 384 : 576; }

Result<ConnectionType> connection_type_from_value(const json::Value& v) {
  return read_as<ConnectionType>(v, connection_type_texts, false);
}
Result<PaperWidth> paper_width_from_value(const json::Value& v) {
  return read_as<PaperWidth>(v, paper_width_texts, false);
}
Result<LogoSize> logo_size_from_value(const json::Value& v) { return read_as<LogoSize>(v, logo_size_texts, false); }
// Passing true lets {"right":{}} count as {"right":null}; the three readers above refuse the empty
// object.
Result<Alignment> alignment_from_value(const json::Value& v) { return read_as<Alignment>(v, alignment_texts, true); }

void write_connection_type(ConnectionType type, std::string& out) {
  json::write_string(out, connection_type_text(type));
}

}  // namespace tivra::printing
