/*
 * Serves the page's update commands over one shared SafeUpdate, whose phase decides what may
 * happen next. A check moves the phase to Checking and leaves the rest to run_update_task; an
 * install needs the Ready phase and the package that flow left in `downloaded`. Short bodies
 * answer directly, while install and revert are coroutines that send database reads and the
 * installer to the blocking pool. A refusal the page can explain is a value with "ok":false and a
 * "blocked" list; a missing data folder or an update under way is a failure with a code. Phase
 * changes are followed by an emitted status, so the page sees them without asking.
 */
#include "safe_update/commands.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <fmt/format.h>
#include <sys/stat.h>

#include "backup/src/layout.h"
#include "backup/src/state_file.h"
#include "core/json_write.h"
#include "core/log.h"
#include "kernel/app_exit.h"
#include "kernel/args.h"
#include "kernel/blocking.h"
#include "kernel/command_answer.h"
#include "platform/process.h"
#include "printing/jobs/job_manager.h"
#include "safe_update/came_up.h"
#include "safe_update/db.h"
#include "safe_update/flow.h"
#include "safe_update/guard.h"
#include "safe_update/state_ops.h"
#include "safe_update/utc_text.h"

namespace tivra::safe_update {

namespace {

using till::Answer;
using till::App;
using till::Invoke;

// One required bool member of a record; "missing field `x`" or the type.
Result<bool> bool_member(const json::Value& record, const char* key) {
  // A member that is present but null is a type error here, not a missing field.
  auto it = record.find(key);
  if (it == record.end()) return error(fmt::format("missing field `{}`", key));
  if (!it->is_boolean()) return error(json::invalid_type_text(*it, "a boolean"));
  return it->get<bool>();
}

Result<bool> bool_element(const json::Value& v) {
  if (!v.is_boolean()) return error(json::invalid_type_text(v, "a boolean"));
  return v.get<bool>();
}

// An absent member (nullptr) and a JSON null both give no text, while an empty string is kept as a
// value.
Result<std::optional<std::string>> optional_text(const json::Value* v) {
  if (v == nullptr || v->is_null()) return std::optional<std::string>();
  if (!v->is_string()) return error(json::invalid_type_text(*v, "a string"));
  return std::optional<std::string>(v->get<std::string>());
}

// The list may be empty: install and revert use that for refusals with no reason to show, such as
// an update that is not ready, a missing confirmation or an installer that failed.
std::string blocked_answer(const std::vector<BlockReason>& reasons) {
  std::string out;
  json::ObjectWriter w(out);
  w.bool_field("ok", false);
  write_block_reasons(w.key("blocked"), reasons);
  w.close();
  return out;
}

// Ready, Checking and the working phases turn a new check away, so no second flow starts beside a
// running one or replaces a package that waits to be installed. Failed is let through, which makes
// a new check the way to try again.
bool may_start_check(const UpdatePhase& p) {
  return std::holds_alternative<phase::Idle>(p) || std::holds_alternative<phase::Done>(p) ||
         std::holds_alternative<phase::Failed>(p);
}

// Any failure of stat counts as "not there", a folder that may not be read included.
bool file_exists(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0;
}

asio::awaitable<Result<std::int64_t>> count_rows_off_runtime(const App& app, std::filesystem::path data_dir,
                                                             std::string_view query) {
  // The folder is copied into the work, but `query` is a view: its text must outlive the count on
  // the pool. The callers pass the constants of db.h, which do.
  auto count = [data_dir, query] { return count_rows(data_dir, query); };
  co_return co_await till::await_blocking(app.blocking(), std::move(count));
}

// The lock is held from here to the return, so the list cannot change under the loop. Without a
// job manager nothing is printing, and any status other than success or failed counts as
// unfinished.
asio::awaitable<bool> a_job_is_printing(std::shared_ptr<printing::PrintJobManagerState> jobs) {
  printing::AsyncGuard held = co_await printing::lock_async(jobs->mutex);
  if (!jobs->value) co_return false;
  for (const auto& job : jobs->value->jobs) {
    const auto status = job.state.status;
    if (status != printing::PrintJobState::Status::success && status != printing::PrintJobState::Status::failed)
      co_return true;
  }
  co_return false;
}

// The revert answers the till once its last answer is out.
asio::awaitable<void> exit_after_pause(App app, std::chrono::milliseconds pause) {
  // The timer lives in the coroutine's frame and so lasts through the wait.
  asio::steady_timer timer(app.async(), pause);
  co_await timer.async_wait(asio::use_awaitable);
  till::request_app_exit(app, 0);
}

// g++ 12 takes asio's matched frame allocation and release here for a
// mismatched pair, as in update_flow (flow.cpp): off for this one function.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
asio::awaitable<Answer> install_now(App app, std::shared_ptr<SafeUpdate> s,
                                    std::shared_ptr<printing::PrintJobManagerState> jobs, TillBusy busy) {
  // `ready` points into this copy, not into the shared phase, so its version and notes stay valid
  // across the waits below even when the phase changes meanwhile.
  const UpdateStatus snapshot = take_status_snapshot(*s);
  const auto* ready = std::get_if<phase::Ready>(&snapshot.state);
  if (ready == nullptr) co_return Answer::value(blocked_answer({}));
  if (!s->data_dir()) co_return Answer::failure(update_code::no_data_dir, no_data_dir_text);
  const std::filesystem::path data_dir = *s->data_dir();

  // The reasons are gathered before answering, the page's own first, so the cashier sees them
  // together rather than one per try.
  std::vector<BlockReason> blockers;
  if (busy.sale_open) blockers.push_back(BlockReason::sale_open);
  if (busy.payment_open) blockers.push_back(BlockReason::payment_open);
  const std::vector<BlockReason> busy_till = co_await collect_till_blockers(app, jobs, data_dir);
  blockers.insert(blockers.end(), busy_till.begin(), busy_till.end());
  if (!blockers.empty()) {
    // The phase stays Ready with the reasons added, and the package is left in `downloaded`, so
    // the install can be asked again once the till is free. dismiss_ready takes the reasons off.
    set_state_and_emit(*s, app, phase::Ready{ready->version, ready->notes, ready->needs_confirm, blockers});
    co_return Answer::value(blocked_answer(blockers));
  }

  // Taking the package out under the lock decides between two calls that both saw Ready while the
  // blockers were being collected: the first gets it, the other finds nothing and starts no second
  // installer.
  std::optional<DownloadedUpdate> update = std::exchange(s->lock()->downloaded, std::nullopt);
  if (!update) co_return Answer::value(blocked_answer({}));
  // Copied before the record is moved into the install work, since the phase below still needs it.
  const std::string version = update->record.version;
  set_state_and_emit(*s, app, phase::Installing{version});
  log::info(log_target, fmt::format("safe update: installing {} over {}", version, snapshot.current));
  const auto limit = s->services().updater.installer_time_limit;
  auto install = [data_dir, limit, u = std::move(*update)] {
    return install_update(backup::installers_dir(data_dir), u.record, u.package, limit);
  };
  auto installed = co_await till::await_blocking(app.blocking(), std::move(install));
  if (installed.ok()) {
    // As the Windows updater does: the installer runs on, the till ends at
    // once and this call gets no answer.
    till::request_app_exit(app, 0);
    co_return Answer::none_as_the_till_ends();
  }
  (void)end_pending_update(data_dir);
  // The package was used up by the attempt, so the till does not go back to Ready. From Failed,
  // may_start_check allows a new check, which downloads it again.
  set_state_and_emit(*s, app, phase::Failed{UpdateFailure::install_failed, installed.error().message(), true});
  co_return Answer::value(blocked_answer({}));
}
#pragma GCC diagnostic pop

// A package being fetched or an installer being started must not meet the
// recovery tool's restore of the same folders.
bool update_under_way(const UpdatePhase& p) {
  return std::holds_alternative<phase::Downloading>(p) || std::holds_alternative<phase::BackingUp>(p) ||
         std::holds_alternative<phase::Installing>(p);
}

// The checks run from cheap to costly, and the recovery tool is started after the last of them.
// Until then the phase is untouched, so a refused revert leaves a waiting update as it was.
asio::awaitable<Answer> revert(App app, std::shared_ptr<SafeUpdate> s,
                               std::shared_ptr<printing::PrintJobManagerState> jobs, RevertRequest request) {
  if (!s->data_dir()) co_return Answer::failure(update_code::no_data_dir, no_data_dir_text);
  if (update_under_way(s->lock()->phase)) co_return Answer::failure(update_code::under_way, update_under_way_text);
  const std::filesystem::path data_dir = *s->data_dir();
  auto read_previous = [data_dir] { return read_previous_version(data_dir); };
  const auto previous = co_await till::await_blocking(app.blocking(), std::move(read_previous));
  // Asked before the confirmation, so an unconfirmed request already tells whether there is a
  // version to go back to: "no_previous" if not, an empty "blocked" list if there is one.
  if (!previous) co_return Answer::value(blocked_answer({BlockReason::no_previous}));
  if (!request.confirmed) co_return Answer::value(blocked_answer({}));
  if (request.minimum_version) {
    // The floor is kept in the shared state even when this request is then refused.
    s->lock()->minimum_version = request.minimum_version;
    // A previous version equal to the minimum passes: with a minimum of 1.4.0, going back to 1.4.0
    // is allowed and to 1.3.9 is refused.
    if (is_older_version(previous->version, *request.minimum_version))
      co_return Answer::value(blocked_answer({BlockReason::below_minimum}));
  }
  std::vector<BlockReason> blockers = co_await collect_till_blockers(app, jobs, data_dir);
  auto parked = co_await count_rows_off_runtime(app, data_dir, parked_sales_query);
  // Parked sales hold up a revert but not an install. A count that could not be read blocks as if
  // there were some, while a missing database counts as 0 and does not.
  if (!parked.ok() || *parked != 0) blockers.push_back(BlockReason::parked_sales);
  if (!blockers.empty()) co_return Answer::value(blocked_answer(blockers));

  // The tool is started before the till arranges its own end, so when it cannot start the till
  // keeps running and shows the failure.
  auto launched = launch_recovery(data_dir, {backup::FailureReason::Revert, std::nullopt});
  if (!launched.ok()) {
    set_state_and_emit(*s, app, phase::Failed{UpdateFailure::revert_failed, launched.error().message(), true});
    co_return Answer::value(R"({"ok":false,"failed":"revert_failed"})");
  }
  log::info(log_target, fmt::format("safe update: reverting to {}", previous->version));
  set_state_and_emit(*s, app, phase::Restarting{previous->version});
  // Spawned apart from this coroutine, because the answer below has to leave before the pause ends
  // and the till exits.
  asio::co_spawn(app.async(), exit_after_pause(app, s->services().exit_pause), asio::detached);
  co_return Answer::value(R"({"ok":true})");
}

}  // namespace

// Neither flag falls back to false: a report that lacks one is an error, so it is not taken for an
// idle till. The list form is read by position, [true, false] being an open sale without an open
// payment; in the object form other members are ignored.
Result<TillBusy> read_till_busy(const json::Value& v) {
  if (v.is_array()) {
    if (v.size() != 2)
      return error(fmt::format("invalid length {}, expected struct TillBusy with 2 elements", v.size()));
    auto sale = bool_element(v[0]);
    if (!sale.ok()) return std::move(sale).take_error();
    auto payment = bool_element(v[1]);
    if (!payment.ok()) return std::move(payment).take_error();
    return TillBusy{*sale, *payment};
  }
  if (!v.is_object()) return error(json::invalid_type_text(v, "struct TillBusy"));
  auto sale = bool_member(v, "saleOpen");
  if (!sale.ok()) return std::move(sale).take_error();
  auto payment = bool_member(v, "paymentOpen");
  if (!payment.ok()) return std::move(payment).take_error();
  return TillBusy{*sale, *payment};
}

// Both shapes are first reduced to two pointers into `v`, so one set of type checks serves them.
// [true], [true, null] and {"confirmed": true} all mean confirmed without a minimum; an empty list
// or one of three is refused.
Result<RevertRequest> read_revert_request(const json::Value& v) {
  const json::Value* confirmed = nullptr;
  const json::Value* minimum = nullptr;
  if (v.is_array()) {
    if (v.empty() || v.size() > 2)
      return error(fmt::format("invalid length {}, expected struct RevertRequest with 2 elements", v.size()));
    confirmed = &v[0];
    if (v.size() == 2) minimum = &v[1];
  } else if (v.is_object()) {
    auto it = v.find("confirmed");
    if (it == v.end()) return error("missing field `confirmed`");
    confirmed = &*it;
    if (auto m = v.find("minimumVersion"); m != v.end()) minimum = &*m;
  } else {
    return error(json::invalid_type_text(v, "struct RevertRequest"));
  }
  auto yes = bool_element(*confirmed);
  if (!yes.ok()) return std::move(yes).take_error();
  auto floor = optional_text(minimum);
  if (!floor.ok()) return std::move(floor).take_error();
  return RevertRequest{*yes, std::move(*floor)};
}

std::string revert_record_json(const backup::RevertRecord& r) {
  std::string out;
  json::ObjectWriter w(out);
  w.string_field("by", r.by).optional_string_field("verifier", r.verifier).optional_string_field("from", r.from);
  w.string_field("to", r.to).string_field("at", utc_offset_text(r.at));
  w.close();
  return out;
}

// The phase is tested and set to Checking under one lock, so of two quick calls only one starts a
// flow. The call returns without waiting for it; run_update_task sets the phase in which the check
// ends.
void start_update_check(const App& app, const std::shared_ptr<SafeUpdate>& s) {
  std::optional<UpdateStatus> snapshot;
  {
    auto f = s->lock();
    if (!may_start_check(f->phase)) return;
    f->phase = phase::Checking{};
    // Built under the same lock, so it shows exactly this change; the block then ends, so that the
    // status is emitted without holding the lock.
    snapshot = build_status_snapshot(*f);
  }
  emit_update_status(app, *snapshot);
  asio::co_spawn(app.async(), run_update_task(app, s), asio::detached);
}

UpdateStatus current_status(const App& app, const std::shared_ptr<SafeUpdate>& s) {
  // Must come before the snapshot: with a database that was not busy, the first call sets the
  // phase Done at once and the answer already shows it. After a busy start the marking runs on the
  // pool, and this answer may still show the earlier phase.
  mark_up_once(app, s);
  return take_status_snapshot(*s);
}

// Clears the block reasons and nothing else: the phase stays Ready and the package stays, so the
// install can still be asked. When there are no reasons to clear, no status is emitted.
void dismiss_ready(const App& app, SafeUpdate& s) {
  std::optional<UpdateStatus> changed;
  {
    auto f = s.lock();
    auto* ready = std::get_if<phase::Ready>(&f->phase);
    if (ready == nullptr || !ready->blocked) return;
    ready->blocked.reset();
    changed = build_status_snapshot(*f);
  }
  emit_update_status(app, *changed);
}

// Read from the state file at each call, not from the shared state, so a record written by another
// program is seen.
std::optional<backup::RevertRecord> pending_revert(SafeUpdate& s) {
  if (!s.data_dir()) return std::nullopt;
  return backup::read_state(*s.data_dir()).revert;
}

Result<bool> ack_revert(SafeUpdate& s, const std::string& at) {
  if (!s.data_dir()) return error(no_data_dir_text);
  // The time names the record to clear. Text that cannot be parsed is refused here, before the
  // stored state is touched.
  const auto when = backup::parse_rfc3339(at);
  if (!when)
    return error(fmt::format("not a revert time ({}): {}", at,
                             "expected an RFC 3339 date and time such as 2025-03-01T09:15:00+00:00"));
  auto cleared = clear_revert_record(*s.data_dir(), *when);
  if (!cleared) return error(cleared.error().message());
  return *cleared;
}

// False covers both a missing program and one that would not start, and the page gets
// "not_installed" for either; the log entry tells the second case apart.
bool open_recovery(SafeUpdate& s) {
  if (!s.data_dir()) return false;
  const auto program = recovery_program(*s.data_dir());
  if (!file_exists(program)) return false;
  auto started = platform::start_detached({.program = program, .working_dir = program.parent_path()});
  if (!started.ok()) {
    log::error(log_target, fmt::format("safe update: could not open the recovery ({}): {}", program.string(),
                                       started.error().message()));
    return false;
  }
  return true;
}

asio::awaitable<std::vector<BlockReason>> collect_till_blockers(App app,
                                                                std::shared_ptr<printing::PrintJobManagerState> jobs,
                                                                std::filesystem::path data_dir) {
  std::vector<BlockReason> list;
  const bool printing = co_await a_job_is_printing(std::move(jobs));
  if (printing) list.push_back(BlockReason::printing);
  auto unsent = co_await count_rows_off_runtime(app, data_dir, outbox_unsent_query);
  // An outbox that cannot be read blocks like a full one, since unsent sales cannot be ruled out.
  // The reason is added once whatever the count: 3 unsent sales give one entry, and the number
  // goes to the log.
  if (!unsent.ok()) {
    log::error(log_target, "safe update: could not read the outbox: " + unsent.error().message());
    list.push_back(BlockReason::outbox_unsent);
  } else if (*unsent != 0) {
    log::info(log_target, fmt::format("safe update: {} offline sale(s) not sent yet", *unsent));
    list.push_back(BlockReason::outbox_unsent);
  }
  co_return list;
}

// Each handler holds its own shared pointer, so the states live at least as long as the table's
// handlers do.
void register_update_commands(till::CommandTable& table, std::shared_ptr<SafeUpdate> s,
                              std::shared_ptr<printing::PrintJobManagerState> jobs) {
  table.add_main("update_start", [s](App& app, const Invoke&) {
    start_update_check(app, s);
    return Answer::null();
  });
  table.add_main("update_status",
                 [s](App& app, const Invoke&) { return Answer::value(update_status_json(current_status(app, s))); });
  table.add_main("update_later", [s](App& app, const Invoke&) {
    dismiss_ready(app, *s);
    return Answer::null();
  });
  table.add_main("update_pending_revert", [s](App&, const Invoke&) {
    auto record = pending_revert(*s);
    return record ? Answer::value(revert_record_json(*record)) : Answer::null();
  });
  table.add_main("update_ack_revert", [s](App&, const Invoke& inv) {
    const std::string at = till::decode_string_arg(inv, "at");
    return till::answer_of(ack_revert(*s, at), till::json_bool);
  });
  table.add_main("update_open_recovery", [s](App&, const Invoke&) {
    const bool ok = open_recovery(*s);
    return Answer::value(ok ? R"({"ok":true})" : R"({"ok":false,"reason":"not_installed"})");
  });
  // Plain lambdas that hand their copies of the states to the coroutine,
  // which keeps them in its own frame: a capture does not outlive the call.
  table.add_task("update_install_now", [s, jobs](App app, Invoke inv) {
    // Decoded before the coroutine is created, so install_now starts with a complete report.
    const TillBusy busy = till::decode_record_arg(inv, "busy", read_till_busy);
    return install_now(std::move(app), s, jobs, busy);
  });
  table.add_task("update_revert", [s, jobs](App app, Invoke inv) {
    const RevertRequest request = till::decode_record_arg(inv, "request", read_revert_request);
    return revert(std::move(app), s, jobs, request);
  });
}

}  // namespace tivra::safe_update
