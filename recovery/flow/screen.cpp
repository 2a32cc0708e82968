#include "recovery/flow/screen.h"

#include <ctime>

#include <fmt/format.h>

#include "core/time_text.h"

namespace tivra::recovery {

const char* open_reason_name(OpenReason r) {
  switch (r) {
    case OpenReason::User: return "User";
    case OpenReason::ShiftAtLaunch: return "ShiftAtLaunch";
    case OpenReason::FailedStart: return "FailedStart";
    case OpenReason::FailedInstall: return "FailedInstall";
    case OpenReason::Revert: return "Revert";
  }
  return "User";
}

LocalTime to_local(const backup::UtcTime& utc) {
  const std::time_t seconds = static_cast<std::time_t>(utc.seconds);
  std::tm local{};
  if (::localtime_r(&seconds, &local) == nullptr) return LocalTime{utc, 0};
  return LocalTime{utc, static_cast<std::int32_t>(local.tm_gmtoff)};
}

std::string format_local_rfc3339(const LocalTime& t) {
  // The fraction is shown only when there is one, in the fewest of 3, 6 or
  // 9 digits that hold it.
  const std::uint32_t n = t.utc.nanos;
  const int digits = n == 0 ? 0 : n % 1'000'000 == 0 ? 3 : n % 1'000 == 0 ? 6 : 9;
  std::string text = time_text::format_with_offset(t.utc.seconds * 1000, t.offset_seconds, 0);
  if (digits == 0) return text;
  const std::string fraction = fmt::format("{:09}", n).substr(0, static_cast<std::size_t>(digits));
  const std::size_t offset_at = text.size() - 6;  // "+HH:MM"
  return text.substr(0, offset_at) + "." + fraction + text.substr(offset_at);
}

const char* step_name(Step s) {
  switch (s) {
    case Step::Closing: return "Closing";
    case Step::Restoring: return "Restoring";
    case Step::Installing: return "Installing";
    case Step::Starting: return "Starting";
  }
  return "Closing";
}

const char* screen_name(const Screen& s) {
  static constexpr const char* names[] = {"Checking",     "NoBackup",         "Ready",          "NeedsSignIn",
                                          "Confirm",      "Unsent",           "TooOld",         "StillRunning",
                                          "AlreadyInstalled", "InstallerMissing", "Working",    "RestoreRunning",
                                          "Done",         "Failed"};
  return names[s.index()];
}

}  // namespace tivra::recovery
