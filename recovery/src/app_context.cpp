/*
 * Builds the context that a recovery run shares and gives access to its guarded state.
 * new_app_context wires in the platform, the server check, the local clock, the unsent-sales
 * functions and the PIN store. The screen, the confirmed user and the export time each have their
 * own mutex, and readers get copies.
 */
#include "recovery/src/app_context.h"

#include "core/time_text.h"
#include "platform/credential_store.h"
#include "recovery/src/outbox.h"

namespace tivra::recovery {

// A now_ms function, when set, replaces the system time, which lets a test fix the moment.
std::int64_t AppContext::now() const { return now_ms ? now_ms() : time_text::now_ms(); }

Screen AppContext::current_screen() {
  std::lock_guard lock(screen_mutex);
  return screen;
}

std::optional<std::string> AppContext::confirmed_user() {
  std::lock_guard lock(confirmed_by_mutex);
  return confirmed_by;
}

// The first call fixes the time and later calls return that same value, even if the clock has
// moved on. The lock makes two simultaneous first calls agree.
LocalTime AppContext::export_time() {
  std::lock_guard lock(export_mutex_);
  if (!export_time_) export_time_ = clock ? clock() : local_now();
  return *export_time_;
}

ContextPtr new_app_context(std::shared_ptr<Platform> platform, ServerCheckFn server_check, OpenReason open_reason,
                           std::optional<std::string> detail) {
  auto context = std::make_shared<AppContext>();
  context->detail = std::move(detail);
  context->platform = std::move(platform);
  context->server_check = std::move(server_check);
  context->clock = local_now;
  // Only the message of a failure is carried over into the Result.
  context->count_unsent_sales = [](const std::filesystem::path& data_dir) -> Result<std::uint32_t> {
    auto count = count_unsent_sales(data_dir);
    if (!count) return error(count.error().message());
    return *count;
  };
  // The context comes in as an argument: capturing the shared pointer here would make the context
  // own itself and never be freed.
  context->export_unsent_sales = [](AppContext& c) -> Result<std::string> {
    auto folder = export_unsent_sales(c);
    if (!folder) return error(folder.error().message());
    return folder->string();
  };
  context->pin_store = std::make_shared<offline_unlock::CredentialAccount>(
      std::make_shared<const platform::CredentialStore>(platform::CredentialStore::for_current_user()),
      std::string(offline_unlock::recovery_verifier_account));
  context->open_reason = open_reason;
  return context;
}

}  // namespace tivra::recovery
