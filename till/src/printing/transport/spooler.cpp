/*
 * Sends a span of bytes to a named CUPS queue as one raw job over the default server connection.
 * The order is fixed: look up the queue, create the job, start its document, stream the bytes,
 * finish the document. A failure after the job exists cancels it, and each refusal names the
 * queue.
 */
#include "printing/transport/spooler.h"

#include <cups/cups.h>
#include <fmt/format.h>

namespace tivra::printing {

namespace {

std::string quoted(const std::string& queue) { return "\"" + queue + "\""; }

std::string last_error() {
  const char* text = cupsLastErrorString();
  return fmt::format("{} (status 0x{:04X})", text ? text : "unknown error", static_cast<unsigned>(cupsLastError()));
}

constexpr std::size_t piece_bytes = 64 * 1024;

}  // namespace

Outcome<void> spooler_write_raw(const std::string& queue, std::span<const std::uint8_t> bytes) {
  // 1. The queue must exist (the spooler's "open printer").
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
  // An empty name is refused even if the lookup yields a destination, which then has to be freed
  // here.
  if (dest == nullptr || queue.empty()) {
    if (dest) cupsFreeDests(1, dest);
    return PrinterError::connection_failed(fmt::format("Could not open printer {}: {}", quoted(queue),
                                                       queue.empty() ? "no printer name given" : last_error()));
  }
  cupsFreeDests(1, dest);
  // 2. A raw job.
  const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.c_str(), spooler_document_name, 0, nullptr);
  if (job == 0)
    return PrinterError::connection_failed(fmt::format(
        "{} refused a raw print job: {}. The driver may not accept RAW data.", quoted(queue), last_error()));
  // 3. Its one document (the "page").
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.c_str(), job, spooler_document_name, CUPS_FORMAT_RAW, 1) !=
      HTTP_STATUS_CONTINUE) {
    // The text is copied before the cancel, which sets the CUPS last error itself and would hide
    // the cause.
    const std::string err = last_error();
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
    return PrinterError::connection_failed(fmt::format("{} would not start a page: {}", quoted(queue), err));
  }
  // 4. The bytes, piece by piece, so a refusal can say how far it got.
  std::size_t written = 0;
  // A job of 150,000 bytes goes out as 65,536, 65,536 and 18,928. `written` grows only after a
  // piece is accepted, so a refusal of the third reports 131,072 bytes. An empty span skips the
  // loop and sends an empty document.
  while (written < bytes.size()) {
    const std::size_t n = std::min(piece_bytes, bytes.size() - written);
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, reinterpret_cast<const char*>(bytes.data() + written), n) !=
        HTTP_STATUS_CONTINUE) {
      const std::string err = last_error();
      // The open document request is ended first, because the cancel uses the same connection.
      cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str());
      cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
      return PrinterError::connection_failed(
          fmt::format("{} stopped accepting the job after {} bytes: {}", quoted(queue), written, err));
    }
    written += n;
  }
  // 5. The job is complete only when the spooler has accepted the document.
  if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str()) != IPP_STATUS_OK) {
    const std::string err = last_error();
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
    return PrinterError::connection_failed(
        fmt::format("{} stopped accepting the job after {} bytes: {}", quoted(queue), written, err));
  }
  return {};
}

}  // namespace tivra::printing
