/*
 * Writes a printer's status and its alerts as compact JSON. A status is appended to the caller's
 * string, while an alert comes back as a string of its own.
 */
#include "printing/records/printer_status.h"

#include <array>

#include "core/json_write.h"

namespace tivra::printing {

std::string_view status_severity_text(StatusSeverity severity) {
  // The enum gives no numbers, so they count up from ok = 0, and the texts must keep that order.
  static constexpr std::array<std::string_view, 3> texts = {"ok", "warning", "error"};
  return texts.at(static_cast<std::size_t>(severity));
}

void write_printer_status(const PrinterStatus& status, std::string& out) {
  json::ObjectWriter object(out);
  // The chained calls run from first to last, so their order here is the member order in the
  // output.
  object.bool_field("reachable", status.reachable)
      .bool_field("online", status.online)
      .bool_field("coverOpen", status.coverOpen)
      .bool_field("paperNearEnd", status.paperNearEnd)
      .bool_field("paperPresent", status.paperPresent)
      .bool_field("drawerOpen", status.drawerOpen)
      .bool_field("cutterError", status.cutterError)
      .bool_field("recoverableError", status.recoverableError)
      .bool_field("unrecoverableError", status.unrecoverableError)
      .string_field("severity", status_severity_text(status.severity))
      .string_field("summaryKey", status.summaryKey)
      .optional_string_field("lastUpdated", status.lastUpdated);
  object.close();
}

// The kind is copied into both fields, so "paperOut" becomes the alert type and the message alike.
PrinterAlert alert_kind_text(std::string kind) { return {kind, kind}; }

std::string write_printer_alert(const PrinterAlert& alert) {
  std::string out;
  json::ObjectWriter object(out);
  object.string_field("alertType", alert.alertType);
  object.string_field("message", alert.message);
  object.close();
  return out;
}

}  // namespace tivra::printing
