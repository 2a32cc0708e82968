#include "recovery/src/commands.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "backup/src/handover_token.h"
#include "backup/src/primitives.h"
#include "backup/src/restore.h"
#include "backup/src/state_file.h"
#include "core/utf8.h"
#include "recovery/src/outbox.h"
#include "recovery/src/recovery_log.h"
#include "recovery/src/status_command.h"
#include "recovery/src/text.h"
#include "recovery/src/watch.h"

namespace tivra::recovery {

namespace {

using namespace std::chrono_literals;

constexpr auto till_exit_wait = 60s;

void print_line(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

std::shared_ptr<AppContext> context_for(Machine& m, OpenReason reason, std::optional<std::string> detail) {
  return new_app_context(m.platform, m.server_check, reason, std::move(detail));
}

// The window's detail from an error file: its text trimmed, when it is
// readable UTF-8 and not empty.
std::optional<std::string> detail_from_file(const std::optional<std::filesystem::path>& file) {
  if (!file) return std::nullopt;
  std::ifstream in(*file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  const std::string all = text.str();
  if (!utf8::is_valid(all)) return std::nullopt;
  const std::string_view trimmed = trim_unicode_space(all);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

// A damaged update state reads as an empty one, which would hide why a
// restore does not run: it is named, and set aside as every transaction of
// the update state sets it aside.
void set_damaged_state_aside(const std::filesystem::path& data_dir) {
  const auto reason = backup::damaged_state_reason(data_dir);
  if (!reason) return;
  const std::string file = backup::path_text(backup::state_file_path(data_dir));
  auto aside = backup::update_state(data_dir, [](backup::UpdateState&) {});
  if (aside)
    append_recovery_log(data_dir, fmt::format("the update state {} is damaged ({}); it is set aside", file, *reason));
  else
    append_recovery_log(data_dir, fmt::format("the update state {} is damaged ({}) and could not be set aside: {}",
                                              file, *reason, aside.error().message()));
}

int window(const WindowCommand& c, Machine& m) {
  set_damaged_state_aside(m.platform->data_dir());
  return m.flow->run_window(c.lang, context_for(m, c.reason, detail_from_file(c.error_file)));
}

int status(Machine& m) {
  auto context = context_for(m, OpenReason::User, std::nullopt);
  const FirstScreenFacts first = m.flow->first_screen(*context);
  auto unsent = count_unsent_sales(m.platform->data_dir());
  print_line(stdout, status_answer(first, unsent ? *unsent : 0));
  return 0;
}

int backup_command(const BackupCommand& c, Machine& m) {
  BackupTools tools{
      .fetch_installer = [&m](const std::filesystem::path& data_dir,
                              const std::string& version) { return m.flow->fetch_installer(data_dir, version); },
      .free_space = m.free_space};
  const auto report = run_backup_command(parse_backup_reason(c), *m.platform, tools);
  (void)backup::state_set_last_backup(m.platform->data_dir(), report);
  print_line(stdout, backup::backup_report_json(report));
  return report.exitCode;
}

// The hand-over token the till's start-up guard gave this run, taken out of
// the environment so that neither the installer nor the till started later
// inherits it.
std::string offered_handover_token() {
  const char* value = std::getenv(backup::handover_token_env);
  std::string token = value ? value : "";
  ::unsetenv(backup::handover_token_env);
  return token;
}

enum class Standing { nothing, handed_over, unfinished, unproven };

// Whether the failure the till named still stands, and how far it is proven.
// Only the guard's own hand-over (its token) spares the PIN for a pending
// update, and only a journal of ours lets a restore go on without a person;
// a pending update without the token, or a damaged journal, is for a person
// with the PIN.
Standing failure_standing(const std::filesystem::path& data_dir, const std::string& token) {
  auto status = backup::restore_status(data_dir);
  if (!status || *status == backup::RestoreStatus::damaged) return Standing::unproven;
  if (backup::take_handover_token(data_dir, token)) return Standing::handed_over;
  if (*status == backup::RestoreStatus::unfinished) return Standing::unfinished;
  return backup::read_state(data_dir).pending ? Standing::unproven : Standing::nothing;
}

int restore(const RestoreCommand& c, Machine& m) {
  if (c.wait_pid) (void)m.platform->wait_for_exit(*c.wait_pid, till_exit_wait);
  set_damaged_state_aside(m.platform->data_dir());
  if (!c.reason) return m.flow->run_headless_restore(context_for(m, OpenReason::User, std::nullopt));

  const auto failure = backup::parse_failure_reason(*c.reason);
  if (failure == backup::FailureReason::Revert && c.yes) {
    print_error("a revert always asks the PIN; --yes is refused");
    return 5;
  }
  const bool automatic = failure && *failure != backup::FailureReason::Revert;
  const std::string token = offered_handover_token();
  const Standing standing = automatic ? failure_standing(m.platform->data_dir(), token) : Standing::nothing;
  if (standing == Standing::handed_over || standing == Standing::unfinished) {
    auto context = context_for(m, open_reason_for(failure), c.detail);
    context->failure = failure;
    return m.flow->run_automatic_restore(context);
  }
  if (c.yes) return m.flow->run_headless_restore(context_for(m, OpenReason::User, std::nullopt));
  if (!automatic || standing == Standing::unproven)
    return m.flow->run_window(std::nullopt, context_for(m, open_reason_for(failure), c.detail));
  // The till asked for an automatic restore, but nothing failed any more.
  return m.flow->run_window(std::nullopt, context_for(m, OpenReason::User, std::nullopt));
}

int watch(const WatchCommand& c, Machine& m) {
  const WatchResult result = run_watch(*m.platform, c, m.clock);
  backup::FailureReason failure;
  std::string detail;
  if (result == WatchResult::InstallIncomplete) {
    failure = backup::FailureReason::InstallFailed;
    detail = fmt::format("The installation of {} stopped before it finished.", c.version);
  } else if (result == WatchResult::NotCameUp) {
    failure = backup::FailureReason::FirstStartFailed;
    detail = fmt::format("Tivra {} did not open within {} seconds.", c.version, c.timeout_seconds);
  } else {
    return 0;
  }
  auto context = context_for(m, open_reason_for(failure), std::move(detail));
  context->failure = failure;
  context->from_watch = true;
  return m.flow->run_automatic_restore(context);
}

int export_command(Machine& m) {
  auto context = context_for(m, OpenReason::User, std::nullopt);
  auto exported = export_unsent_sales(*context);
  if (!exported) {
    print_line(stderr, exported.error().message());
    return 1;
  }
  print_line(stdout, exported->string());
  return 0;
}

}  // namespace

int run_command(const Command& command, Machine& machine) {
  struct Visit {
    Machine& m;
    int operator()(const WindowCommand& c) const { return window(c, m); }
    int operator()(const StatusCommand&) const { return status(m); }
    int operator()(const BackupCommand& c) const { return backup_command(c, m); }
    int operator()(const RestoreCommand& c) const { return restore(c, m); }
    int operator()(const WatchCommand& c) const { return watch(c, m); }
    int operator()(const ExportCommand&) const { return export_command(m); }
  };
  return std::visit(Visit{machine}, command);
}

}  // namespace tivra::recovery
