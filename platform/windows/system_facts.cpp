// The machine's last start on Windows: the boot time the kernel keeps
// (NtQuerySystemInformation's time-of-day record), which stays the same
// from one call to the next as /proc/stat's does, unlike now less the
// tick count, which moves with every clock step.
#include "platform/system_facts.h"

#include <windows.h>
#include <winternl.h>

namespace tivra::platform {

namespace {

// The record of SystemTimeOfDayInformation, as the kernel fills it.
struct TimeOfDay {
  LARGE_INTEGER boot_time;  // FILETIME units: 100 ns since 1601-01-01 UTC
  LARGE_INTEGER current_time;
  LARGE_INTEGER time_zone_bias;
  ULONG time_zone_id;
  ULONG reserved;
  ULONGLONG boot_time_bias;
  ULONGLONG sleep_time_bias;
};

constexpr std::int64_t filetime_units_per_second = 10'000'000;
constexpr std::int64_t seconds_from_1601_to_1970 = 11'644'473'600;

}  // namespace

std::optional<std::int64_t> boot_time_seconds() {
  TimeOfDay facts{};
  ULONG size = 0;
  const NTSTATUS status =
      ::NtQuerySystemInformation(static_cast<SYSTEM_INFORMATION_CLASS>(3), &facts, sizeof facts, &size);
  if (status != 0 || size < sizeof(LARGE_INTEGER)) return std::nullopt;
  const std::int64_t seconds = facts.boot_time.QuadPart / filetime_units_per_second - seconds_from_1601_to_1970;
  if (seconds <= 0) return std::nullopt;
  return seconds;
}

}  // namespace tivra::platform
