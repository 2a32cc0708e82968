/*
 * Reads printable reports from JSON, going down from the payload to its sections, their rows and
 * the cells of table rows. Payload, section and cell use plain field tables, while a row is first
 * told apart by its tag and then read with the table of the variant chosen. The ValueReader
 * specialisations link the levels, so an error in one cell fails the entire report.
 */
#include "printing/records/report.h"

#include <fmt/format.h>

#include "printing/records/read_rules.h"

namespace tivra::printing {

namespace read_rules {

template <>
struct ValueReader<ReportSection> {
  static Result<ReportSection> read(const json::Value& v) {
    return read_record<ReportSection>(v, report_section_from_object, report_section_from_array, "struct ReportSection");
  }
};
// Rows and cells decide their form themselves.
template <>
struct ValueReader<ReportRow> {
  static Result<ReportRow> read(const json::Value& v) { return report_row_from_json(v); }
};
template <>
struct ValueReader<TableCell> {
  static Result<TableCell> read(const json::Value& v) { return table_cell_from_json(v); }
};

}  // namespace read_rules

namespace {

using namespace read_rules;
using Row = ReportRow;

// `sections` at index 2 must be given, so an array holding just a title fails with length 2, while
// one of three elements reads and leaves `footerLines` empty.
constexpr std::array report_fields = {
    required<&ReportPayload::title>("title"),
    defaulted<&ReportPayload::headerLines>("headerLines"),
    required<&ReportPayload::sections>("sections"),
    defaulted<&ReportPayload::footerLines>("footerLines"),
};

constexpr std::array section_fields = {
    required<&ReportSection::title>("title"),
    required<&ReportSection::rows>("rows"),
};

constexpr std::array cell_fields = {
    required<&TableCell::text>("text"),
    defaulted<&TableCell::align>("align"),
    defaulted<&TableCell::bold>("bold"),
};

constexpr std::array label_value_fields = {
    required<&Row::LabelValue::label>("label"),
    required<&Row::LabelValue::value>("value"),
    defaulted<&Row::LabelValue::bold>("bold"),
};
// The type is spelled out because an empty list gives std::array nothing to deduce from. With no
// fields, an object's other keys are passed over, but ["separator",1] fails with "invalid length
// 1, expected 0 elements in sequence".
constexpr std::array<Field<Row::Separator>, 0> separator_fields = {};
constexpr std::array subtotal_fields = {
    required<&Row::Subtotal::label>("label"),
    required<&Row::Subtotal::value>("value"),
};
constexpr std::array table_header_fields = {required<&Row::TableHeader::columns>("columns")};
constexpr std::array table_fields = {required<&Row::Table::cells>("cells")};

// In the order of the choices of the unknown-variant text.
constexpr std::array<std::string_view, 5> row_tags = {"labelValue", "separator", "subtotal", "tableHeader", "table"};

// "1 element in sequence", "3 elements in sequence".
std::string in_sequence_text(std::size_t count) {
  return fmt::format("{} element{} in sequence", count, count == 1 ? "" : "s");
}

// The variant's fields, from the row object itself (its "type" is no field
// of any variant and so is passed over) or from the array after the tag.
template <class V, std::size_t N>
Result<ReportRow> read_variant(const json::Value& row, const std::array<Field<V>, N>& fields,
                               std::string_view count_text) {
  // Starting at 1 needs a non-empty array, or the element count would wrap below zero;
  // report_row_from_json has already turned an empty one away. Lengths leave out the tag:
  // ["labelValue","Cash"] is reported as length 1.
  auto variant =
      row.is_object() ? read_object(row, fields) : read_fields_from(row, 1, fields, count_text, in_sequence_text(N));
  if (!variant.ok()) return std::move(variant).take_error();
  // The alternative is picked by the type V, so the five variant structs must stay distinct types.
  return ReportRow{std::move(variant).value()};
}

// The tag's value: a text naming one of the five variants.
Result<std::uint8_t> read_row_tag(const json::Value& tag) {
  // Comes before read_enum so that a tag which is not text, such as 3, is told "expected variant
  // identifier".
  if (!tag.is_string()) return type_error(tag, "variant identifier");
  return read_enum(tag, row_tags.data(), row_tags.size(), false);
}

}  // namespace

Result<ReportPayload> report_from_object(const json::Value& object) { return read_object(object, report_fields); }
Result<ReportPayload> report_from_array(const json::Value& array) {
  return read_array(array, report_fields, "struct ReportPayload with 4 elements");
}
Result<ReportPayload> report_from_json(const json::Value& v) {
  return read_record<ReportPayload>(v, report_from_object, report_from_array, "struct ReportPayload");
}
Result<ReportSection> report_section_from_object(const json::Value& object) {
  return read_object(object, section_fields);
}
Result<ReportSection> report_section_from_array(const json::Value& array) {
  return read_array(array, section_fields, "struct ReportSection with 2 elements");
}

// The tag is settled before any other field is looked at, so a bad or missing
// "type" wins over a bad label.
Result<ReportRow> report_row_from_json(const json::Value& v) {
  // Points into `v` without copying, and stays null for an object without "type" as well as for an
  // empty array, so both report the same missing field.
  const json::Value* tag = nullptr;
  if (v.is_object()) {
    const auto found = v.find("type");
    if (found != v.end()) tag = &*found;
  } else if (v.is_array()) {
    if (!v.empty()) tag = &v[0];
  } else {
    return type_error(v, "internally tagged enum ReportRow");
  }
  if (tag == nullptr) return missing_field("type");
  auto code = read_row_tag(*tag);
  if (!code.ok()) return std::move(code).take_error();
  // The codes are positions in row_tags, so reordering that list means reordering these cases too;
  // the default branch is "table", code 4.
  switch (code.value()) {
    case 0:
      return read_variant(v, label_value_fields, "struct variant ReportRow::LabelValue with 3 elements");
    case 1:
      return read_variant(v, separator_fields, "struct variant ReportRow::Separator with 0 elements");
    case 2:
      return read_variant(v, subtotal_fields, "struct variant ReportRow::Subtotal with 2 elements");
    case 3:
      return read_variant(v, table_header_fields, "struct variant ReportRow::TableHeader with 1 element");
    default:
      return read_variant(v, table_fields, "struct variant ReportRow::Table with 1 element");
  }
}

// Does not go through read_array, because a cell that is too long gets "3 elements in sequence"
// instead of "fewer elements in array". ["a"] is enough: alignment and bold keep their defaults.
Result<TableCell> table_cell_from_json(const json::Value& v) {
  if (v.is_object()) return read_object(v, cell_fields);
  if (v.is_array()) return read_fields_from(v, 0, cell_fields, "struct TableCell with 3 elements", in_sequence_text(3));
  return type_error(v, "struct TableCell");
}

Result<std::vector<ReportSection>> report_sections_from_array(const json::Value& array) {
  return ValueReader<std::vector<ReportSection>>::read(array);
}
Result<std::vector<ReportRow>> report_rows_from_array(const json::Value& array) {
  return ValueReader<std::vector<ReportRow>>::read(array);
}
Result<std::vector<TableCell>> table_cells_from_held(const json::Value& array) {
  return ValueReader<std::vector<TableCell>>::read(array);
}

}  // namespace tivra::printing
