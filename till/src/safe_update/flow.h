// The update flow: the task that update_start sets going once it has put the
// till into the checking phase. It asks the update endpoint whether a newer
// version is offered, passes over a version that already failed on this
// till, downloads the package (a downloading phase for every change of the
// whole percent) and has its signature verified, proves that a failed update
// could be undone (the recovery tool is there and the offline database can
// be copied consistently), keeps the package for update_install_now and ends
// in ready; or in idle when nothing is offered, or in failed with its reason.
// It never installs and never looks at sales or print jobs.
#pragma once

#include <asio/awaitable.hpp>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/result.h"
#include "kernel/app.h"
#include "safe_update/safe_update.h"

namespace tivra::safe_update {

// The trial snapshot's fixed name in the recovery folder.
inline constexpr std::string_view vacuum_probe_name = "vacuum-probe.db";

// Spawned by update_start; whatever happens inside the flow, the till ends
// in a phase of its own (idle, ready or failed), never in checking or
// downloading.
asio::awaitable<void> run_update_task(till::App app, std::shared_ptr<SafeUpdate> s);

asio::awaitable<UpdatePhase> update_flow(std::shared_ptr<SafeUpdate> s, till::App app);

// The bookkeeping of one download: the phase to set for a piece that just
// arrived, or none when the whole percent did not change.
class DownloadProgress {
 public:
  explicit DownloadProgress(std::string version) : version_(std::move(version)) {}
  std::optional<phase::Downloading> on_chunk(std::size_t length, std::optional<std::uint64_t> total);

 private:
  std::string version_;
  std::uint64_t received_ = 0;
  std::optional<std::uint8_t> last_pct_;
};

// The recovery tool is in its place, and the database (when there is one)
// can be copied into recovery/vacuum-probe.db, which is removed again
// whatever the copy did.
Result<void> probe_backup(const std::filesystem::path& data_dir);

}  // namespace tivra::safe_update
