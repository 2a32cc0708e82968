/*
 * Turns printing records into text that the reader tests compare. Each dump overload fills a local
 * string through an ObjectWriter and returns it once the writer is closed. Nested records go
 * through dump_list, which calls the overload for the element type, and the resulting array text
 * is spliced into the parent with raw_field; a ReportPayload is thus built from its sections,
 * those from their rows, and table rows from their cells. Key names and their order are part of
 * the compared text, so changing either here breaks expected strings in the tests.
 */
#include "record_dump.h"

#include <gtest/gtest.h>

#include "core/json_write.h"

namespace tivra::printing::testing {

namespace {

// Keeps an absent list apart from an empty one: no value gives null, while a list without elements
// is still written as a list. Folding the two together would hide a reader that mixes them up.
void list_field(json::ObjectWriter& o, std::string_view key, const std::optional<std::vector<std::string>>& list) {
  if (list) o.string_list_field(key, *list);
  else o.null_field(key);
}

// Elements keep their vector order, and an empty vector gives []. Overloads of dump must be
// declared ahead of this template, as the header does, because argument-dependent lookup searches
// the record's own namespace and not the nested testing one.
template <class T>
std::string dump_list(const std::vector<T>& list) {
  std::string out;
  json::ArrayWriter array(out);
  for (const T& element : list) array.element() += dump(element);
  // Closed before the return, so that the text handed back is complete.
  array.close();
  return out;
}

}  // namespace

json::Value parsed(std::string_view text) {
  auto v = json::parse(text);
  // A non-fatal check, since the ASSERT macros cannot be used in a function that returns a value.
  // The test therefore goes on, and the next line hands out a default Value instead of calling
  // value() on a failed result.
  EXPECT_TRUE(v.ok()) << text;
  return v.ok() ? v.value() : json::Value();
}

std::string dump(const PrinterConfig& v) {
  std::string out;
  json::ObjectWriter o(out);
  o.string_field("connectionType", connection_type_text(v.connectionType))
      .string_field("address", v.address)
      .string_field("paperWidth", paper_width_text(v.paperWidth))
      .u64_field("baudRate", v.baudRate)
      .u64_field("copies", v.copies);
  o.close();
  return out;
}

std::string dump(const ReceiptItem& v) {
  std::string out;
  json::ObjectWriter o(out);
  o.string_field("name", v.name).f64_field("quantity", v.quantity).string_field("price", v.price);
  o.string_field("total", v.total).optional_string_field("secondaryTotal", v.secondaryTotal);
  o.optional_string_field("sku", v.sku).optional_string_field("variant", v.variant);
  o.optional_string_field("discount", v.discount).optional_string_field("discountType", v.discountType);
  list_field(o, "modifiers", v.modifiers);
  o.optional_string_field("note", v.note);
  list_field(o, "serials", v.serials);
  o.close();
  return out;
}

std::string dump(const PaymentSplit& v) {
  std::string out;
  json::ObjectWriter o(out);
  o.string_field("method", v.method).string_field("amount", v.amount);
  o.optional_string_field("tendered", v.tendered).optional_string_field("change", v.change);
  o.close();
  return out;
}

std::string dump(const ReceiptTemplateConfig& v) {
  std::string out;
  json::ObjectWriter o(out);
  o.bool_field("showBarcode", v.showBarcode).bool_field("showTaxBreakdown", v.showTaxBreakdown);
  o.string_field("paperWidth", paper_width_text(v.paperWidth)).string_field("businessName", v.businessName);
  o.bool_field("showLogo", v.showLogo).string_field("logoSize", logo_size_text(v.logoSize));
  o.optional_string_field("logoUrl", v.logoUrl);
  o.close();
  return out;
}

std::string dump(const LabelPayload& v) {
  std::string out;
  json::ObjectWriter o(out);
  o.string_field("name", v.name).optional_string_field("code", v.code).optional_string_field("price", v.price);
  o.close();
  return out;
}

std::string dump(const PrintDocumentArgs& v) {
  std::string out;
  json::ObjectWriter o(out);
  o.string_field("html", v.html).u64_field("copies", v.copies);
  o.optional_string_field("printerName", v.printerName).bool_field("showDialog", v.showDialog);
  o.close();
  return out;
}

std::string dump(const TableCell& v) {
  std::string out;
  json::ObjectWriter o(out);
  o.string_field("text", v.text).string_field("align", alignment_text(v.align)).bool_field("bold", v.bold);
  o.close();
  return out;
}

// The type comes first, spelled as the reader takes it, then the fields of the alternative held.
// An alternative without a branch here would leave an object with no type, so a new one needs its
// own branch.
std::string dump(const ReportRow& v) {
  std::string out;
  json::ObjectWriter o(out);
  if (const auto* label_value = std::get_if<ReportRow::LabelValue>(&v.row)) {
    o.string_field("type", "labelValue")
        .string_field("label", label_value->label)
        .string_field("value", label_value->value);
    o.bool_field("bold", label_value->bold);
  } else if (std::holds_alternative<ReportRow::Separator>(v.row)) {
    o.string_field("type", "separator");
  } else if (const auto* subtotal = std::get_if<ReportRow::Subtotal>(&v.row)) {
    o.string_field("type", "subtotal").string_field("label", subtotal->label).string_field("value", subtotal->value);
  } else if (const auto* header = std::get_if<ReportRow::TableHeader>(&v.row)) {
    o.string_field("type", "tableHeader").string_list_field("columns", header->columns);
  } else if (const auto* table = std::get_if<ReportRow::Table>(&v.row)) {
    o.string_field("type", "table").raw_field("cells", dump_list(table->cells));
  }
  o.close();
  return out;
}

std::string dump(const ReportSection& v) {
  std::string out;
  json::ObjectWriter o(out);
  // The rows are already JSON text and go in as they are; string_field would turn them into one
  // quoted string.
  o.string_field("title", v.title).raw_field("rows", dump_list(v.rows));
  o.close();
  return out;
}

std::string dump(const ReportPayload& v) {
  std::string out;
  json::ObjectWriter o(out);
  o.string_field("title", v.title).string_list_field("headerLines", v.headerLines);
  o.raw_field("sections", dump_list(v.sections)).string_list_field("footerLines", v.footerLines);
  o.close();
  return out;
}

std::string dump(const KitchenDealGroup& v) {
  std::string out;
  json::ObjectWriter o(out);
  o.string_field("category", v.category).string_list_field("lines", v.lines);
  o.close();
  return out;
}

std::string dump(const KitchenTicketItem& v) {
  std::string out;
  json::ObjectWriter o(out);
  o.string_field("name", v.name).f64_field("quantity", v.quantity);
  list_field(o, "modifiers", v.modifiers);
  o.optional_string_field("note", v.note).optional_string_field("category", v.category);
  // The same null-or-list choice as in list_field, which takes strings and not records: an
  // optional holding an empty vector gives [] and not null.
  if (v.dealGroups) o.raw_field("dealGroups", dump_list(*v.dealGroups));
  else o.null_field("dealGroups");
  o.close();
  return out;
}

std::string dump(const KitchenTicketPayload& v) {
  std::string out;
  json::ObjectWriter o(out);
  o.bool_field("cancelled", v.cancelled).string_field("orderReference", v.orderReference);
  o.optional_string_field("orderType", v.orderType).string_field("firedAt", v.firedAt);
  o.optional_string_field("note", v.note).raw_field("items", dump_list(v.items));
  o.close();
  return out;
}

}  // namespace tivra::printing::testing
