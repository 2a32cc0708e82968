#include "recovery/src/commands.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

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

int window(const WindowCommand& c, Machine& m) {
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

// A failure that still stands: an update still pending, or a restore left
// unfinished (or a restore state that cannot be read, which counts as one).
bool failure_still_stands(const std::filesystem::path& data_dir) {
  if (backup::read_state(data_dir).pending) return true;
  auto unfinished = backup::restore_status(data_dir);
  return !unfinished || *unfinished;
}

int restore(const RestoreCommand& c, Machine& m) {
  if (c.wait_pid) (void)m.platform->wait_for_exit(*c.wait_pid, till_exit_wait);
  if (!c.reason) return m.flow->run_headless_restore(context_for(m, OpenReason::User, std::nullopt));

  const auto failure = backup::parse_failure_reason(*c.reason);
  if (failure == backup::FailureReason::Revert && c.yes) {
    print_error("a revert always asks the PIN; --yes is refused");
    return 5;
  }
  const bool automatic = failure && *failure != backup::FailureReason::Revert;
  if (automatic && failure_still_stands(m.platform->data_dir())) {
    auto context = context_for(m, open_reason_for(failure), c.detail);
    context->failure = failure;
    return m.flow->run_automatic_restore(context);
  }
  if (c.yes) return m.flow->run_headless_restore(context_for(m, OpenReason::User, std::nullopt));
  if (!automatic) return m.flow->run_window(std::nullopt, context_for(m, open_reason_for(failure), c.detail));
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
