// Printing through the system's spooler (CUPS here): every write is one
// complete raw job "Tivra receipt" on the named queue, which the queue
// passes to the printer unchanged.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "printing/errors/outcome.h"

namespace tivra::printing {

// Sends `bytes` as one raw job. The refusals are ConnectionFailed errors
// naming the queue; a job that fails after it was created is cancelled, so
// that a retry cannot print a partial receipt followed by the whole one.
Outcome<void> spooler_write_raw(const std::string& queue_name, std::span<const std::uint8_t> bytes);

inline constexpr const char* spooler_document_name = "Tivra receipt";

}  // namespace tivra::printing
