/*
 * Maps the last screen of a run to a process exit code and, where the code alone says too little,
 * writes text to standard error. windowless_exit_code adds its reason line and then hands over to
 * exit_code_for_screen, which visits the screen with ExitCode and prints screen_diagnostic when
 * the code is 1. The small helpers at the top each render one nested value, and with_fields joins
 * them into the braces form.
 */
#include "recovery/src/exit_code.h"

#include <cstdio>

#include <fmt/format.h>

#include "core/debug_text.h"

namespace tivra::recovery {
namespace {

// Show runs only on a present value, so the renderers passed in need no empty case.
template <class T, class Show>
std::string some_or_none(const std::optional<T>& value, Show show) {
  return value ? "Some(" + show(*value) + ")" : std::string("None");
}

std::string summary(const BackupSummary& s) {
  return fmt::format("BackupSummary {{ version: {}, saved_at: {}, current_version: {}, installer_on_disk: {} }}",
                     debug_quoted(s.version), format_local_rfc3339(s.saved_at),
                     some_or_none(s.current_version, debug_quoted), s.installer_on_disk);
}

std::string pin_error(const PinError& e) {
  if (const auto* wrong = std::get_if<PinWrong>(&e))
    return fmt::format("Wrong {{ attempts_before_wait: {} }}", wrong->attempts_before_wait);
  // std::get throws if the error holds neither of the two kinds handled here, so a further
  // PinError alternative needs its own branch above.
  return fmt::format("WaitUntil({})", format_local_rfc3339(std::get<PinWaitUntil>(e).until));
}

std::string pin_field(const PinField& p) {
  return fmt::format("PinField {{ length: {}, filled: {}, error: {}, checking: {} }}", p.length, p.filled,
                     some_or_none(p.error, pin_error), p.checking);
}

// "Name { a: 1, b: 2 }", or the bare name of a variant without fields.
std::string with_fields(const Screen& s, std::initializer_list<std::pair<const char*, std::string>> fields) {
  std::string out = screen_name(s);
  if (fields.size() == 0) return out;
  // The first separator carries the opening brace and later ones are commas, so two fields give
  // "Name { a: 1, b: 2" before the closing brace is added.
  const char* sep = " { ";
  for (const auto& [name, value] : fields) {
    out += fmt::format("{}{}: {}", sep, name, value);
    sep = ", ";
  }
  return out + " }";
}

using namespace screens;

// Overload resolution prefers the overload for a named screen to the generic one at the end. A
// newly added screen therefore compiles without a change here and ends with 1 until it gets its
// own line.
struct ExitCode {
  std::uint32_t operator()(const Done&) const { return 0; }
  std::uint32_t operator()(const AlreadyInstalled&) const { return 0; }
  std::uint32_t operator()(const Unsent&) const { return 2; }
  std::uint32_t operator()(const NoBackup&) const { return 3; }
  std::uint32_t operator()(const TooOld&) const { return 4; }
  std::uint32_t operator()(const NeedsSignIn&) const { return 5; }
  std::uint32_t operator()(const Confirm&) const { return 5; }
  std::uint32_t operator()(const InstallerMissing&) const { return 6; }
  std::uint32_t operator()(const StillRunning&) const { return 21; }
  std::uint32_t operator()(const RestoreRunning&) const { return 23; }
  // A run should not end on these: what it ended on goes to standard error.
  std::uint32_t operator()(const auto&) const { return 1; }
};

}  // namespace

// The branch is picked at compile time from the screen's type, since the fields differ between
// screens. Field order in each list is the order in the text.
std::string screen_diagnostic(const Screen& screen) {
  using namespace screens;
  return std::visit(
      [&](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, NoBackup>) {
          return with_fields(screen, {{"reason", open_reason_name(v.reason)}});
        } else if constexpr (std::is_same_v<V, Ready>) {
          return with_fields(screen, {{"backup", summary(v.backup)},
                                      {"reason", open_reason_name(v.reason)},
                                      {"detail", some_or_none(v.detail, debug_quoted)}});
        } else if constexpr (std::is_same_v<V, Confirm>) {
          return with_fields(screen, {{"backup", summary(v.backup)}, {"pin", some_or_none(v.pin, pin_field)}});
        } else if constexpr (std::is_same_v<V, Unsent>) {
          return with_fields(screen, {{"backup", summary(v.backup)},
                                      {"count", std::to_string(v.count)},
                                      {"exported_to", some_or_none(v.exported_to, debug_quoted)}});
        } else if constexpr (std::is_same_v<V, TooOld>) {
          return with_fields(screen, {{"backup", summary(v.backup)}, {"minimum", debug_quoted(v.minimum)}});
        } else if constexpr (std::is_same_v<V, Working>) {
          return with_fields(screen, {{"backup", summary(v.backup)}, {"step", step_name(v.step)}});
        } else if constexpr (std::is_same_v<V, Failed>) {
          return with_fields(screen,
                             {{"backup", some_or_none(v.backup, summary)}, {"message", debug_quoted(v.message)}});
        } else if constexpr (std::is_same_v<V, Checking> || std::is_same_v<V, RestoreRunning>) {
          return with_fields(screen, {});
        } else {
          // This branch takes the remaining screens and needs a backup member in each. A new
          // screen without one fails to compile here until it is given its own branch.
          return with_fields(screen, {{"backup", summary(v.backup)}});
        }
      },
      screen);
}

std::optional<std::string> windowless_reason(const Screen& screen) {
  if (std::holds_alternative<NoBackup>(screen)) return "there is no backup to restore on this till";
  if (const auto* installed = std::get_if<AlreadyInstalled>(&screen))
    return fmt::format("Tivra {} is already installed with its data put back; nothing was restored",
                       installed->backup.version);
  if (const auto* missing = std::get_if<InstallerMissing>(&screen))
    return fmt::format("the installer of Tivra {} is missing or damaged on this till; nothing was restored",
                       missing->backup.version);
  return std::nullopt;
}

// The screens that have a reason map to 3, 0 and 6, never to 1, so a run writes either the reason
// or the diagnostic, not both. AlreadyInstalled, for example, writes its line and still returns 0.
std::uint32_t windowless_exit_code(const Screen& screen) {
  if (auto reason = windowless_reason(screen)) {
    const std::string line = fmt::format("tivra-recovery: {}\n", *reason);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
  return exit_code_for_screen(screen);
}

std::uint32_t exit_code_for_screen(const Screen& screen) {
  const std::uint32_t code = std::visit(ExitCode{}, screen);
  // Only the generic overload of ExitCode gives 1, so this test finds exactly the screens without
  // a code of their own. Giving a named screen the code 1 would make it print its diagnostic too.
  if (code == 1) {
    const std::string line = screen_diagnostic(screen) + "\n";
    // The length is passed explicitly, so a zero byte inside the text would not cut the line
    // short.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
  return code;
}

}  // namespace tivra::recovery
