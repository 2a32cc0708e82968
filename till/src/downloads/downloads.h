// Keeping a file the page made (an export) in the user's Downloads folder.
// The page gives a file name only: the folder is fixed, the name loses
// whatever could leave the folder or trouble a file system, and a file
// already there is never replaced; the next free "name (n).ext" is taken.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tivra::downloads {

namespace download_code {
inline constexpr const char* no_folder = "download.noFolder";
inline constexpr const char* failed = "download.failed";
}  // namespace download_code

// The largest file the page may hand over, after decoding.
inline constexpr std::size_t max_download_bytes = 32 * 1024 * 1024;
// The longest name kept, in bytes of UTF-8, extension included.
inline constexpr std::size_t max_name_bytes = 150;
// How many "name (n).ext" are tried before giving up.
inline constexpr int max_name_tries = 999;

// The user's Downloads folder: "Downloads" in the profile folder.
std::optional<std::filesystem::path> downloads_folder();

// `name` as a plain file name of this folder: no folder parts, no control
// characters or characters a file system refuses, no leading dots, no
// reserved device name, at most max_name_bytes; "download" when nothing is
// left. `name` must be valid UTF-8.
std::string safe_file_name(std::string_view name);

// "report (2).csv" for ("report.csv", 2).
std::string numbered_name(std::string_view name, int n);

// Writes `bytes` into `folder` (made when missing) under `name` made safe,
// or under the first numbered name that is free; answers the name used.
Result<std::string> save_download(const std::filesystem::path& folder, std::string_view name, std::string_view bytes);

// The bytes of standard Base64 text (padding required), or none when the
// text is not Base64.
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace tivra::downloads
