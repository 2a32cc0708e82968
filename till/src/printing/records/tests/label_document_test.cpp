/*
 * Checks how label and print-document records are read from JSON, in object form and in array
 * form. Rows pair an input with the record dumped back as JSON or with the exact error message, so
 * changed wording fails here just as a changed value does. In both records the fields after the
 * first may be left out of either form, while an array longer than the record is refused.
 */
#include <gtest/gtest.h>

#include "printing/records/document_args.h"
#include "printing/records/label.h"
#include "record_dump.h"

namespace tivra::printing {
namespace {

using testing::Case;
using testing::check;
using testing::read_outcome;

// A bare name is enough, and an absent code or price comes back as null. Numbers are not turned
// into text, so the code 123 is refused while "590123" is kept.
TEST(LabelPayload, BothForms) {
  check(label_from_json,
        {
            {R"({"name":"Tea"})", R"({"name":"Tea","code":null,"price":null})"},
            {R"({"name":"Tea","code":null,"price":"1.00"})", R"({"name":"Tea","code":null,"price":"1.00"})"},
            {R"({"code":"123","price":"1.00"})", "missing field `name`"},
            {R"({"name":"Tea","code":123})", "invalid type: integer `123`, expected a string"},
            {R"(["Tea"])", R"({"name":"Tea","code":null,"price":null})"},
            {R"(["Tea","590123"])", R"({"name":"Tea","code":"590123","price":null})"},
            {"[]", "invalid length 0, expected struct LabelPayload with 3 elements"},
            {R"(["Tea",null,null,null])", "invalid length 4, expected fewer elements in array"},
            {"true", "invalid type: boolean `true`, expected struct LabelPayload"},
        });
}

// An absent copies becomes 1, but an explicit 0 is kept and null is refused: the default stands in
// for a missing key, not for a bad value. In array form ["h"] takes the same defaults, and a fifth
// element is refused even though the first four are good.
TEST(PrintDocumentArgs, BothForms) {
  check(document_args_from_json,
        {
            {R"({"html":"<p>x</p>"})", R"({"html":"<p>x</p>","copies":1,"printerName":null,"showDialog":false})"},
            {R"({"html":""})", R"({"html":"","copies":1,"printerName":null,"showDialog":false})"},
            {R"({"html":"h","copies":0,"printerName":null,"showDialog":true})",
             R"({"html":"h","copies":0,"printerName":null,"showDialog":true})"},
            {R"({"html":"h","printerName":"Office"})",
             R"({"html":"h","copies":1,"printerName":"Office","showDialog":false})"},
            {R"({"copies":2})", "missing field `html`"},
            {R"({"html":"h","copies":null})", "invalid type: null, expected u32"},
            {R"({"html":"h","copies":1.5})", "invalid type: floating point `1.5`, expected u32"},
            {R"({"html":"h","copies":-2})", "invalid value: integer `-2`, expected u32"},
            {R"({"html":"h","showDialog":null})", "invalid type: null, expected a boolean"},
            {R"(["h"])", R"({"html":"h","copies":1,"printerName":null,"showDialog":false})"},
            {R"(["h",3,"Office",true])", R"({"html":"h","copies":3,"printerName":"Office","showDialog":true})"},
            {"[]", "invalid length 0, expected struct PrintDocumentArgs with 4 elements"},
            {R"(["h",1,null,false,0])", "invalid length 5, expected fewer elements in array"},
            {R"("<p>")", "invalid type: string \"<p>\", expected struct PrintDocumentArgs"},
        });
}

}  // namespace
}  // namespace tivra::printing
