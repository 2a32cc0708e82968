/*
 * Gives the flow's enums and screens their fixed text names. Each function returns a string
 * literal, so the pointer stays valid for the whole program and must not be freed.
 */
#include "recovery/flow/screen.h"

namespace tivra::recovery {

const char* open_reason_name(OpenReason r) {
  switch (r) {
    case OpenReason::User:
      return "User";
    case OpenReason::ShiftAtLaunch:
      return "ShiftAtLaunch";
    case OpenReason::FailedStart:
      return "FailedStart";
    case OpenReason::FailedInstall:
      return "FailedInstall";
    case OpenReason::Revert:
      return "Revert";
  }
  // Reached only by a value outside the enumerators, such as one cast from a number.
  return "User";
}

const char* step_name(Step s) {
  switch (s) {
    case Step::Closing:
      return "Closing";
    case Step::Restoring:
      return "Restoring";
    case Step::Installing:
      return "Installing";
    case Step::Starting:
      return "Starting";
  }
  return "Closing";
}

const char* screen_name(const Screen& s) {
  // Looked up by variant index, so the order must follow the alternatives of Screen: Ready is
  // alternative 2 and names[2] is "Ready". A new alternative needs its name at the same place.
  static constexpr const char* names[] = {"Checking",
                                          "NoBackup",
                                          "Ready",
                                          "NeedsSignIn",
                                          "Confirm",
                                          "Unsent",
                                          "TooOld",
                                          "StillRunning",
                                          "AlreadyInstalled",
                                          "InstallerMissing",
                                          "Working",
                                          "RestoreRunning",
                                          "Done",
                                          "Failed"};
  return names[s.index()];
}

}  // namespace tivra::recovery
