// The one logger of a program. Every record has a level, a target (the module
// path of the code that wrote it, such as "tivra_pos_lib::display_size", or
// "webview" for the page's own messages) and a message.
//
// Before init() records go to standard error; init() adds standard output
// and size-capped files in a log folder.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tivra::log {

enum class Level { error, warn, info, debug };

struct Options {
  std::filesystem::path folder;  // empty: no files
  std::string file_name = "tivra.log";
  std::size_t max_file_bytes = 40'000;
  std::size_t max_files = 10;  // the current file and this many rotated ones
  bool to_stdout = true;
  Level max_level = Level::info;  // records above this are dropped
};

// Sets the destinations. A folder that cannot be created is an error; the
// logger then keeps writing to standard output alone.
Result<void> init(const Options& options);

// True when a record of `level` would be written.
bool enabled(Level level);

// Writes one record, whole, from any thread.
void write(Level level, std::string_view target, std::string_view message);

inline void error(std::string_view target, std::string_view m) { write(Level::error, target, m); }
inline void warn(std::string_view target, std::string_view m) { write(Level::warn, target, m); }
inline void info(std::string_view target, std::string_view m) { write(Level::info, target, m); }
inline void debug(std::string_view target, std::string_view m) { write(Level::debug, target, m); }

// Writes everything buffered to the files.
void flush();

}  // namespace tivra::log
