// Why a run of the recovery tool started: the command line reads it, the
// window's texts and the flow's screens carry it.
#pragma once

#include <cstdint>

namespace tivra::recovery {

enum class OpenReason : std::uint8_t { User = 0, ShiftAtLaunch = 1, FailedStart = 2, FailedInstall = 3, Revert = 4 };

}  // namespace tivra::recovery
