// The test page and the cash-drawer pulse: one exchange each with the
// printer, under its lock, recorded in no job history and never retried.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "kernel/dispatcher.h"
#include "kernel/services.h"
#include "printing/escpos/escpos_commands.h"
#include "printing/jobs/print_timing.h"
#include "printing/records/printer_config.h"

namespace tivra::printing {

enum class TestPrintAnswer : std::uint8_t { answered, noAnswer, cannotAnswer };
std::string_view test_print_answer_text(TestPrintAnswer answer);

// The text-mode page: title, "If you can read this," lines, the paper width
// and connection the till believes in, feed and cut.
std::vector<std::uint8_t> build_test_page(const PrinterConfig& config);
void text_separator_line(EscPosBuffer& buffer);

// ESC @, then ESC p 0 25 250: 50 ms on pin 2, then 500 ms off.
inline constexpr std::uint8_t drawer_pulse[] = {0x1B, 0x40, 0x1B, 0x70, 0x00, 0x19, 0xFA};

// test_print waits for the printer's answer as long as `timing` says; both
// commands reach the printer on the blocking pool of `services`.
void register_device_commands(till::CommandTable& table, std::shared_ptr<const PrintTiming> timing,
                              const till::Services& services);

}  // namespace tivra::printing
