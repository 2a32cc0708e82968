// Printing through the Windows spooler: one RAW document per write
// (OpenPrinterW, StartDocPrinterW with the data type "RAW", WritePrinter,
// EndDocPrinter), which the queue passes to the printer unchanged. The
// refusals read as the Linux spooler's do; a job that fails after it was
// started is deleted from the queue, so that a retry cannot print a partial
// receipt followed by the whole one.
#include "printing/transport/spooler.h"

#include <windows.h>

#include <winspool.h>

#include <fmt/format.h>

#include "platform/windows/wide_text.h"

namespace tivra::printing {

namespace {

using platform::windows::last_error_text;

std::string quoted(const std::string& queue) { return "\"" + queue + "\""; }

constexpr std::size_t piece_bytes = 64 * 1024;

// The open printer, closed on every path.
class Printer {
 public:
  Printer() = default;
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;
  ~Printer() {
    if (handle_ != nullptr) ::ClosePrinter(handle_);
  }
  HANDLE* out() { return &handle_; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

// Ends the document and takes the job back out of the queue.
void cancel(HANDLE printer, DWORD job) {
  ::SetJobW(printer, job, 0, nullptr, JOB_CONTROL_DELETE);
  ::EndDocPrinter(printer);
}

}  // namespace

Outcome<void> spooler_write_raw(const std::string& queue, std::span<const std::uint8_t> bytes) {
  // 1. The queue must exist.
  if (queue.empty())
    return PrinterError::connection_failed(
        fmt::format("Could not open printer {}: no printer name given", quoted(queue)));
  std::wstring name = platform::windows::to_wide(queue);
  Printer printer;
  if (!::OpenPrinterW(name.data(), printer.out(), nullptr))
    return PrinterError::connection_failed(
        fmt::format("Could not open printer {}: {}", quoted(queue), last_error_text()));
  // 2. A raw job.
  std::wstring document = platform::windows::to_wide(spooler_document_name);
  std::wstring raw = L"RAW";
  DOC_INFO_1W info{document.data(), nullptr, raw.data()};
  const DWORD job = ::StartDocPrinterW(printer.get(), 1, reinterpret_cast<LPBYTE>(&info));
  if (job == 0)
    return PrinterError::connection_failed(fmt::format(
        "{} refused a raw print job: {}. The driver may not accept RAW data.", quoted(queue), last_error_text()));
  // 3. Its one page.
  if (!::StartPagePrinter(printer.get())) {
    const std::string err = last_error_text();
    cancel(printer.get(), job);
    return PrinterError::connection_failed(fmt::format("{} would not start a page: {}", quoted(queue), err));
  }
  // 4. The bytes, piece by piece, so a refusal can say how far it got.
  std::size_t written = 0;
  while (written < bytes.size()) {
    const DWORD n = static_cast<DWORD>(std::min(piece_bytes, bytes.size() - written));
    DWORD taken = 0;
    if (!::WritePrinter(printer.get(), const_cast<std::uint8_t*>(bytes.data() + written), n, &taken) || taken != n) {
      const std::string err =
          taken != n && ::GetLastError() == ERROR_SUCCESS ? "it took fewer bytes than it was given" : last_error_text();
      cancel(printer.get(), job);
      return PrinterError::connection_failed(
          fmt::format("{} stopped accepting the job after {} bytes: {}", quoted(queue), written + taken, err));
    }
    written += n;
  }
  // 5. The job is complete only when the spooler has accepted the document.
  if (!::EndPagePrinter(printer.get()) || !::EndDocPrinter(printer.get())) {
    const std::string err = last_error_text();
    ::SetJobW(printer.get(), job, 0, nullptr, JOB_CONTROL_DELETE);
    return PrinterError::connection_failed(
        fmt::format("{} stopped accepting the job after {} bytes: {}", quoted(queue), written, err));
  }
  return {};
}

}  // namespace tivra::printing
