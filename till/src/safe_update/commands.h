// The eight update commands that the page calls: update_start,
// update_status, update_later, update_pending_revert, update_ack_revert and
// update_open_recovery on the main thread; update_install_now and
// update_revert as tasks, with the checks that refuse them at a bad moment
// (a revert also while an update is being downloaded or installed).
//
// "A sale or payment is open" is the page's own report (TillBusy), "a job is
// printing" comes from the print-job history, unsent and parked sales from
// the offline database.
#pragma once

#include <asio/awaitable.hpp>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backup/src/state_doc.h"
#include "core/json_read.h"
#include "core/result.h"
#include "kernel/dispatcher.h"
#include "printing/jobs/job_manager.h"
#include "safe_update/safe_update.h"

namespace tivra::safe_update {

// The page's report for update_install_now ("busy"): {"saleOpen", "paymentOpen"}
// or the list [saleOpen, paymentOpen].
struct TillBusy {
  bool sale_open = false;
  bool payment_open = false;
};
Result<TillBusy> read_till_busy(const json::Value& v);

// update_revert's "request": {"confirmed", "minimumVersion"} or the list
// [confirmed, minimumVersion].
struct RevertRequest {
  bool confirmed = false;
  std::optional<std::string> minimum_version;
};
Result<RevertRequest> read_revert_request(const json::Value& v);

inline constexpr const char* no_data_dir_text = "this machine has no app data directory";
inline constexpr const char* update_under_way_text =
    "an update is being downloaded or installed; a revert can be asked once it has finished";

// The kinds of those two refusals.
namespace update_code {
inline constexpr const char* no_data_dir = "update.noDataFolder";
inline constexpr const char* under_way = "update.underWay";
}  // namespace update_code

// The commands over `s`; `jobs` is the print-job history they ask whether a
// job is printing.
void register_update_commands(till::CommandTable& table, std::shared_ptr<SafeUpdate> s,
                              std::shared_ptr<printing::PrintJobManagerState> jobs);

// The bodies, for tests and the other modules.
void start_update_check(const till::App& app, const std::shared_ptr<SafeUpdate>& s);
UpdateStatus current_status(const till::App& app, const std::shared_ptr<SafeUpdate>& s);
void dismiss_ready(const till::App& app, SafeUpdate& s);
std::optional<backup::RevertRecord> pending_revert(SafeUpdate& s);
Result<bool> ack_revert(SafeUpdate& s, const std::string& at);
bool open_recovery(SafeUpdate& s);  // false: "not_installed"

// "printing" while a job of `jobs` has not finished, then "outbox_unsent"
// while sales wait to be sent or the outbox cannot be read.
asio::awaitable<std::vector<BlockReason>> collect_till_blockers(till::App app,
                                                                std::shared_ptr<printing::PrintJobManagerState> jobs,
                                                                std::filesystem::path data_dir);

std::string revert_record_json(const backup::RevertRecord& r);

}  // namespace tivra::safe_update
