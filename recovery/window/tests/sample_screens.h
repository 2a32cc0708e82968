// Screens as the flow shows them, with the backup of 0.4.8 saved on
// 03/12/2026 at 14:05 (UTC+1), for the window's tests and goldens.
#pragma once

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "recovery/flow/screen.h"

namespace tivra::recovery::window::testing {

// Leaving out current means "0.4.9" is installed; pass std::nullopt explicitly for a summary with
// no installed version.
inline BackupSummary backup_of(std::string version, std::optional<std::string> current = "0.4.9") {
  // 2026-12-03T13:05:00Z shown at +01:00.
  return BackupSummary{std::move(version), LocalTime{backup::UtcTime{1796303100, 0}, 3600}, std::move(current), true};
}

// filled counts the digits entered out of length, so (4, 2) is a half-typed PIN. Nothing here
// checks that filled stays within length; the caller has to.
inline PinField pin_field(std::uint8_t length, std::uint8_t filled, bool checking = false,
                          std::optional<PinError> error = std::nullopt) {
  // PinField takes the error before the checking flag, the reverse of this function's parameters.
  return PinField{length, filled, std::move(error), checking};
}

// Every screen once, named for its golden file.
inline std::vector<std::pair<std::string, Screen>> every_screen() {
  const BackupSummary b = backup_of("0.4.8");
  // The golden test adds the language to each name, so "ready" becomes ready_en.png, ready_fr.png
  // and ready_ar.png; a new or renamed entry needs its goldens written again. The view test looks
  // for "checking" and "working" by name, so those two must keep theirs.
  return {
      {"checking", screens::Checking{}},
      {"no_backup", screens::NoBackup{OpenReason::User}},
      {"ready", screens::Ready{b, OpenReason::FailedStart, std::nullopt}},
      {"ready_detail",
       screens::Ready{b, OpenReason::FailedInstall,
                      "The database migration 42 failed: table outbox has no column named invoice_band"}},
      {"needs_sign_in", screens::NeedsSignIn{b}},
      {"confirm", screens::Confirm{b, std::nullopt}},
      {"confirm_pin", screens::Confirm{b, pin_field(4, 2, false, PinWrong{3})}},
      {"confirm_checking", screens::Confirm{b, pin_field(4, 4, true)}},
      {"unsent", screens::Unsent{b, 3, "/home/till/Documents/Tivra unsent sales 2026-12-03"}},
      {"too_old", screens::TooOld{b, "0.4.9"}},
      {"still_running", screens::StillRunning{b}},
      {"already_installed", screens::AlreadyInstalled{b}},
      {"installer_missing", screens::InstallerMissing{b}},
      {"working", screens::Working{b, Step::Installing}},
      {"restore_running", screens::RestoreRunning{}},
      {"done", screens::Done{b}},
      {"failed",
       screens::Failed{b, "the backup of 0.4.8 is damaged: data/tivra-offline.db has changed since it was saved"}},
  };
}

}  // namespace tivra::recovery::window::testing
