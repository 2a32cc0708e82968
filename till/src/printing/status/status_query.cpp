/*
 * Gets a printer's status by sending four real-time requests in turn and turning the four answer
 * bytes into one record. The full query loops over the single request and calls the decoder only
 * once all four bytes have passed the check, so a failure gives an error and no partial status.
 * The decoder and the unreachable record do no I/O and take the time from the caller.
 */
#include "printing/status/status_query.h"

#include <fmt/format.h>

#include <array>

#include "printing/records/print_job.h"

namespace tivra::printing {

asio::awaitable<Outcome<std::uint8_t>> query_realtime_status(asio::thread_pool& blocking, Transport& transport,
                                                             std::uint8_t n, std::uint64_t reply_limit_ms) {
  if (std::holds_alternative<SystemTransport>(transport)) co_return PrinterError::timeout();
  const std::array<std::uint8_t, 3> request{0x10, 0x04, n};
  if (auto sent = co_await transport_write(blocking, transport, request); !sent) co_return sent.error();
  auto reply = co_await transport_read(blocking, transport, reply_limit_ms);
  if (!reply) co_return reply.error();
  const std::uint8_t byte = *reply;
  // The mask leaves out bits 2, 3, 5 and 6, which carry the status: 0x72 & 0x93 is 0x12 and
  // passes, while 0xFF & 0x93 is 0x93 and is refused.
  if (!is_status_byte(byte))
    co_return PrinterError::connection_failed(
        fmt::format("Invalid DLE EOT response: 0x{:02X} for request n={}", byte, n));
  co_return byte;
}

asio::awaitable<Outcome<PrinterStatus>> query_printer_status(asio::thread_pool& blocking, Transport& transport,
                                                             std::chrono::system_clock::time_point now,
                                                             std::uint64_t reply_limit_ms) {
  std::array<std::uint8_t, 4> bytes{};
  for (std::uint8_t n = 1; n <= 4; ++n) {
    // An answer does not say which request it belongs to, so each must arrive before the next
    // request goes out.
    auto reply = co_await query_realtime_status(blocking, transport, n, reply_limit_ms);
    if (!reply) co_return reply.error();
    bytes[n - 1] = *reply;
  }
  co_return decode_printer_status(bytes[0], bytes[1], bytes[2], bytes[3], now);
}

PrinterStatus decode_printer_status(std::uint8_t printer, std::uint8_t offline, std::uint8_t error, std::uint8_t paper,
                                    std::chrono::system_clock::time_point now) {
  PrinterStatus s;
  s.reachable = true;
  s.online = (printer & 0x08) == 0;
  s.drawerOpen = (printer & 0x04) != 0;
  s.coverOpen = (offline & 0x04) != 0;
  s.recoverableError = (offline & 0x40) != 0;
  s.cutterError = (error & 0x08) != 0;
  s.unrecoverableError = (error & 0x20) != 0;
  s.paperNearEnd = (paper & 0x0C) != 0;
  // Either answer can report missing paper: 0x32 as the second byte or 0x72 as the fourth is
  // enough.
  s.paperPresent = (offline & 0x20) == 0 && (paper & 0x60) == 0;

  // These five conditions must match the first five keys below, or severity and key disagree. An
  // open drawer affects neither.
  if (!s.online || !s.paperPresent || s.coverOpen || s.cutterError || s.unrecoverableError)
    s.severity = StatusSeverity::error;
  else if (s.paperNearEnd || s.recoverableError) s.severity = StatusSeverity::warning;
  else s.severity = StatusSeverity::ok;

  // The first match wins, so a printer both offline and out of paper reads "offline".
  if (!s.online) s.summaryKey = "offline";
  else if (!s.paperPresent) s.summaryKey = "paperOut";
  else if (s.coverOpen) s.summaryKey = "coverOpen";
  else if (s.cutterError) s.summaryKey = "cutterError";
  else if (s.unrecoverableError) s.summaryKey = "error";
  else if (s.paperNearEnd) s.summaryKey = "paperLow";
  else if (s.recoverableError) s.summaryKey = "warning";
  else s.summaryKey = "ready";
  s.lastUpdated = print_time_text(now);
  return s;
}

PrinterStatus unreachable_status(std::chrono::system_clock::time_point now) {
  PrinterStatus s;
  s.reachable = false;
  s.online = false;
  s.paperPresent = true;
  s.severity = StatusSeverity::error;
  s.summaryKey = "unreachable";
  s.lastUpdated = print_time_text(now);
  return s;
}

}  // namespace tivra::printing
