// SafeUpdate: the till's state for safe updates, one per process, made from
// the start-up guard's answer and handed to the update commands and the
// marking of the version as come up before any page can use it. It holds the phase the page shows, the versions
// the update screens need (running, previous, minimum, skipped), the
// downloaded package that waits for its installation, and the running
// version that still has to be recorded as come up.
//
// Every change of the phase goes through set_state_and_emit, which stores it
// and sends the snapshot with "tivra://update-state", unless the phase did not
// change. The lock is held only for copies and single writes: never while an
// event is sent, a file is read or a process is started.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/src/state_doc.h"
#include "core/result.h"
#include "kernel/app.h"
#include "safe_update/update_phase.h"
#include "safe_update/updater.h"

namespace tivra::safe_update {

inline constexpr std::string_view update_state_event = "tivra://update-state";
inline constexpr std::string_view log_target = "tivra_pos_lib::safe_update";

// A blocking pause of the calling thread; tests replace it, so no test waits
// for the real seconds.
using Pause = std::function<void(std::chrono::milliseconds)>;
void real_pause(std::chrono::milliseconds d);

struct DownloadedUpdate {
  UpdateRecord record;
  std::vector<std::uint8_t> package;
};

// What the till's safe update uses of the machine and the build.
struct SafeUpdateServices {
  UpdaterSettings updater;
  Pause pause = real_pause;                       // between the busy-start thread's attempts
  std::chrono::milliseconds exit_pause{300};      // from a handed-over revert to the end of the till
  std::chrono::milliseconds database_wait{5000};  // a connection's wait on a locked database
};

// The fields behind the lock.
struct SafeUpdateFields {
  std::optional<DownloadedUpdate> downloaded;
  std::string current;
  std::optional<PreviousVersion> previous;
  std::optional<std::string> minimum_version;
  std::optional<SkippedVersion> skipped;
  UpdatePhase phase;
  std::optional<std::string> came_up_version;
};

class SafeUpdate {
 public:
  SafeUpdate(std::optional<std::filesystem::path> data_dir, SafeUpdateFields fields, SafeUpdateServices services,
             bool database_was_busy)
      : data_dir_(std::move(data_dir)),
        services_(std::move(services)),
        database_was_busy_(database_was_busy),
        fields_(std::move(fields)) {}
  SafeUpdate(const SafeUpdate&) = delete;
  SafeUpdate& operator=(const SafeUpdate&) = delete;

  // The till's data folder; none when the machine has none.
  const std::optional<std::filesystem::path>& data_dir() const { return data_dir_; }
  const SafeUpdateServices& services() const { return services_; }
  // Whether the start-up guard met a busy database on a counted start.
  bool database_was_busy() const { return database_was_busy_; }

  class Locked {
   public:
    explicit Locked(SafeUpdate& s) : lock_(s.mutex_), fields_(s.fields_) {}
    SafeUpdateFields* operator->() const { return &fields_; }
    SafeUpdateFields& operator*() const { return fields_; }

   private:
    std::unique_lock<std::mutex> lock_;
    SafeUpdateFields& fields_;
  };
  Locked lock() { return Locked(*this); }

 private:
  const std::optional<std::filesystem::path> data_dir_;
  const SafeUpdateServices services_;
  const bool database_was_busy_;
  std::mutex mutex_;
  SafeUpdateFields fields_;
};

// previous and skipped from the data folder, the phase from the outcome the
// guard took for this version (failed, or idle without one).
std::shared_ptr<SafeUpdate> new_safe_update(std::optional<std::filesystem::path> data_dir, std::string running_version,
                                            const std::optional<backup::Outcome>& outcome,
                                            std::optional<std::string> came_up_version, bool database_was_busy,
                                            SafeUpdateServices services);

UpdateStatus build_status_snapshot(const SafeUpdateFields& f);
UpdateStatus take_status_snapshot(SafeUpdate& s);

// Sends the snapshot to every page; an error of the sending is ignored.
void emit_update_status(const till::App& app, const UpdateStatus& status);

void set_state_and_emit(SafeUpdate& s, const till::App& app, UpdatePhase phase);

// The version of the newest backup and when it was made; none without one.
std::optional<PreviousVersion> read_previous_version(const std::filesystem::path& data_dir);

// The version a skip-version.json names ({"version": "..."} or ["..."]).
Result<std::string> read_skip_file(std::string_view bytes);

}  // namespace tivra::safe_update
