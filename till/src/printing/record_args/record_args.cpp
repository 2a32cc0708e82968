/*
 * Ties each print record to its JSON reader: a decoder hands the invocation, the key and the
 * reader to till::decode_record_arg and returns the record read.
 */
#include "printing/record_args/record_args.h"

#include "kernel/args.h"

namespace tivra::printing {

PrinterConfig decode_printer_config_arg(const till::Invoke& invoke, std::string_view key) {
  // Commands decode one argument after another, so the first refusal is the one answered: a bad
  // printer hides a missing receipt.
  return till::decode_record_arg(invoke, key, printer_config_from_json);
}

ReceiptPayload decode_receipt_arg(const till::Invoke& invoke, std::string_view key) {
  return till::decode_record_arg(invoke, key, receipt_payload_from_json);
}

ReceiptTemplateConfig decode_receipt_template_arg(const till::Invoke& invoke, std::string_view key) {
  return till::decode_record_arg(invoke, key, template_from_json);
}

LabelPayload decode_label_arg(const till::Invoke& invoke, std::string_view key) {
  // The reader also takes an array in place of an object: ["Tea"] gives a label named Tea.
  return till::decode_record_arg(invoke, key, label_from_json);
}

PrintDocumentArgs decode_print_document_args(const till::Invoke& invoke, std::string_view key) {
  return till::decode_record_arg(invoke, key, document_args_from_json);
}

ReportPayload decode_report_arg(const till::Invoke& invoke, std::string_view key) {
  return till::decode_record_arg(invoke, key, report_from_json);
}

KitchenTicketPayload decode_kitchen_ticket_arg(const till::Invoke& invoke, std::string_view key) {
  return till::decode_record_arg(invoke, key, kitchen_ticket_from_json);
}

}  // namespace tivra::printing
