// The screens of the recovery tool and the actions of the person at its
// window. One Screen is shown at a time; it is a plain value, copied by each
// holder and compared by the window to see whether anything changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "recovery/src/local_time.h"
#include "recovery/src/open_reason.h"

namespace tivra::recovery {

const char* open_reason_name(OpenReason r);

struct BackupSummary {
  std::string version;
  LocalTime saved_at;
  std::optional<std::string> current_version;  // only when known and not `version`
  bool installer_on_disk = false;
  friend bool operator==(const BackupSummary&, const BackupSummary&) = default;
};

struct PinWrong {
  std::uint32_t attempts_before_wait = 0;
  friend bool operator==(const PinWrong&, const PinWrong&) = default;
};
struct PinWaitUntil {
  LocalTime until;
  friend bool operator==(const PinWaitUntil&, const PinWaitUntil&) = default;
};
using PinError = std::variant<PinWrong, PinWaitUntil>;

struct PinField {
  std::uint8_t length = 0;
  std::uint8_t filled = 0;
  std::optional<PinError> error;
  bool checking = false;
  friend bool operator==(const PinField&, const PinField&) = default;
};

enum class Step : std::uint8_t { Closing = 0, Restoring = 1, Installing = 2, Starting = 3 };
const char* step_name(Step s);

namespace screens {
struct Checking {
  friend bool operator==(const Checking&, const Checking&) = default;
};
struct NoBackup {
  OpenReason reason;
  friend bool operator==(const NoBackup&, const NoBackup&) = default;
};
struct Ready {
  BackupSummary backup;
  OpenReason reason;
  std::optional<std::string> detail;
  friend bool operator==(const Ready&, const Ready&) = default;
};
struct NeedsSignIn {
  BackupSummary backup;
  friend bool operator==(const NeedsSignIn&, const NeedsSignIn&) = default;
};
struct Confirm {
  BackupSummary backup;
  std::optional<PinField> pin;  // none: no PIN is asked
  friend bool operator==(const Confirm&, const Confirm&) = default;
};
struct Unsent {
  BackupSummary backup;
  std::uint32_t count = 0;
  std::optional<std::string> exported_to;
  friend bool operator==(const Unsent&, const Unsent&) = default;
};
struct TooOld {
  BackupSummary backup;
  std::string minimum;
  friend bool operator==(const TooOld&, const TooOld&) = default;
};
struct StillRunning {
  BackupSummary backup;
  friend bool operator==(const StillRunning&, const StillRunning&) = default;
};
struct AlreadyInstalled {
  BackupSummary backup;
  friend bool operator==(const AlreadyInstalled&, const AlreadyInstalled&) = default;
};
struct InstallerMissing {
  BackupSummary backup;
  friend bool operator==(const InstallerMissing&, const InstallerMissing&) = default;
};
struct Working {
  BackupSummary backup;
  Step step;
  friend bool operator==(const Working&, const Working&) = default;
};
struct RestoreRunning {
  friend bool operator==(const RestoreRunning&, const RestoreRunning&) = default;
};
struct Done {
  BackupSummary backup;
  friend bool operator==(const Done&, const Done&) = default;
};
struct Failed {
  std::optional<BackupSummary> backup;
  std::string message;
  friend bool operator==(const Failed&, const Failed&) = default;
};
}  // namespace screens

// In tag order: the index of a screen is its tag.
using Screen =
    std::variant<screens::Checking, screens::NoBackup, screens::Ready, screens::NeedsSignIn, screens::Confirm,
                 screens::Unsent, screens::TooOld, screens::StillRunning, screens::AlreadyInstalled,
                 screens::InstallerMissing, screens::Working, screens::RestoreRunning, screens::Done, screens::Failed>;

// The variant's name ("Checking", "NoBackup", ...).
const char* screen_name(const Screen& s);

struct Action {
  enum class Kind : std::uint8_t {
    Restore = 0,
    RestoreNow = 1,
    Back = 2,
    ExportUnsent = 3,
    TryAgain = 4,
    Close = 5,
    Digit = 6,
    Backspace = 7
  };
  Kind kind = Kind::Close;
  std::uint8_t payload = 0;  // the digit of Digit
};

}  // namespace tivra::recovery
