/*
 * Keeps the one process-wide lender behind a mutex and routes each borrow to it.
 */
#include "printing/transport/ble_link_loan.h"

#include <fmt/format.h>

#include <mutex>

namespace tivra::printing {

namespace {

std::mutex lender_mutex;
BleLinkLender lender;

}  // namespace

void set_ble_link_lender(BleLinkLender next) {
  std::lock_guard lock(lender_mutex);
  lender = std::move(next);
}

PrinterError ble_printer_not_connected(std::string_view device_id) {
  return PrinterError::ble(fmt::format("BLE printer {} is not connected; connect it first", device_id));
}

BorrowedBleLink borrow_ble_link(std::string_view device_id) {
  BleLinkLender current;
  {
    // Only the copy is made under the lock; the lender runs after its release, so it may call
    // set_ble_link_lender without deadlock.
    std::lock_guard lock(lender_mutex);
    current = lender;
  }
  if (!current) return ble_printer_not_connected(device_id);
  return current(device_id);
}

}  // namespace tivra::printing
