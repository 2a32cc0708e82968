// PrinterError: the one error of everything between a print command and the
// paper (rendering, printer connections, status queries, print jobs). Its
// message is what the cashier reads; its kind decides how a job is retried.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tivra::printing {

enum class PrinterErrorKind : std::uint8_t {
  PrinterNotFound = 0,
  ConnectionFailed = 1,
  Usb = 2,
  UsbTransfer = 3,
  Serial = 4,
  Network = 5,
  Io = 6,
  Encoding = 7,
  Timeout = 8,
  PrinterBusy = 9,
  StoppedMidJob = 10,
  Ble = 11,
  Config = 12,
  Image = 13,
  Render = 14,
  Serialization = 15,
};

enum class UsbTransferFailure : std::uint8_t { cancelled, stall, disconnected, fault, unknown };

// How a job that failed with this kind is retried.
enum class RetryClass : std::uint8_t { none, transient, busy };

class PrinterError {
 public:
  PrinterError(PrinterErrorKind kind, std::string payload = {}) : kind_(kind), payload_(std::move(payload)) {}

  static PrinterError not_found(std::string t) { return {PrinterErrorKind::PrinterNotFound, std::move(t)}; }
  static PrinterError connection_failed(std::string t) { return {PrinterErrorKind::ConnectionFailed, std::move(t)}; }
  static PrinterError usb(std::string t) { return {PrinterErrorKind::Usb, std::move(t)}; }
  static PrinterError usb_transfer(UsbTransferFailure f);
  static PrinterError serial(std::string t) { return {PrinterErrorKind::Serial, std::move(t)}; }
  static PrinterError network(std::string t) { return {PrinterErrorKind::Network, std::move(t)}; }
  static PrinterError io(std::string t) { return {PrinterErrorKind::Io, std::move(t)}; }
  // An I/O error from an errno value, worded as the system words it.
  static PrinterError io_errno(int err);
  static PrinterError encoding(std::string t) { return {PrinterErrorKind::Encoding, std::move(t)}; }
  static PrinterError timeout() { return {PrinterErrorKind::Timeout}; }
  static PrinterError busy() { return {PrinterErrorKind::PrinterBusy}; }
  static PrinterError stopped_mid_job(std::string t) { return {PrinterErrorKind::StoppedMidJob, std::move(t)}; }
  static PrinterError ble(std::string t) { return {PrinterErrorKind::Ble, std::move(t)}; }
  static PrinterError config(std::string t) { return {PrinterErrorKind::Config, std::move(t)}; }
  static PrinterError image(std::string t) { return {PrinterErrorKind::Image, std::move(t)}; }
  static PrinterError render(std::string t) { return {PrinterErrorKind::Render, std::move(t)}; }
  static PrinterError serialization(std::string t) { return {PrinterErrorKind::Serialization, std::move(t)}; }

  PrinterErrorKind kind() const { return kind_; }
  std::uint8_t number() const { return static_cast<std::uint8_t>(kind_); }
  // The kind as the page tells it apart: "printer.stoppedPartway".
  const char* code() const;
  const std::string& payload() const { return payload_; }
  RetryClass retry_class() const;

  // The text the cashier reads, such as "Connection failed: refused".
  std::string message() const;
  // The kind's name with the payload in parentheses: "Config(\"...\")".
  std::string diagnostic() const;

 private:
  PrinterErrorKind kind_;
  std::string payload_;
};

// The words with which only a StoppedMidJob message begins.
inline constexpr std::string_view stopped_mid_job_opening = "The printer stopped partway through this job";

// The code() of every kind, in the order of the kinds.
std::vector<std::string> printer_error_codes();

const char* usb_transfer_failure_text(UsbTransferFailure f);

}  // namespace tivra::printing
