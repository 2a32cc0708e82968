// The `watch` command: follows an update from outside. It waits for the
// installer, then decides whether the new version is installed and whether
// the till came up with it in time. Its result code tells the command line
// whether to restore; it changes the update state only when the installer
// left the previous version untouched (the pending update is dropped).
#pragma once

#include <cstdint>

#include "recovery/src/cli.h"
#include "recovery/src/platform/platform.h"
#include "recovery/src/wait_clock.h"

namespace tivra::recovery {

enum class WatchResult : std::uint8_t {
  NotCameUp = 0,          // installed, but no start within the timeout: restore
  InstallIncomplete = 3,  // another version installed over a changed folder: restore
  NothingToWatch = 5,
  InstallLeftOld = 6,  // the previous version stayed intact: pending dropped
  CameUp = 7,
};

WatchResult run_watch(Platform& platform, const WatchCommand& args, const WaitClock& clock = {});

}  // namespace tivra::recovery
