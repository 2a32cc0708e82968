// The page's command for keeping a file it made:
//   "save_download" {fileName, data (Base64)} -> {"fileName": <the name used>}
// The file goes into the Downloads folder (downloads.h); only the till's main
// window may call it, and its arguments are never logged: they hold the
// export's content.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "kernel/dispatcher.h"

namespace tivra::till {

using DownloadsFolder = std::function<std::optional<std::filesystem::path>()>;

void register_download_commands(CommandTable& table);
void register_download_commands(CommandTable& table, DownloadsFolder folder);

}  // namespace tivra::till
