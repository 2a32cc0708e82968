// The printer of a print command, as the page knows it: how it is reached,
// where, on what paper, and the line speed and copies wanted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/json_read.h"
#include "core/json_write.h"
#include "core/result.h"
#include "printing/records/enums.h"

namespace tivra::printing {

struct PrinterConfig {
  ConnectionType connectionType = ConnectionType::usb;
  std::string address;  // its form depends on the connection type
  PaperWidth paperWidth = PaperWidth::mm80;
  std::uint32_t baudRate = 115200;  // for "serial" and "bluetoothSpp"
  std::uint32_t copies = 1;         // every value, 0 included; commands bound it

  bool operator==(const PrinterConfig&) const = default;
};

Result<PrinterConfig> printer_config_from_object(const json::Value& object);
Result<PrinterConfig> printer_config_from_array(const json::Value& array);
// Object form for an object, array form for an array, otherwise
// "invalid type: <found>, expected struct PrinterConfig".
Result<PrinterConfig> printer_config_from_json(const json::Value& v);

// Appends the member `key` with the connection type's text, as the member
// writers of json::ObjectWriter do (a comma before every member but the first).
void write_connection_type_field(json::ObjectWriter& object, std::string_view key, ConnectionType type);

}  // namespace tivra::printing
