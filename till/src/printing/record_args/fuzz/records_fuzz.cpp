// Arbitrary bytes through the parser the page's calls go through and through
// every print-record reader and decoder, then the job and status writers with
// text from the input. Built with clang's libFuzzer under AddressSanitizer and
// UBSan by the scripts in tools/fuzz. A reader may refuse anything, but
// must never crash, and what the writers produce must always be JSON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/json_read.h"
#include "kernel/args.h"
#include "printing/record_args/record_args.h"
#include "printing/records/document_args.h"
#include "printing/records/kitchen_ticket.h"
#include "printing/records/label.h"
#include "printing/records/print_job.h"
#include "printing/records/printer_config.h"
#include "printing/records/printer_status.h"
#include "printing/records/receipt.h"
#include "printing/records/report.h"

namespace {

using namespace tivra;
using namespace tivra::printing;

// A refusal must carry a text for people; an empty one is a fault.
template <class T>
void expect_text_on_failure(const Result<T>& r) {
  if (!r.ok() && r.error().message().empty()) std::abort();
}

void read_with_every_reader(const json::Value& v) {
  expect_text_on_failure(printer_config_from_json(v));
  expect_text_on_failure(receipt_payload_from_json(v));
  expect_text_on_failure(template_from_json(v));
  expect_text_on_failure(label_from_json(v));
  expect_text_on_failure(document_args_from_json(v));
  expect_text_on_failure(report_from_json(v));
  expect_text_on_failure(kitchen_ticket_from_json(v));
  expect_text_on_failure(report_row_from_json(v));
  expect_text_on_failure(table_cell_from_json(v));
  expect_text_on_failure(connection_type_from_value(v));
  expect_text_on_failure(paper_width_from_value(v));
  expect_text_on_failure(logo_size_from_value(v));
  expect_text_on_failure(alignment_from_value(v));
  if (v.is_object()) {
    expect_text_on_failure(receipt_item_from_object(v));
    expect_text_on_failure(payment_split_from_object(v));
    expect_text_on_failure(report_section_from_object(v));
    expect_text_on_failure(kitchen_ticket_item_from_object(v));
    expect_text_on_failure(kitchen_deal_group_from_object(v));
  }
  if (v.is_array()) {
    expect_text_on_failure(receipt_item_from_array(v));
    expect_text_on_failure(payment_split_from_array(v));
    expect_text_on_failure(report_section_from_array(v));
    expect_text_on_failure(kitchen_ticket_item_from_array(v));
    expect_text_on_failure(kitchen_deal_group_from_array(v));
    expect_text_on_failure(receipt_items_from_array(v));
    expect_text_on_failure(payment_splits_from_array(v));
    expect_text_on_failure(report_sections_from_array(v));
    expect_text_on_failure(report_rows_from_array(v));
    expect_text_on_failure(table_cells_from_held(v));
    expect_text_on_failure(kitchen_items_from_array(v));
    expect_text_on_failure(deal_groups_from_array(v));
  }
}

// The decoders as the dispatcher calls them, with the value as the whole
// arguments object: a refusal is an ArgError, never anything else.
template <class Decode>
void decode(const json::Value& args, std::string_view key, Decode&& decode_arg) {
  till::Invoke invoke{"print_fuzz", args, "main"};
  try {
    (void)decode_arg(invoke, key);
  } catch (const till::ArgError& e) {
    if (std::string_view(e.what()).empty()) std::abort();
  }
}

void decode_as_arguments(const json::Value& args) {
  decode(args, "printer", decode_printer_config_arg);
  decode(args, "receipt", decode_receipt_arg);
  decode(args, "template", decode_receipt_template_arg);
  decode(args, "label", decode_label_arg);
  decode(args, "args", decode_print_document_args);
  decode(args, "report", decode_report_arg);
  decode(args, "ticket", decode_kitchen_ticket_arg);
}

void must_be_json(const std::string& text) {
  if (!json::parse(text).ok()) std::abort();
}

// Text from a device or the page, any bytes at all, still makes a valid form.
void write_forms(std::string_view bytes) {
  const std::string text(bytes);
  PrintJob job{text, PrintJobState::retrying(static_cast<std::uint8_t>(bytes.size()), text), text, text, 255, text};
  std::string out;
  write_print_job(job, out);
  must_be_json(out);
  PrinterStatus status;
  status.summaryKey = text;
  status.lastUpdated = text;
  out.clear();
  write_printer_status(status, out);
  must_be_json(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto parsed = json::parse(bytes);
  if (parsed.ok()) {
    read_with_every_reader(*parsed);
    decode_as_arguments(*parsed);
  }
  write_forms(bytes.substr(0, 256));
  return 0;
}
