/*
 * Reads the printer settings of a print command from JSON, as an object or an array, and writes a
 * connection type as a member of a larger object.
 */
#include "printing/records/printer_config.h"

#include "printing/records/read_rules.h"

namespace tivra::printing {

namespace {

using namespace read_rules;

// The defaulted fields come last, so an array may stop after `paperWidth` and keep 115200 baud and
// one copy.
constexpr std::array printer_config_fields = {
    required<&PrinterConfig::connectionType>("connectionType"),
    required<&PrinterConfig::address>("address"),
    required<&PrinterConfig::paperWidth>("paperWidth"),
    defaulted<&PrinterConfig::baudRate>("baudRate"),
    defaulted<&PrinterConfig::copies>("copies"),
};

}  // namespace

Result<PrinterConfig> printer_config_from_object(const json::Value& object) {
  return read_object(object, printer_config_fields);
}

Result<PrinterConfig> printer_config_from_array(const json::Value& array) {
  return read_array(array, printer_config_fields, "struct PrinterConfig with 5 elements");
}

Result<PrinterConfig> printer_config_from_json(const json::Value& v) {
  return read_record<PrinterConfig>(v, printer_config_from_object, printer_config_from_array, "struct PrinterConfig");
}

void write_connection_type_field(json::ObjectWriter& object, std::string_view key, ConnectionType type) {
  // key() is evaluated first, so the name precedes the text appended to the string it returns.
  write_connection_type(type, object.key(key));
}

}  // namespace tivra::printing
