#include "recovery/src/app_context.h"

#include "platform/credential_store.h"

namespace tivra::recovery {

LocalTime AppContext::export_time() {
  std::lock_guard lock(export_mutex_);
  if (!export_time_) export_time_ = clock ? clock() : local_now();
  return *export_time_;
}

std::shared_ptr<AppContext> new_app_context(std::shared_ptr<Platform> platform, ServerCheckFn server_check,
                                            OpenReason open_reason, std::optional<std::string> detail) {
  auto context = std::make_shared<AppContext>();
  context->detail = std::move(detail);
  context->platform = std::move(platform);
  context->server_check = std::move(server_check);
  context->clock = local_now;
  context->pin_store = std::make_shared<offline_unlock::CredentialAccount>(
      std::make_shared<const platform::CredentialStore>(platform::CredentialStore::for_current_user()),
      std::string(offline_unlock::recovery_verifier_account));
  context->open_reason = open_reason;
  return context;
}

}  // namespace tivra::recovery
