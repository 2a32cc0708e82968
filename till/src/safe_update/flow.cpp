#include "safe_update/flow.h"

#include <asio/co_spawn.hpp>
#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "backup/src/layout.h"
#include "core/log.h"
#include "core/utf8.h"
#include "kernel/blocking.h"
#include "safe_update/db.h"
#include "safe_update/guard.h"

namespace tivra::safe_update {

namespace {

using phase::Failed;

bool mentions_signature(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text.find("signature") != std::string::npos;
}

std::optional<std::string> release_notes(const std::optional<std::string>& body) {
  if (!body) return std::nullopt;
  return utf8::is_blank(*body) ? std::nullopt : body;
}

// The failure that stands for a flow that ended without a phase of its own:
// the one of the step it was in.
UpdateFailure failure_of_step(const UpdatePhase& current) {
  if (std::holds_alternative<phase::Downloading>(current)) return UpdateFailure::download_failed;
  if (std::holds_alternative<phase::BackingUp>(current)) return UpdateFailure::backup_failed;
  return UpdateFailure::check_failed;
}

// A version that could not start on this till is passed over until a newer
// one is offered, so the till does not install, fail and revert the same
// version again and again.
bool passed_over(SafeUpdate& s, const std::string& offered) {
  const auto skipped = s.lock()->skipped;
  if (!skipped) return false;
  if (!is_older_version(skipped->version, offered)) {
    log::info(log_target, fmt::format("safe update: {} is available but could not start on this till before; "
                                      "waiting for a newer one",
                                      offered));
    return true;
  }
  if (s.data_dir()) {
    std::error_code ignored;
    std::filesystem::remove(backup::skip_version_path(*s.data_dir()), ignored);
  }
  s.lock()->skipped.reset();
  return false;
}

bool is_there(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0;
}

}  // namespace

std::optional<phase::Downloading> DownloadProgress::on_chunk(std::size_t length, std::optional<std::uint64_t> total) {
  received_ += length;
  std::uint8_t pct = 0;
  if (total && *total != 0) pct = static_cast<std::uint8_t>(std::min<std::uint64_t>(received_ * 100 / *total, 100));
  if (last_pct_ && *last_pct_ == pct) return std::nullopt;
  last_pct_ = pct;
  return phase::Downloading{version_, pct, received_, total};
}

Result<void> probe_backup(const std::filesystem::path& data_dir) {
  const auto tool = recovery_program(data_dir);
  if (!is_there(tool))
    return error(
        fmt::format("Tivra Recovery is missing ({}); without it a failed update could not be undone", tool.string()));
  const auto db = till_database(data_dir);
  if (!is_there(db)) return {};
  const auto probe = backup::recovery_dir(data_dir) / vacuum_probe_name;
  auto copied = snapshot_database(db, probe);
  std::error_code ignored;
  std::filesystem::remove(probe, ignored);
  return copied;
}

// g++ 12 inlines asio's frame allocator (its recycling allocator's
// aligned_new) into this coroutine's frame release and then takes the frame's
// own sized operator delete for a mismatched one. The pair is asio's and is
// matched; the warning is a false positive of that compiler, so it is off
// for this one function.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
asio::awaitable<UpdatePhase> update_flow(std::shared_ptr<SafeUpdate> s, till::App app) {
  auto updater = Updater::build(s->services().updater);
  if (!updater) co_return Failed{UpdateFailure::check_failed, updater.error().message(), false};
  const std::string current = s->lock()->current;
  auto check = [u = *updater, current] { return u.check(current); };
  auto offered = co_await till::await_blocking(app.blocking(), std::move(check));
  if (!offered) co_return Failed{UpdateFailure::check_failed, offered.error().message(), false};
  if (!*offered) co_return phase::Idle{};
  const UpdateRecord record = std::move(**offered);
  if (passed_over(*s, record.version)) co_return phase::Idle{};

  auto progress = std::make_shared<DownloadProgress>(record.version);
  OnChunk on_chunk = [s, app, progress](std::size_t length, std::optional<std::uint64_t> total) {
    if (auto next = progress->on_chunk(length, total)) set_state_and_emit(*s, app, std::move(*next));
  };
  auto download = [u = *updater, record, on_chunk] { return u.download(record, on_chunk); };
  auto package = co_await till::await_blocking(app.blocking(), std::move(download));
  if (!package) {
    const auto& e = package.error();
    const bool signature = e.kind == UpdateError::Kind::signature || mentions_signature(e.message());
    co_return Failed{signature ? UpdateFailure::signature_invalid : UpdateFailure::download_failed, e.message(), false};
  }

  set_state_and_emit(*s, app, phase::BackingUp{record.version, 0});
  if (!s->data_dir()) co_return Failed{UpdateFailure::backup_failed, "this machine has no app data directory", false};
  auto probe = [dir = *s->data_dir()] { return probe_backup(dir); };
  auto probed = co_await till::await_blocking(app.blocking(), std::move(probe));
  if (!probed.ok()) co_return Failed{UpdateFailure::backup_failed, probed.error().message(), false};
  set_state_and_emit(*s, app, phase::BackingUp{record.version, 100});

  phase::Ready ready{record.version, release_notes(record.body), true, std::nullopt};
  s->lock()->downloaded = DownloadedUpdate{record, std::move(*package)};
  co_return ready;
}

#pragma GCC diagnostic pop

asio::awaitable<void> run_update_task(till::App app, std::shared_ptr<SafeUpdate> s) {
  UpdatePhase final_phase;
  try {
    final_phase = co_await update_flow(s, app);
  } catch (const std::exception& e) {
    const UpdatePhase now = s->lock()->phase;
    final_phase = Failed{failure_of_step(now), fmt::format("the update stopped unexpectedly: {}", e.what()), false};
  } catch (...) {
    const UpdatePhase now = s->lock()->phase;
    final_phase = Failed{failure_of_step(now), "the update stopped unexpectedly", false};
  }
  set_state_and_emit(*s, app, std::move(final_phase));
}

}  // namespace tivra::safe_update
