// Text at the border of the Windows API, which speaks UTF-16 wherever we
// speak UTF-8, and the system's own words for an error code.
#pragma once

#include <string>
#include <string_view>

namespace tivra::platform::windows {

// UTF-8 to UTF-16; ill-formed bytes become U+FFFD, as MultiByteToWideChar does.
std::wstring to_wide(std::string_view utf8);
// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string from_wide(std::wstring_view utf16);

// "<the system's message> (error N)" for a GetLastError code.
std::string error_text(unsigned long code);
// The same for GetLastError() as it is now.
std::string last_error_text();

}  // namespace tivra::platform::windows
