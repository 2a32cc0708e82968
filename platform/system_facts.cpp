/*
 * Reads the whole of /proc/stat into memory and leaves finding the boot time to parse_boot_time.
 */
#include "platform/system_facts.h"

#include <fstream>
#include <sstream>
#include <string>

namespace tivra::platform {

std::optional<std::int64_t> boot_time_seconds() {
  std::ifstream in("/proc/stat");
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return parse_boot_time(text.str());
}

}  // namespace tivra::platform
