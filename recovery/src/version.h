// Comparing version texts such as "1.4.0" or "1.3.0-beta": the numbers
// before the first '-' or '+', split at '.', compared in turn; a version
// that is a leading part of another is the older one ("1.2" < "1.2.0").
#pragma once

#include <compare>
#include <optional>
#include <string_view>

namespace tivra::recovery {

// None when either text is not a version (an empty or non-numeric part).
std::optional<std::strong_ordering> compare_versions(std::string_view a, std::string_view b);

}  // namespace tivra::recovery
