// The print commands of the page: print_receipt, print_label,
// print_kitchen_ticket and print_report. Each renders its document off the
// runtime's threads for the copies asked and hands the bytes to the job
// pipeline: a receipt a piece at a time as the pipeline sends it, the others
// whole, made before the job; and register_print_commands, which joins every
// print command to the dispatcher with the state it uses.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/dispatcher.h"
#include "kernel/services.h"
#include "printing/ble/ble_adapter.h"
#include "printing/commands/status_monitor.h"
#include "printing/document/print_document.h"
#include "printing/document_html/html_print.h"
#include "printing/errors/outcome.h"
#include "printing/jobs/job_manager.h"
#include "printing/logo/logo_cache.h"
#include "printing/records/enums.h"
#include "text/font_state.h"

namespace tivra::printing {

// ESC @ and the document's raster bands, rendered under both font locks.
Outcome<std::vector<std::uint8_t>> print_rendered_document(PrintDocument document, PaperWidth paper, FontState& fonts);

// `copy` repeated `copies` times back to back (copies already bounded).
std::vector<std::uint8_t> repeat_copies(const std::vector<std::uint8_t>& copy, std::uint32_t copies);

// ESC d 4, then GS V 66 3: feed four lines and cut partially.
inline constexpr std::uint8_t feed_and_cut[] = {0x1B, 0x64, 0x04, 0x1D, 0x56, 0x42, 0x03};

struct BleConnectionManager;

// What the printing subsystem's commands share, made once at start-up and
// handed to each registrar (the job history also to the safe update's busy
// check), with the services their work runs on and tells the pages through.
// Two are filled in later, before any page can call: the logo cache by the
// setup, once the data folder is known, and the print surfaces by the shell
// that makes them.
struct PrintingState {
  std::shared_ptr<FontState> fonts;
  std::shared_ptr<PrinterState> printers;
  std::shared_ptr<PrintJobManagerState> jobs;
  std::shared_ptr<LogoCache> logos;
  std::shared_ptr<BleAdapterState> ble_adapter;  // BlueZ on the system bus
  std::shared_ptr<BleConnectionManager> ble_connections;
  std::shared_ptr<PrintSurfaceSlot> surfaces;
  // The status monitor's, the test print's and the HTML print's; the job
  // history holds its own.
  std::shared_ptr<const PrintTiming> timing;
  // The rendering, the printers' connections and the status monitor run
  // here; the job history, the monitor and the Bluetooth LE link tell the
  // pages through its events.
  till::Services services;
};
// The states as the till starts with them, all on the real clock; print jobs
// may borrow the links of `ble_connections` from now on.
PrintingState new_printing_state(till::Services services);

void register_document_print_commands(till::CommandTable& table, const PrintingState& state);

// Every command of the print subsystem except discovery's and Bluetooth
// LE's own (register_ble_commands, over the same state).
void register_print_commands(till::CommandTable& table, const PrintingState& state);

}  // namespace tivra::printing
