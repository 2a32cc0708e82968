// Facts about the machine that the programs decide by: when it last started.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tivra::platform {

// The last start of the machine, in whole seconds since the epoch (UTC): the
// "btime" line of /proc/stat, on Windows the kernel's boot time. None when it
// cannot be read.
std::optional<std::int64_t> boot_time_seconds();

// The same from the text of /proc/stat.
std::optional<std::int64_t> parse_boot_time(std::string_view proc_stat);

}  // namespace tivra::platform
