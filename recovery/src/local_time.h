// A moment in the local time zone: the UTC instant and the offset in force
// then, written as RFC 3339 with a numeric offset (never "Z").
#pragma once

#include <cstdint>
#include <string>

#include "backup/src/utc_time.h"

namespace tivra::recovery {

struct LocalTime {
  backup::UtcTime utc;
  std::int32_t offset_seconds = 0;
  friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

// The instant with the local zone's offset at that instant.
LocalTime to_local(const backup::UtcTime& utc);
LocalTime local_now();

// "2026-12-15T18:04:05.25+01:00" style: the fraction in 0, 3, 6 or 9
// digits as the value needs, the offset as sign, hours, colon, minutes.
std::string format_local_rfc3339(const LocalTime& t);
// "%Y-%m-%d %H%M%S" of the local wall time.
std::string format_folder_stamp(const LocalTime& t);

}  // namespace tivra::recovery
