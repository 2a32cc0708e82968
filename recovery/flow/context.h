// What one run of the recovery tool shares between its calling thread, its
// window and its flow threads (AppContext), and what the flow needs from the
// rest of the tool: the machine (Platform: the installed version, the till's
// processes, the installer), the server's minimum version and the unsent
// sales of the till database. The program fills these in with its own
// platform layer, health check and outbox reader; tests give stand-ins.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "backup/src/state_doc.h"
#include "core/result.h"
#include "offline_unlock/credential_account.h"
#include "recovery/flow/screen.h"

namespace tivra::recovery {

using std::filesystem::path;

// The machine as the flow sees it.
class Platform {
 public:
  virtual ~Platform() = default;
  virtual path data_dir() const = 0;
  // The till's local data folder (its web view data), when there is one.
  virtual std::optional<path> local_data_dir() const = 0;
  // The version of the till installed now; none when it cannot be told.
  virtual std::optional<std::string> installed_version() const = 0;
  virtual bool till_running() const = 0;
  // Ends every till process of this user; true when none is left by the end
  // of the wait.
  virtual bool kill_till(std::chrono::milliseconds timeout) = 0;
  // Runs the installer silently and waits for it.
  virtual Result<void> run_installer(const path& installer) = 0;
  virtual Result<void> start_till() = 0;
  // This program's own executable, for the resume value; none when it cannot
  // be had.
  virtual std::optional<path> current_exe() const = 0;
};

// The server's answer about the version a restore would bring back: only a
// minimum that applies now stops the restore.
namespace server {
struct NoMinimum { friend bool operator==(const NoMinimum&, const NoMinimum&) = default; };
struct MinimumLater {
  std::string minimum;
  backup::UtcTime from;
  friend bool operator==(const MinimumLater&, const MinimumLater&) = default;
};
struct MinimumNow {
  std::string minimum;
  friend bool operator==(const MinimumNow&, const MinimumNow&) = default;
};
struct Unreachable { friend bool operator==(const Unreachable&, const Unreachable&) = default; };
}  // namespace server
using ServerCheck = std::variant<server::NoMinimum, server::MinimumLater, server::MinimumNow, server::Unreachable>;

// Where the flow's screens go: the window, or the console without one.
class ScreenSink {
 public:
  virtual ~ScreenSink() = default;
  virtual void publish(const Screen& screen) = 0;
};
using SinkPtr = std::shared_ptr<ScreenSink>;

struct AppContext {
  std::optional<std::string> detail;
  std::shared_ptr<Platform> platform;
  std::function<ServerCheck(const std::string& version)> server_check;
  // The outbox of the till database (opened read-only): how many sales it
  // holds, and their export into a new folder (its path as display text).
  std::function<Result<std::uint32_t>(const path& data_dir)> count_unsent_sales;
  std::function<Result<std::string>(AppContext& context)> export_unsent_sales;
  std::shared_ptr<offline_unlock::VerifierStore> pin_store;  // the account "recovery-verifier"
  std::function<std::int64_t()> now_ms;                    // wall clock, ms since 1970; empty: the system's
  std::string updater_public_key;                          // base64 of a minisign public-key file
  bool from_watch = false;
  OpenReason open_reason = OpenReason::User;
  std::optional<backup::FailureReason> failure;  // set only for an automatic restore

  // The flow's fields: each behind its own mutex, held only to copy or edit.
  std::mutex screen_mutex;
  Screen screen = screens::Checking{};
  std::mutex typed_pin_mutex;
  std::string typed_pin;
  std::mutex confirmed_by_mutex;
  std::optional<std::string> confirmed_by;

  path data_dir() const { return platform->data_dir(); }
  std::int64_t now() const;
  Screen current_screen();
  std::optional<std::string> confirmed_user();
};
using ContextPtr = std::shared_ptr<AppContext>;

// Stores a copy as the context's screen and answers it.
Screen publish_screen(AppContext& context, Screen screen);

}  // namespace tivra::recovery
