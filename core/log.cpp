/*
 * One logger and one level limit serve the whole process, both guarded by g_mutex. write() checks
 * the level, fetches the logger through current() and formats the record outside that lock. init()
 * builds a new logger and swaps it in; until then current() makes one for standard error on first
 * use.
 */
#include "core/log.h"

#include <mutex>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

namespace tivra::log {

namespace {

std::mutex g_mutex;
std::shared_ptr<spdlog::logger> g_logger;
Level g_max_level = Level::info;

spdlog::level::level_enum to_spdlog(Level level) {
  switch (level) {
    case Level::error:
      return spdlog::level::err;
    case Level::warn:
      return spdlog::level::warn;
    case Level::info:
      return spdlog::level::info;
    default:
      return spdlog::level::debug;
  }
}

// The level is opened fully because enabled() does the filtering; spdlog's own default would drop
// debug records. Records from info up are flushed at once, while debug ones may wait for flush().
std::shared_ptr<spdlog::logger> make_logger(std::vector<spdlog::sink_ptr> sinks) {
  auto logger = std::make_shared<spdlog::logger>("tivra", sinks.begin(), sinks.end());
  // Local time with its offset, the level, then "[target] message" (the
  // target is part of the message text, see write()).
  logger->set_pattern("%Y-%m-%dT%H:%M:%S.%e%z %-5l %v");
  logger->set_level(spdlog::level::trace);
  logger->flush_on(spdlog::level::info);
  return logger;
}

// Returns a shared pointer, so a thread still writing keeps its logger alive while init() replaces
// it.
std::shared_ptr<spdlog::logger> current() {
  std::lock_guard lock(g_mutex);
  if (!g_logger) g_logger = make_logger({std::make_shared<spdlog::sinks::stderr_sink_mt>()});
  return g_logger;
}

}  // namespace

Result<void> init(const Options& options) {
  std::vector<spdlog::sink_ptr> sinks;
  if (options.to_stdout) sinks.push_back(std::make_shared<spdlog::sinks::stdout_sink_mt>());
  Result<void> result;
  if (!options.folder.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.folder, ec);
    if (ec) {
      // Qualified because the logging function error() in this namespace hides the one that builds
      // an Error.
      result = tivra::error("could not create the log folder " + options.folder.string() + ": " + ec.message());
    } else {
      try {
        sinks.push_back(std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
            (options.folder / options.file_name).string(), options.max_file_bytes, options.max_files));
      } catch (const spdlog::spdlog_ex& e) {
        result = tivra::error(std::string("could not open the log file: ") + e.what());
      }
    }
  }
  // Reached after a folder or file failure too, so the remaining destinations are installed and
  // the error is still returned.
  std::lock_guard lock(g_mutex);
  g_logger = make_logger(std::move(sinks));
  g_max_level = options.max_level;
  return result;
}

bool enabled(Level level) {
  std::lock_guard lock(g_mutex);
  // Relies on the enum running from error to debug: with the limit at info (2), warn (1) passes
  // and debug (3) does not.
  return static_cast<int>(level) <= static_cast<int>(g_max_level);
}

void write(Level level, std::string_view target, std::string_view message) {
  if (!enabled(level)) return;
  auto logger = current();
  // The message is an argument, not the format string, so braces in it are printed as they are.
  logger->log(to_spdlog(level), "[{}] {}", target, message);
}

void flush() { current()->flush(); }

}  // namespace tivra::log
