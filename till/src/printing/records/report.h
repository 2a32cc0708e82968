// A printable report: a title, header and footer lines, and sections of
// rows. A row is a label with its value, a subtotal, a separator, a table's
// header or a table's row of cells; everything arrives as formatted text.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json_read.h"
#include "core/result.h"
#include "printing/records/enums.h"

namespace tivra::printing {

struct TableCell {
  std::string text;
  Alignment align = Alignment::left;
  bool bold = false;

  bool operator==(const TableCell&) const = default;
};

// A row, tagged by its "type": "labelValue", "separator", "subtotal",
// "tableHeader" or "table".
struct ReportRow {
  struct LabelValue {
    std::string label;
    std::string value;
    bool bold = false;
    bool operator==(const LabelValue&) const = default;
  };
  struct Separator {
    bool operator==(const Separator&) const = default;
  };
  struct Subtotal {
    std::string label;
    std::string value;
    bool operator==(const Subtotal&) const = default;
  };
  struct TableHeader {
    std::vector<std::string> columns;
    bool operator==(const TableHeader&) const = default;
  };
  struct Table {
    std::vector<TableCell> cells;
    bool operator==(const Table&) const = default;
  };
  using Variant = std::variant<LabelValue, Separator, Subtotal, TableHeader, Table>;

  Variant row;

  bool operator==(const ReportRow&) const = default;
};

struct ReportSection {
  std::string title;
  std::vector<ReportRow> rows;

  bool operator==(const ReportSection&) const = default;
};

struct ReportPayload {
  std::string title;
  std::vector<std::string> headerLines;
  std::vector<ReportSection> sections;
  std::vector<std::string> footerLines;

  bool operator==(const ReportPayload&) const = default;
};

Result<ReportPayload> report_from_object(const json::Value& object);
Result<ReportPayload> report_from_array(const json::Value& array);
Result<ReportPayload> report_from_json(const json::Value& v);
Result<ReportSection> report_section_from_object(const json::Value& object);
Result<ReportSection> report_section_from_array(const json::Value& array);
// Any JSON value: an object or an array tagged by "type", else an error.
Result<ReportRow> report_row_from_json(const json::Value& v);
// A cell as the row reader held it aside: an object or an array.
Result<TableCell> table_cell_from_json(const json::Value& v);

Result<std::vector<ReportSection>> report_sections_from_array(const json::Value& array);
Result<std::vector<ReportRow>> report_rows_from_array(const json::Value& array);
Result<std::vector<TableCell>> table_cells_from_held(const json::Value& array);

}  // namespace tivra::printing
