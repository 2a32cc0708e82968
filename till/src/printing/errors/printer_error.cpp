/*
 * Turns a PrinterError into its code, retry class, cashier message and diagnostic text by looking
 * its kind up in one constant table. The kind's number is the index into that table, so the enum
 * and the rows have to stay in the same order. The factories here only choose a kind and word its
 * payload; the table's template is filled in when message() is called.
 */
#include "printing/errors/printer_error.h"

#include <cstring>
#include <fmt/format.h>

#include "core/json_write.h"

namespace tivra::printing {

namespace {

struct KindInfo {
  const char* name;
  const char* code;
  const char* message;  // "{}" stands for the payload
  RetryClass retry;
};

// A new kind needs a row at the position of its enum value, or later kinds would take their
// neighbour's texts and retry class. The StoppedMidJob message must keep beginning with
// stopped_mid_job_opening.
constexpr KindInfo kinds[] = {
    {"PrinterNotFound", "printer.notFound", "Printer not found: {}", RetryClass::none},
    {"ConnectionFailed", "printer.connectionFailed", "Connection failed: {}", RetryClass::transient},
    {"Usb", "printer.usb", "USB error: {}", RetryClass::none},
    {"UsbTransfer", "printer.usbTransfer", "USB transfer error: {}", RetryClass::none},
    {"Serial", "printer.serial", "Serial port error: {}", RetryClass::transient},
    {"Network", "printer.network", "Network error: {}", RetryClass::transient},
    {"Io", "printer.io", "IO error: {}", RetryClass::transient},
    {"Encoding", "printer.encoding", "Encoding error: {}", RetryClass::none},
    {"Timeout", "printer.timeout", "Timeout waiting for printer response", RetryClass::transient},
    {"PrinterBusy", "printer.busy", "Printer busy", RetryClass::busy},
    {"StoppedMidJob", "printer.stoppedPartway",
     "The printer stopped partway through this job ({}). Part of it may already be on paper: check it, and "
     "reprint only if it did not finish.",
     RetryClass::none},
    {"Ble", "printer.ble", "BLE error: {}", RetryClass::none},
    {"Config", "printer.config", "Configuration error: {}", RetryClass::none},
    {"Image", "printer.image", "Image processing error: {}", RetryClass::none},
    {"Render", "printer.render", "Render error: {}", RetryClass::none},
    {"Serialization", "printer.serialization", "Serialization error: {}", RetryClass::none},
};

// There is no range check: the kind must be one of the enum's values, 0 to 15.
const KindInfo& info(PrinterErrorKind k) { return kinds[static_cast<std::size_t>(k)]; }

// These two kinds have no "{}" in their message, so a payload given to them is kept but shown in
// neither text.
bool carries_nothing(PrinterErrorKind k) {
  return k == PrinterErrorKind::Timeout || k == PrinterErrorKind::PrinterBusy;
}

}  // namespace

const char* usb_transfer_failure_text(UsbTransferFailure f) {
  switch (f) {
    case UsbTransferFailure::cancelled:
      return "transfer was cancelled";
    case UsbTransferFailure::stall:
      return "endpoint STALL condition";
    case UsbTransferFailure::disconnected:
      return "device disconnected";
    case UsbTransferFailure::fault:
      return "hardware fault or protocol violation";
    // Covers unknown and any value outside the enum.
    default:
      return "unknown error";
  }
}

PrinterError PrinterError::usb_transfer(UsbTransferFailure f) {
  return {PrinterErrorKind::UsbTransfer, usb_transfer_failure_text(f)};
}

// The number stays beside the system's words, so on Linux 2 gives "No such file or directory (os
// error 2)".
PrinterError PrinterError::io_errno(int err) {
  return {PrinterErrorKind::Io, fmt::format("{} (os error {})", std::strerror(err), err)};
}

const char* PrinterError::code() const { return info(kind_).code; }

std::vector<std::string> printer_error_codes() {
  std::vector<std::string> codes;
  for (const auto& kind : kinds) codes.emplace_back(kind.code);
  return codes;
}

RetryClass PrinterError::retry_class() const { return info(kind_).retry; }

std::string PrinterError::message() const {
  if (carries_nothing(kind_)) return info(kind_).message;
  // The template is picked at run time, hence fmt::runtime. Only the template is parsed, so braces
  // in the payload come out unchanged; a literal brace in a table message would have to be
  // doubled.
  return fmt::format(fmt::runtime(info(kind_).message), payload_);
}

std::string PrinterError::diagnostic() const {
  if (carries_nothing(kind_)) return info(kind_).name;
  // The payload is written as a JSON string, so quotes and line breaks in it are escaped and the
  // result stays on one line.
  return fmt::format("{}({})", info(kind_).name, json::string_literal(payload_));
}

}  // namespace tivra::printing
