// Bluetooth LE printer links lent to transports. The connection manager
// keeps one printer's link open between jobs; a print job, a status check,
// a test page or a drawer pulse borrows it through open_transport for one
// conversation (under the printer's lock) and hands it back at
// transport_close, which leaves the link up for the next one.
//
// The manager lends through the lender it registers at start-up; the
// transport knows only this interface, not the Bluetooth layer behind it.
#pragma once

#include <asio/awaitable.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "printing/errors/outcome.h"

namespace tivra::printing {

class BleLinkLoan {
 public:
  virtual ~BleLinkLoan() = default;
  // Sends `bytes` in acknowledged pieces, adding each piece the printer
  // acknowledged to `acknowledged`, also when a later one fails: a write
  // that breaks off partway may have printed part.
  virtual asio::awaitable<Outcome<void>> write(std::span<const std::uint8_t> bytes, std::uint64_t& acknowledged) = 0;
  // The first byte of the printer's next answer, within `limit_ms`.
  virtual asio::awaitable<Outcome<std::uint8_t>> read_byte(std::uint64_t limit_ms) = 0;
};

using BorrowedBleLink = Outcome<std::shared_ptr<BleLinkLoan>>;
using BleLinkLender = std::function<BorrowedBleLink(std::string_view device_id)>;

// Puts `lender` in place of the one before (none: nothing is lent).
void set_ble_link_lender(BleLinkLender lender);

// The refusal when no link to `device_id` is up to lend.
PrinterError ble_printer_not_connected(std::string_view device_id);

// The live link to `device_id`, or why there is none.
BorrowedBleLink borrow_ble_link(std::string_view device_id);

}  // namespace tivra::printing
