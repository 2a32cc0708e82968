// Test helpers: a record written out as compact JSON-like text (every member,
// in declared order, none as null, enumerations by their texts), so a table
// row can say in one string what a reader must have produced.
#pragma once

#include <gtest/gtest.h>
#include <initializer_list>

#include <string>
#include <string_view>

#include "core/json_read.h"
#include "core/result.h"
#include "printing/records/document_args.h"
#include "printing/records/kitchen_ticket.h"
#include "printing/records/label.h"
#include "printing/records/printer_config.h"
#include "printing/records/receipt.h"
#include "printing/records/report.h"

namespace tivra::printing::testing {

std::string dump(const PrinterConfig& v);
std::string dump(const ReceiptItem& v);
std::string dump(const PaymentSplit& v);
std::string dump(const ReceiptTemplateConfig& v);
std::string dump(const LabelPayload& v);
std::string dump(const PrintDocumentArgs& v);
std::string dump(const TableCell& v);
std::string dump(const ReportRow& v);
std::string dump(const ReportSection& v);
std::string dump(const ReportPayload& v);
std::string dump(const KitchenDealGroup& v);
std::string dump(const KitchenTicketItem& v);
std::string dump(const KitchenTicketPayload& v);

// The dump of the record read, or the reader's error text.
template <class T>
std::string outcome(const Result<T>& r) {
  return r.ok() ? dump(r.value()) : r.error().message();
}

// Parses `text` as the dispatcher would and hands the value to `read`; a text
// that does not parse fails the test.
json::Value parsed(std::string_view text);

template <class Read>
std::string read_outcome(Read&& read, std::string_view text) {
  return outcome(read(parsed(text)));
}

// One row of a reader's table: JSON in, the record's dump or the reader's
// text out.
struct Case {
  const char* json;
  const char* expected;
};

template <class T>
void check(Result<T> (*read)(const json::Value&), std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(read_outcome(read, c.json), c.expected);
  }
}

}  // namespace tivra::printing::testing
