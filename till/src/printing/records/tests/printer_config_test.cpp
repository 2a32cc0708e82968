/*
 * Tests the reading of printer settings from JSON, by key from an object or by position from an
 * array, and the writing of the connection type back to JSON. The two forms are tried on their own
 * readers first, then on the reader that takes either. Rows expect the whole record with its
 * defaults filled in, or the exact error text. Since one error is reported per input, the order in
 * which values, missing fields and lengths are judged is pinned as well.
 */
#include <gtest/gtest.h>

#include "core/json_write.h"
#include "printing/records/printer_config.h"
#include "record_dump.h"

namespace tivra::printing {
namespace {

using testing::Case;
using testing::check;
using testing::read_outcome;

// The first three fields must be present, while baudRate falls back to 115200 and copies to 1.
// copies may run from 0 to 4294967295: one more is refused as out of range, and 2.0 and 1e2 are
// refused as floating point although their values are whole. Case matters, so the key Copies is
// skipped as unknown and the variant USB is refused. A variant may be given as text or as a map
// with that one name and null, as in {"network":null}.
TEST(PrinterConfigObject, ReadsFieldsDefaultsAndRefusals) {
  check(
      printer_config_from_object,
      {
          {R"({"connectionType":"usb","address":"04B8:0E15","paperWidth":"80mm"})",
           R"({"connectionType":"usb","address":"04B8:0E15","paperWidth":"80mm","baudRate":115200,"copies":1})"},
          {R"({"connectionType":"serial","address":"COM3","paperWidth":"58mm","baudRate":9600,"copies":0})",
           R"({"connectionType":"serial","address":"COM3","paperWidth":"58mm","baudRate":9600,"copies":0})"},
          {R"({"connectionType":"bluetoothSpp","address":"","paperWidth":"58mm","copies":4294967295})",
           R"({"connectionType":"bluetoothSpp","address":"","paperWidth":"58mm","baudRate":115200,"copies":4294967295})"},
          // An unknown key is passed over whatever it holds; a repeated key counts with its later value.
          {R"({"connectionType":"system","address":"a","paperWidth":"80mm","extra":{"x":[1,{}]},"address":"b"})",
           R"({"connectionType":"system","address":"b","paperWidth":"80mm","baudRate":115200,"copies":1})"},
          {R"({"connectionType":{"network":null},"address":"10.0.0.5:9100","paperWidth":{"58mm":null}})",
           R"({"connectionType":"network","address":"10.0.0.5:9100","paperWidth":"58mm","baudRate":115200,"copies":1})"},
          // Only an absent defaulted key takes its default.
          {R"({"connectionType":"usb","address":"x","paperWidth":"80mm","baudRate":null})",
           "invalid type: null, expected u32"},
          {R"({"connectionType":"usb","address":"x","paperWidth":"80mm","copies":4294967296})",
           "invalid value: integer `4294967296`, expected u32"},
          {R"({"connectionType":"usb","address":"x","paperWidth":"80mm","copies":-1})",
           "invalid value: integer `-1`, expected u32"},
          {R"({"connectionType":"usb","address":"x","paperWidth":"80mm","copies":-0})",
           R"({"connectionType":"usb","address":"x","paperWidth":"80mm","baudRate":115200,"copies":0})"},
          {R"({"connectionType":"usb","address":"x","paperWidth":"80mm","copies":2.0})",
           "invalid type: floating point `2.0`, expected u32"},
          {R"({"connectionType":"usb","address":"x","paperWidth":"80mm","copies":1e2})",
           "invalid type: floating point `100.0`, expected u32"},
          {R"({"connectionType":"usb","address":"x","paperWidth":"80mm","copies":"1"})",
           "invalid type: string \"1\", expected u32"},
          {R"({"connectionType":"usb","address":"x","paperWidth":"80MM"})",
           "unknown variant `80MM`, expected `58mm` or `80mm`"},
          {R"({"connectionType":"usb","address":"x","paperWidth":80})",
           "invalid type: integer `80`, expected string or map"},
          {R"({"connectionType":"usb","address":"x","paperWidth":["80mm"]})",
           "invalid type: sequence, expected string or map"},
          {R"({"connectionType":{"network":1},"address":"x","paperWidth":"80mm"})",
           "invalid type: integer `1`, expected unit"},
          // Outside a held report cell an empty map is no unit.
          {R"({"connectionType":{"network":{}},"address":"x","paperWidth":"80mm"})",
           "invalid type: map, expected unit"},
          // The variant's name is judged before its value.
          {R"({"connectionType":{"nope":1},"address":"x","paperWidth":"80mm"})",
           "unknown variant `nope`, expected one of `usb`, `serial`, `network`, `bluetoothSpp`, `bluetoothLe`, "
           "`system`"},
          {R"({"connectionType":{},"address":"x","paperWidth":"80mm"})",
           "invalid value: map, expected map with a single key"},
          {R"({"connectionType":{"usb":null,"serial":null},"address":"x","paperWidth":"80mm"})",
           "invalid value: map, expected map with a single key"},
          {R"({"connectionType":"USB","address":"x","paperWidth":"80mm"})",
           "unknown variant `USB`, expected one of `usb`, `serial`, `network`, `bluetoothSpp`, `bluetoothLe`, "
           "`system`"},
          {R"({"connectionType":"usb","address":"x","paperWidth":"80mm","Copies":"ignored","copies":true})",
           "invalid type: boolean `true`, expected u32"},
      });
}

// Two orders meet here. Present values are checked by key in alphabetical order, and missing
// fields are looked for afterwards in the order connectionType, address, paperWidth. So {} names
// connectionType although address comes first in the alphabet, and the row with a bogus
// connectionType reports that value rather than the absent address.
TEST(PrinterConfigObject, BadValueBeatsMissingFieldAndFirstKeyWins) {
  // An error shows the refused string in escaped form, so in the last row the inner quotes of fast
  // "x" appear with a backslash before them.
  check(printer_config_from_object,
        {
            {"{}", "missing field `connectionType`"},
            {R"({"connectionType":"usb","paperWidth":"80mm"})", "missing field `address`"},
            {R"({"address":"x"})", "missing field `connectionType`"},
            {R"({"connectionType":"usb","address":"x"})", "missing field `paperWidth`"},
            // `address` sorts before `connectionType`.
            {R"({"connectionType":7,"address":5})", "invalid type: integer `5`, expected a string"},
            {R"({"connectionType":"bogus","paperWidth":"80mm"})",
             "unknown variant `bogus`, expected one of `usb`, `serial`, `network`, `bluetoothSpp`, `bluetoothLe`, "
             "`system`"},
            // A bad value after every missing field is still reported first.
            {R"({"paperWidth":"A4"})", "unknown variant `A4`, expected `58mm` or `80mm`"},
            {R"({"address":"a\"b\\c\n","connectionType":"usb","paperWidth":"80mm","baudRate":"fast \"x\""})",
             "invalid type: string \"fast \\\"x\\\"\", expected u32"},
        });
}

