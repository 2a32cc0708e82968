// The print commands of the page: print_receipt, print_label,
// print_kitchen_ticket and print_report. Each lays out and renders its
// document (off the runtime's threads), repeats it for the copies asked and
// hands the bytes to the job pipeline; and register_print_commands, which
// joins every print command to the dispatcher.
#pragma once

#include <cstdint>
#include <vector>

#include "lib/dispatcher.h"
#include "printing/document/outcome.h"
#include "printing/document/print_document.h"
#include "printing/records/enums.h"
#include "printing/renderer/font_state.h"

namespace tivra::printing {

// ESC @ and the document's raster bands, rendered under both font locks.
Outcome<std::vector<std::uint8_t>> print_rendered_document(PrintDocument document, PaperWidth paper, FontState& fonts);

// `copy` repeated `copies` times back to back (copies already bounded).
std::vector<std::uint8_t> repeat_copies(const std::vector<std::uint8_t>& copy, std::uint32_t copies);

// ESC d 4, then GS V 66 3: feed four lines and cut partially.
inline constexpr std::uint8_t feed_and_cut[] = {0x1B, 0x64, 0x04, 0x1D, 0x56, 0x42, 0x03};

void register_document_print_commands(till::CommandTable& table);

// Every command of the print subsystem except discovery's own.
void register_print_commands(till::CommandTable& table);

}  // namespace tivra::printing
