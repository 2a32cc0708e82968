// Times as the till's safe update writes them for people and the page: RFC
// 3339 in UTC with the offset written "+00:00" (never "Z") and the fewest of
// 0, 3, 6 or 9 fraction digits that show the time exactly.
#pragma once

#include <string>

#include "backup/src/utc_time.h"

namespace tivra::safe_update {

inline std::string utc_offset_text(const backup::UtcTime& t) {
  std::string text = backup::format_rfc3339(t);  // ends in "Z"
  text.pop_back();
  return text + "+00:00";
}

}  // namespace tivra::safe_update
