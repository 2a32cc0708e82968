// A printer's decoded status and its compact JSON form: the payload of
// "printer-status-changed" and the answer of the status query. The flags come
// from the printer's real-time status bytes; the job and status code decide
// severity and summary. And the alerts of "printer-alert".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tivra::printing {

enum class StatusSeverity : std::uint8_t { ok, warning, error };

// "ok", "warning", "error".
std::string_view status_severity_text(StatusSeverity severity);

struct PrinterStatus {
  bool reachable = false;
  bool online = false;
  bool coverOpen = false;
  bool paperNearEnd = false;
  bool paperPresent = true;
  bool drawerOpen = false;
  bool cutterError = false;
  bool recoverableError = false;
  bool unrecoverableError = false;
  StatusSeverity severity = StatusSeverity::error;
  // "ready", "warning", "paperLow", "paperOut", "coverOpen", "cutterError",
  // "error", "offline" or "unreachable"; written as it is.
  std::string summaryKey = "offline";
  std::optional<std::string> lastUpdated;  // none only before the first measurement

  // The status a printer has before it was ever measured: offline, severity
  // error, paper present, every other flag false (the member defaults).
  static PrinterStatus never_measured() { return PrinterStatus{}; }

  bool operator==(const PrinterStatus&) const = default;
};

// {"reachable":..,"online":..,...,"severity":"ok","summaryKey":"ready","lastUpdated":..|null}
void write_printer_status(const PrinterStatus& status, std::string& out);

// The payload of "printer-alert": a condition that began, from the status
// monitor or the Bluetooth LE connection manager.
struct PrinterAlert {
  std::string alertType;
  std::string message;
};

// Both fields carry the kind's text.
PrinterAlert alert_kind_text(std::string kind);
// {"alertType":"...","message":"..."}
std::string write_printer_alert(const PrinterAlert& alert);

}  // namespace tivra::printing