// Three to five elements are accepted, as the last two may be left out and then take their
// defaults. Reading goes from left to right and a surplus is judged at the end: of the two rows
// with six elements, the one with -1 in fourth place reports -1, the other reports length 6.
TEST(PrinterConfigArray, ShortestLongestAndLengthTexts) {
  check(printer_config_from_array,
        {
            {R"(["network","10.0.0.5","80mm"])",
             R"({"connectionType":"network","address":"10.0.0.5","paperWidth":"80mm","baudRate":115200,"copies":1})"},
            {R"(["serial","/dev/ttyS0","58mm",9600])",
             R"({"connectionType":"serial","address":"/dev/ttyS0","paperWidth":"58mm","baudRate":9600,"copies":1})"},
            {R"(["serial","/dev/ttyS0","58mm",9600,3])",
             R"({"connectionType":"serial","address":"/dev/ttyS0","paperWidth":"58mm","baudRate":9600,"copies":3})"},
            {"[]", "invalid length 0, expected struct PrinterConfig with 5 elements"},
            {R"(["network"])", "invalid length 1, expected struct PrinterConfig with 5 elements"},
            {R"(["network","x"])", "invalid length 2, expected struct PrinterConfig with 5 elements"},
            {R"(["network","x","80mm",1,1,1])", "invalid length 6, expected fewer elements in array"},
            // A bad element is found before the length is judged.
            {R"(["network","x","80mm",-1,1,1])", "invalid value: integer `-1`, expected u32"},
            {R"(["network",null,"80mm"])", "invalid type: null, expected a string"},
        });
}

// The same settings in either form must give the same record. Text, null and numbers are refused
// with a message that names what was found.
TEST(PrinterConfigForm, ChosenByJsonType) {
  check(printer_config_from_json,
        {
            {R"({"connectionType":"usb","address":"x","paperWidth":"80mm"})",
             R"({"connectionType":"usb","address":"x","paperWidth":"80mm","baudRate":115200,"copies":1})"},
            {R"(["usb","x","80mm"])",
             R"({"connectionType":"usb","address":"x","paperWidth":"80mm","baudRate":115200,"copies":1})"},
            {R"("usb")", "invalid type: string \"usb\", expected struct PrinterConfig"},
            {"null", "invalid type: null, expected struct PrinterConfig"},
            {"-2", "invalid type: integer `-2`, expected struct PrinterConfig"},
            {"0.5", "invalid type: floating point `0.5`, expected struct PrinterConfig"},
        });
}

// These are the same six names, in the same case, that the reader's error for an unknown variant
// lists, so a written type can be read back.
TEST(ConnectionTypeWriter, WritesEachTextAsJsonString) {
  const std::pair<ConnectionType, const char*> texts[] = {
      {ConnectionType::usb, R"("usb")"},
      {ConnectionType::serial, R"("serial")"},
      {ConnectionType::network, R"("network")"},
      {ConnectionType::bluetoothSpp, R"("bluetoothSpp")"},
      {ConnectionType::bluetoothLe, R"("bluetoothLe")"},
      {ConnectionType::system, R"("system")"},
  };
  for (const auto& [type, text] : texts) {
    // Starting each row with an empty string keeps the text of one row out of the next.
    std::string out;
    write_connection_type(type, out);
    EXPECT_EQ(out, text);
  }
  // As the second member of the object, the connection type also covers the separating comma and
  // the key. The writer puts its text into out, which is compared after close() because the
  // expected text ends with the brace.
  std::string out;
  json::ObjectWriter object(out);
  object.string_field("id", "ble:1");
  write_connection_type_field(object, "connectionType", ConnectionType::bluetoothLe);
  object.close();
  EXPECT_EQ(out, R"({"id":"ble:1","connectionType":"bluetoothLe"})");
}

}  // namespace
}  // namespace tivra::printing
