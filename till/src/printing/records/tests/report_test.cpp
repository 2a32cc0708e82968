/*
 * Checks the readers for report payloads and report rows against tables of JSON text and the exact
 * result expected. Each JSON text is parsed, read and turned into one string, either the record's
 * dump or the error message, so success and failure can share a table. Payloads, sections, rows
 * and cells are tried both as objects and as arrays by position. A mismatch does not stop a table:
 * the remaining cases still run, and the failing one is reported with its JSON. Rewording an error
 * or changing a dump means changing strings here.
 */
#include <gtest/gtest.h>

#include "printing/records/report.h"
#include "record_dump.h"

namespace tivra::printing {
namespace {

using testing::Case;
using testing::check;
using testing::read_outcome;

// The error for a tag that names no row type. Tags match by exact case, so LabelValue is refused
// where labelValue is accepted. The row types are listed in a fixed order, and adding or renaming
// one changes this text as well as the Separator case at the end of the last test, which spells
// out its own copy.
constexpr const char* unknown_row =
    "unknown variant `LabelValue`, expected one of `labelValue`, `separator`, `subtotal`, `tableHeader`, `table`";

// In the array form the positions are title, headerLines, sections, footerLines. The second
// element of ["Z",[]] is therefore headerLines, and the error is length 2 because sections is
// still missing; with a third element the payload reads and footerLines falls back to an empty
// list. An object may also leave off headerLines or footerLines, but an explicit null for
// headerLines is an error. Sections given as objects and as [title, rows] pairs may stand in the
// same list, and both members are required.
TEST(ReportPayload, BothForms) {
  check(
      report_from_json,
      {
          {R"({"title":"Z report","sections":[]})",
           R"({"title":"Z report","headerLines":[],"sections":[],"footerLines":[]})"},
          {R"({"title":"Z","headerLines":["h"],"footerLines":["f"],"sections":[{"title":"S","rows":[{"type":"separator"}]},["T",[]]]})",
           R"({"title":"Z","headerLines":["h"],"sections":[{"title":"S","rows":[{"type":"separator"}]},{"title":"T","rows":[]}],"footerLines":["f"]})"},
          {"{}", "missing field `title`"},
          {R"({"title":"Z"})", "missing field `sections`"},
          {R"({"sections":[]})", "missing field `title`"},
          {R"({"title":"Z","sections":[],"headerLines":null})", "invalid type: null, expected a sequence"},
          {R"({"title":"Z","sections":[7]})", "invalid type: integer `7`, expected struct ReportSection"},
          {R"({"title":"Z","sections":[{"title":"S"}]})", "missing field `rows`"},
          {R"({"title":"Z","sections":[["S"]]})", "invalid length 1, expected struct ReportSection with 2 elements"},
          {R"({"title":"Z","sections":[{"title":"S","rows":{}}]})", "invalid type: map, expected a sequence"},
          {"[]", "invalid length 0, expected struct ReportPayload with 4 elements"},
          // `headerLines` may be left off, so the first missing position is `sections`.
          {R"(["Z"])", "invalid length 2, expected struct ReportPayload with 4 elements"},
          {R"(["Z",[]])", "invalid length 2, expected struct ReportPayload with 4 elements"},
          {R"(["Z",["h"],[]])", R"({"title":"Z","headerLines":["h"],"sections":[],"footerLines":[]})"},
          {R"(["Z",[],[],[],[]])", "invalid length 5, expected fewer elements in array"},
          {"7", "invalid type: integer `7`, expected struct ReportPayload"},
      });
}

// The type member need not come first: in the third case it follows value and the row still reads
// as a labelValue. Members the chosen type has no use for are passed over unchecked, so a subtotal
// with a string for bold reads, while a labelValue does check it: absent means false, null is an
// error. Cells default to left and not bold. An alignment is a plain name or a map with that name
// as its key and {} or null as its value, so {"center":{}} dumps as center.
TEST(ReportRow, TaggedObjects) {
  check(
      report_row_from_json,
      {
          {R"({"type":"separator","label":"passed over"})", R"({"type":"separator"})"},
          {R"({"type":"labelValue","label":"Cash","value":"10.00"})",
           R"({"type":"labelValue","label":"Cash","value":"10.00","bold":false})"},
          {R"({"value":"10.00","type":"labelValue","bold":true,"label":""})",
           R"({"type":"labelValue","label":"","value":"10.00","bold":true})"},
          {R"({"type":"labelValue","label":"Cash","value":"10.00","bold":null})",
           "invalid type: null, expected a boolean"},
          {R"({"type":"subtotal","label":"Net"})", "missing field `value`"},
          {R"({"type":"subtotal","label":"Net","value":"1","bold":"ignored"})",
           R"({"type":"subtotal","label":"Net","value":"1"})"},
          {R"({"type":"tableHeader","columns":["Item","Qty"]})", R"({"type":"tableHeader","columns":["Item","Qty"]})"},
          {R"({"type":"tableHeader"})", "missing field `columns`"},
          {R"({"type":"tableHeader","columns":[1]})", "invalid type: integer `1`, expected a string"},
          {R"({"type":"table","cells":[]})", R"({"type":"table","cells":[]})"},
          {R"({"type":"table","cells":[{"text":"a"},["b","right",true],["c",{"center":{}}],{"text":"d","align":{"left":null}}]})",
           R"({"type":"table","cells":[{"text":"a","align":"left","bold":false},{"text":"b","align":"right","bold":true},{"text":"c","align":"center","bold":false},{"text":"d","align":"left","bold":false}]})"},
          {R"({"type":"LabelValue"})", unknown_row},
          {R"({"label":"a","value":"b"})", "missing field `type`"},
          {R"({"type":7})", "invalid type: integer `7`, expected variant identifier"},
          {R"({"type":null,"label":1})", "invalid type: null, expected variant identifier"},
          // The tag is settled before any field: a bad label does not show.
          {R"({"type":"LabelValue","label":5})", unknown_row},
          {R"({"label":5,"value":"v"})", "missing field `type`"},
          {R"("separator")", "invalid type: string \"separator\", expected internally tagged enum ReportRow"},
          {"null", "invalid type: null, expected internally tagged enum ReportRow"},
      });
}

// The leading tag is not counted in the lengths reported: ["labelValue","Cash"] has two elements
// but fails with length 1, and the labelValue array of five fails with length 4. Its bold may be
// left off, though the message still names 3 elements. An empty array has no tag, so it is a
// missing type and not a length error. Cells carry no tag and are counted whole, so [] as a cell
// is length 0. An alignment map needs a single key, and its value may not be a number or a map
// with members.
TEST(ReportRow, TaggedArraysAndCells) {
  check(
      report_row_from_json,
      {
          {R"(["labelValue","Cash","10.00"])", R"({"type":"labelValue","label":"Cash","value":"10.00","bold":false})"},
          {R"(["labelValue","Cash","10.00",true])",
           R"({"type":"labelValue","label":"Cash","value":"10.00","bold":true})"},
          {R"(["labelValue","Cash"])",
           "invalid length 1, expected struct variant ReportRow::LabelValue with 3 elements"},
          {R"(["labelValue","a","b",false,1])", "invalid length 4, expected 3 elements in sequence"},
          {R"(["subtotal","Net"])", "invalid length 1, expected struct variant ReportRow::Subtotal with 2 elements"},
          {R"(["subtotal","Net","1",null])", "invalid length 3, expected 2 elements in sequence"},
          {R"(["separator"])", R"({"type":"separator"})"},
          {R"(["separator",1])", "invalid length 1, expected 0 elements in sequence"},
          {R"(["tableHeader",["a"]])", R"({"type":"tableHeader","columns":["a"]})"},
          {R"(["tableHeader"])", "invalid length 0, expected struct variant ReportRow::TableHeader with 1 element"},
          {R"(["tableHeader",["a"],1])", "invalid length 2, expected 1 element in sequence"},
          {R"(["table"])", "invalid length 0, expected struct variant ReportRow::Table with 1 element"},
          {R"(["table",[["x","middle"]]])", "unknown variant `middle`, expected one of `left`, `center`, `right`"},
          {R"(["table",[[]]])", "invalid length 0, expected struct TableCell with 3 elements"},
          {R"(["table",[["x","left",false,1]]])", "invalid length 4, expected 3 elements in sequence"},
          {R"(["table",["x"]])", "invalid type: string \"x\", expected struct TableCell"},
          {R"(["table",[{"align":"left"}]])", "missing field `text`"},
          {R"(["table",[{"text":"x","align":{"left":1}}]])", "invalid type: integer `1`, expected unit"},
          {R"(["table",[{"text":"x","align":{"left":{"a":null}}}]])", "invalid type: map, expected unit"},
          {R"(["table",[{"text":"x","align":{}}]])", "invalid value: map, expected map with a single key"},
          {R"(["table",[{"text":"x","align":null}]])", "invalid type: null, expected string or map"},
          {"[]", "missing field `type`"},
          {"[7]", "invalid type: integer `7`, expected variant identifier"},
          {R"(["Separator"])",
           "unknown variant `Separator`, expected one of `labelValue`, `separator`, `subtotal`, `tableHeader`, "
           "`table`"},
      });
}

}  // namespace
}  // namespace tivra::printing
