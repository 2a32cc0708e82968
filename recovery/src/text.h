// Small text helpers of the recovery tool.
#pragma once

#include <string_view>

namespace tivra::recovery {

// `text` without the characters of Unicode's White_Space property at both
// ends. `text` must be valid UTF-8.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace tivra::recovery
