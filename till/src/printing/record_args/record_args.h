// The print records as command arguments. Each decoder reads the member
// under `key` with the record's reader and throws till::ArgError with the
// reader's text, or the missing-key text, so the dispatcher answers
// "invalid args `<key>` for command `<name>`: <reason>" and the command does
// not run. The records themselves know nothing of commands.
#pragma once

#include <string_view>

#include "kernel/dispatcher.h"
#include "printing/records/document_args.h"
#include "printing/records/kitchen_ticket.h"
#include "printing/records/label.h"
#include "printing/records/printer_config.h"
#include "printing/records/receipt.h"
#include "printing/records/report.h"

namespace tivra::printing {

// Under "printer" or "config".
PrinterConfig decode_printer_config_arg(const till::Invoke& invoke, std::string_view key);
ReceiptPayload decode_receipt_arg(const till::Invoke& invoke, std::string_view key);
ReceiptTemplateConfig decode_receipt_template_arg(const till::Invoke& invoke, std::string_view key);
LabelPayload decode_label_arg(const till::Invoke& invoke, std::string_view key);
PrintDocumentArgs decode_print_document_args(const till::Invoke& invoke, std::string_view key);
ReportPayload decode_report_arg(const till::Invoke& invoke, std::string_view key);
KitchenTicketPayload decode_kitchen_ticket_arg(const till::Invoke& invoke, std::string_view key);

}  // namespace tivra::printing
