// The enumerations that the print records share: how a printer is reached,
// the paper roll, the logo box and a report cell's alignment. Each travels as
// its camel-case text; the readers take the text or a single-key object whose
// value is null.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/json_read.h"
#include "core/result.h"

namespace tivra::printing {

enum class ConnectionType : std::uint8_t {
  usb = 0,
  serial = 1,
  network = 2,
  bluetoothSpp = 3,
  bluetoothLe = 4,
  system = 5,
};

enum class PaperWidth : std::uint8_t {
  mm58 = 0,  // "58mm", 384 dots a line
  mm80 = 1,  // "80mm", 576 dots a line
};

enum class LogoSize : std::uint8_t { small = 0, medium = 1, large = 2 };

enum class Alignment : std::uint8_t { left = 0, center = 1, right = 2 };

// The texts as the page sends them ("bluetoothSpp", "80mm", "small", "center").
std::string_view connection_type_text(ConnectionType type);
std::string_view paper_width_text(PaperWidth width);
std::string_view logo_size_text(LogoSize size);
std::string_view alignment_text(Alignment alignment);

// Dots in one printed line: 384 for "58mm" paper, 576 for "80mm".
std::uint32_t paper_width_dots(PaperWidth width);

// Readers of one enumeration value. A text must match byte for byte; an
// object must hold exactly one key, whose value is null.
Result<ConnectionType> connection_type_from_value(const json::Value& v);
Result<PaperWidth> paper_width_from_value(const json::Value& v);
Result<LogoSize> logo_size_from_value(const json::Value& v);
// For a cell value the report-row reader has held aside: there an empty
// object stands for null as the single key's value.
Result<Alignment> alignment_from_value(const json::Value& v);

// Appends the connection type's text as a JSON string.
void write_connection_type(ConnectionType type, std::string& out);

}  // namespace tivra::printing
