// The documents of kitchen tickets, reports and labels: order of the lines,
// their texts, sizes, weights and alignment. Runs "by reading direction" are
// Right when they hold a right-to-left letter, else Left.
#pragma once

#include "printing/document/print_document.h"
#include "printing/records/kitchen_ticket.h"
#include "printing/records/label.h"
#include "printing/records/report.h"

namespace tivra::printing {

PrintDocument build_kitchen_document(const KitchenTicketPayload& ticket);
PrintDocument build_report_document(const ReportPayload& report);
// The name and the price; the code follows the raster as a barcode block.
PrintDocument build_label_document(const LabelPayload& label);

}  // namespace tivra::printing
