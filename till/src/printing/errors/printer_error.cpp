#include "printing/errors/printer_error.h"

#include <cstring>
#include <fmt/format.h>

#include "core/json_write.h"

namespace tivra::printing {

namespace {

struct KindInfo {
  const char* name;
  const char* message;  // "{}" stands for the payload
  RetryClass retry;
};

constexpr KindInfo kinds[] = {
    {"PrinterNotFound", "Printer not found: {}", RetryClass::none},
    {"ConnectionFailed", "Connection failed: {}", RetryClass::transient},
    {"Usb", "USB error: {}", RetryClass::none},
    {"UsbTransfer", "USB transfer error: {}", RetryClass::none},
    {"Serial", "Serial port error: {}", RetryClass::transient},
    {"Network", "Network error: {}", RetryClass::transient},
    {"Io", "IO error: {}", RetryClass::transient},
    {"Encoding", "Encoding error: {}", RetryClass::none},
    {"Timeout", "Timeout waiting for printer response", RetryClass::transient},
    {"PrinterBusy", "Printer busy", RetryClass::busy},
    {"StoppedMidJob",
     "The printer stopped partway through this job ({}). Part of it may already be on paper: check it, and "
     "reprint only if it did not finish.",
     RetryClass::none},
    {"Ble", "BLE error: {}", RetryClass::none},
    {"Config", "Configuration error: {}", RetryClass::none},
    {"Image", "Image processing error: {}", RetryClass::none},
    {"Render", "Render error: {}", RetryClass::none},
    {"Serialization", "Serialization error: {}", RetryClass::none},
};

const KindInfo& info(PrinterErrorKind k) { return kinds[static_cast<std::size_t>(k)]; }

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
    default:
      return "unknown error";
  }
}

PrinterError PrinterError::usb_transfer(UsbTransferFailure f) {
  return {PrinterErrorKind::UsbTransfer, usb_transfer_failure_text(f)};
}

PrinterError PrinterError::io_errno(int err) {
  return {PrinterErrorKind::Io, fmt::format("{} (os error {})", std::strerror(err), err)};
}

RetryClass PrinterError::retry_class() const { return info(kind_).retry; }

std::string PrinterError::message() const {
  if (carries_nothing(kind_)) return info(kind_).message;
  return fmt::format(fmt::runtime(info(kind_).message), payload_);
}

std::string PrinterError::diagnostic() const {
  if (carries_nothing(kind_)) return info(kind_).name;
  return fmt::format("{}({})", info(kind_).name, json::string_literal(payload_));
}

}  // namespace tivra::printing
