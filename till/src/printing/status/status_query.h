// The printer's real-time status: the four DLE EOT answers asked over an
// open connection, each checked for the fixed bits of a status byte, and
// their decoding into a PrinterStatus with its severity and summary key.
// The caller holds the printer's lock and opens and closes the connection.
#pragma once

#include <asio/awaitable.hpp>
#include <asio/thread_pool.hpp>
#include <chrono>
#include <cstdint>

#include "printing/records/printer_status.h"
#include "printing/transport/transport.h"

namespace tivra::printing {

inline constexpr std::uint64_t status_reply_limit_ms = 500;

// A status byte has bit 0 clear, bits 1 and 4 set and bit 7 clear.
constexpr bool is_status_byte(std::uint8_t b) { return (b & 0x93) == 0x12; }

// Sends DLE EOT n and waits up to `reply_limit_ms` for its byte. A spooler
// printer is never asked: it would print the three bytes as a job, and it
// never answers anyway, so it reads as a Timeout at once.
asio::awaitable<Outcome<std::uint8_t>> query_realtime_status(asio::thread_pool& blocking, Transport& transport,
                                                             std::uint8_t n,
                                                             std::uint64_t reply_limit_ms = status_reply_limit_ms);

// Asks n = 1 to 4 in order; the first failure ends the query.
asio::awaitable<Outcome<PrinterStatus>> query_printer_status(asio::thread_pool& blocking, Transport& transport,
                                                             std::chrono::system_clock::time_point now,
                                                             std::uint64_t reply_limit_ms = status_reply_limit_ms);

PrinterStatus decode_printer_status(std::uint8_t printer, std::uint8_t offline, std::uint8_t error, std::uint8_t paper,
                                    std::chrono::system_clock::time_point now);

// A printer that could not be opened or asked.
PrinterStatus unreachable_status(std::chrono::system_clock::time_point now);

}  // namespace tivra::printing
