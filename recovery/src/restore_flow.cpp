// The restore flow this program is built with: the flow library's screens,
// restore run and installer download behind the commands' RestoreFlow, with
// the recovery window where one is linked in and the console sink where
// there is none.
#include "recovery/src/restore_flow.h"

#include <exception>
#include <thread>

#include <fmt/format.h>

#include "recovery/flow/console_sink.h"
#include "recovery/flow/flow.h"
#include "recovery/flow/installer.h"
#include "recovery/flow/restore_lock.h"
#include "recovery/src/download_progress.h"
#include "recovery/src/exit_code.h"
#include "recovery/src/recovery_log.h"

namespace tivra::recovery {
namespace {

using namespace std::chrono_literals;

// Applies to the automatic restore alone; run_window passes no limit, so a window opened by
// command does not close itself.
constexpr auto progress_window_auto_close = 30s;

// Boils a screen down to what the commands need. Three screens carry a backup and give the same
// offered facts, so a missing sign-in or a version already installed makes no difference here;
// Failed gives only its message, and other screens give value-initialised facts.
FirstScreenFacts facts_of(const Screen& screen) {
  const auto offered = [](const BackupSummary& s) {
    return FirstScreenFacts{
        FirstScreenFacts::Kind::offered, OfferedBackup{s.version, s.saved_at, s.installer_on_disk}, {}};
  };
  if (const auto* ready = std::get_if<screens::Ready>(&screen)) return offered(ready->backup);
  if (const auto* sign_in = std::get_if<screens::NeedsSignIn>(&screen)) return offered(sign_in->backup);
  if (const auto* installed = std::get_if<screens::AlreadyInstalled>(&screen)) return offered(installed->backup);
  if (const auto* failed = std::get_if<screens::Failed>(&screen))
    return FirstScreenFacts{FirstScreenFacts::Kind::failed, std::nullopt, failed->message};
  return {};
}

// What the progress window's worker start and the calling thread share: the
// restore lock until the worker takes it, and the worker with the screen it
// ended on.
struct WorkerSlots {
  // Held for the short moves in and out of the slots below, not during the restore itself.
  std::mutex mutex;
  std::optional<platform::FileLock> lock;
  std::optional<std::thread> worker;
  std::optional<Screen> last;  // none after the worker ended abnormally
};

// Builds the callback the window calls with its sink. Both shared pointers are copied into it and
// into the thread, so the slots and the context live as long as either needs them.
FlowWorkerStart worker_start(const std::shared_ptr<WorkerSlots>& slots, const ContextPtr& context) {
  return [slots, context](const SinkPtr& sink) {
    std::lock_guard hold(slots->mutex);
    if (slots->worker) return;  // started once only
    std::optional<platform::FileLock> lock = std::move(slots->lock);
    // A moved-from optional still counts as filled; the reset makes the slot show that the lock
    // now belongs to the worker.
    slots->lock.reset();
    slots->worker.emplace([slots, context, sink, held = std::move(lock)]() mutable {
      std::optional<Screen> last;
      // An exception leaving a thread function would terminate the program, so a std::exception
      // ends here and leaves last empty, which the caller turns into exit code 1.
      try {
        last = run_flow(context, std::move(held), sink);
      } catch (const std::exception&) {
      }
      std::lock_guard ended(slots->mutex);
      slots->last = std::move(last);
    });
  };
}

class BuiltInFlow : public RestoreFlow {
 public:
  explicit BuiltInFlow(std::unique_ptr<WindowOpener> window) : window_(std::move(window)) {}

  FirstScreenFacts first_screen(AppContext& context) override { return facts_of(recovery::first_screen(context)); }

  int run_window(std::optional<Lang> lang, std::shared_ptr<AppContext> context) override {
    auto opened = window_->open(lang, context, {}, std::nullopt);
    if (opened) return 0;
    append_recovery_log(context->data_dir(), fmt::format("the window could not open: {}", opened.error().message()));
    return 1;
  }

  int run_automatic_restore(std::shared_ptr<AppContext> context) override {
    auto lock = take_restore_lock(context->data_dir());
    if (!lock) return 0;  // another run is restoring this till
    auto slots = std::make_shared<WorkerSlots>();
    slots->lock = std::move(*lock);
    auto opened = window_->open(std::nullopt, context, worker_start(slots, context), progress_window_auto_close);
    if (!opened)
      append_recovery_log(context->data_dir(), fmt::format("the progress window failed: {}", opened.error().message()));

    std::optional<std::thread> worker;
    {
      // The thread is moved out under the mutex but joined after this block: the worker takes the
      // same mutex to store its last screen, so joining while holding it would deadlock.
      std::lock_guard hold(slots->mutex);
      worker = std::move(slots->worker);
      slots->worker.reset();
    }
    // A started worker decides the exit code even when open reported an error, so a window that
    // fails midway does not cause a second restore.
    if (worker) {
      worker->join();
      std::lock_guard hold(slots->mutex);
      return slots->last ? static_cast<int>(exit_code_for_screen(*slots->last)) : 1;
    }
    if (opened) return 1;  // the window closed without ever starting the worker
    append_recovery_log(context->data_dir(), "restoring without a window");
    // Reached only when the window failed before starting a worker, so the lock is still in its
    // slot and carries over without a gap in which another run could take it.
    std::optional<platform::FileLock> held;
    {
      std::lock_guard hold(slots->mutex);
      held = std::move(slots->lock);
      slots->lock.reset();
    }
    return static_cast<int>(windowless_exit_code(run_flow(context, std::move(held), std::make_shared<ConsoleSink>())));
  }

  int run_headless_restore(std::shared_ptr<AppContext> context) override {
    return static_cast<int>(windowless_exit_code(start_restore(context, std::make_shared<ConsoleSink>())));
  }

  std::optional<FoundInstaller> fetch_installer(const std::filesystem::path& data_dir,
                                                const std::string& version) override {
    FetchSettings settings;
    // Called with a label, this makes a callback with its own DownloadProgress. The state sits
    // behind a shared pointer because copies of a std::function must go on updating the same one.
    settings.progress = [](const std::string& label) -> ProgressCallback {
      auto state = std::make_shared<DownloadProgress>(DownloadProgress{label, {}, {}});
      return [state](std::uint64_t received, bool total_known, std::uint64_t total) {
        print_download_progress(*state, received, total_known, total);
      };
    };
    // The namespace is spelled out because the member of the same name hides the free function.
    auto found = recovery::fetch_installer(data_dir, version, settings);
    if (!found) return std::nullopt;
    return FoundInstaller{std::move(found->first), found->second};
  }

 private:
  std::unique_ptr<WindowOpener> window_;
};

}  // namespace

std::unique_ptr<RestoreFlow> built_in_flow() { return make_restore_flow(built_in_window()); }

std::unique_ptr<RestoreFlow> make_restore_flow(std::unique_ptr<WindowOpener> window) {
  return std::make_unique<BuiltInFlow>(std::move(window));
}

}  // namespace tivra::recovery
