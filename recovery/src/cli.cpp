/*
 * Turns a raw command line into a checked Command in two steps. split_command_line cuts the text
 * into arguments; parse_arguments then finds the command word, gathers the options into an
 * OptionList and passes it to the builder for that word. A builder looks up the options it knows,
 * converts them, and returns a Command or a CliError; options it does not ask for are passed over.
 * The language and failure mappings at the end do not fail but fall back to a default.
 */
#include "recovery/src/cli.h"

#include <charconv>
#include <limits>

#include <fmt/format.h>

namespace tivra::recovery {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// One option as typed: its name without "--" and, for options that take
// one, the argument after it.
struct OptionEntry {
  std::string name;
  std::optional<std::string> value;
};

class OptionList {
 public:
  void add(OptionEntry e) { entries_.push_back(std::move(e)); }
  // The first entry of that name decides; one without a value is absent.
  std::optional<std::string> get(std::string_view name) const {
    for (const auto& e : entries_)
      if (e.name == name) return e.value;
    return std::nullopt;
  }
  // Presence is enough here, whereas get() answers empty for an option stored without a value.
  bool flag(std::string_view name) const {
    for (const auto& e : entries_)
      if (e.name == name) return true;
    return false;
  }

 private:
  std::vector<OptionEntry> entries_;
};

// These options do not consume the argument after them. A new option without a value must be added
// here, or parse_arguments will take the next argument as its value.
bool takes_no_value(std::string_view name) { return name == "yes" || name == "resume" || name == "json"; }

bool starts_with_dashes(std::string_view arg) { return arg.size() >= 2 && arg.substr(0, 2) == "--"; }

// An optional '+', then digits only, fitting in T.
template <class T>
std::optional<T> parse_decimal(std::string_view text) {
  // std::from_chars accepts no plus sign, so one is dropped by hand: "+15" gives 15, while "+"
  // alone and "++5" are refused.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  // Checked first because std::from_chars would accept a minus sign for a signed T.
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  T value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits alone can still be too large: 4294967296 does not fit a std::uint32_t and is refused
  // here.
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// An absent option is a success holding an empty optional, and only a malformed number is an
// error. Callers therefore test the Expected first and the optional inside it second.
template <class T>
Expected<std::optional<T>, CliError> number_option(const OptionList& options, std::string_view name,
                                                   std::string_view what) {
  auto text = options.get(name);
  if (!text) return std::optional<T>{};
  auto value = parse_decimal<T>(*text);
  if (!value) return CliError{fmt::format("--{} {} is not {}", name, *text, what)};
  return value;
}

Expected<Command, CliError> window_command(const OptionList& options) {
  WindowCommand c;
  if (auto reason = options.get("reason")) {
    // Only these four words are taken; "revert" is refused as unknown, although open_reason_for
    // can yield OpenReason::Revert.
    if (*reason == "user") c.reason = OpenReason::User;
    else if (*reason == "shift-at-launch") c.reason = OpenReason::ShiftAtLaunch;
    else if (*reason == "failed-start") c.reason = OpenReason::FailedStart;
    else if (*reason == "failed-install") c.reason = OpenReason::FailedInstall;
    else return CliError{fmt::format("unknown reason {}", *reason)};
  }
  if (auto file = options.get("error-file")) c.error_file = std::filesystem::path(*file);
  // An unknown code does not fail, since parse_language turns it into English. Without the option
  // the field stays empty, which is distinct from English.
  if (auto lang = options.get("lang")) c.lang = parse_language(*lang);
  return Command{c};
}

Expected<Command, CliError> restore_command(const OptionList& options) {
  RestoreCommand c;
  auto pid = number_option<std::uint32_t>(options, "wait-pid", "a process id");
  if (!pid) return std::move(pid).take_error();
  c.wait_pid = *pid;
  // Kept as typed; the word is matched to a failure reason only when the command runs.
  c.reason = options.get("reason");
  c.detail = options.get("detail");
  c.yes = options.flag("yes");
  // A bare restore is refused: it takes a stated reason or an explicit yes.
  if (!c.reason && !c.yes) return CliError{"restore needs --reason or --yes"};
  return Command{c};
}

Expected<Command, CliError> watch_command(const OptionList& options) {
  WatchCommand c;
  auto version = options.get("version");
  if (!version) return CliError{"watch needs --version"};
  c.version = *version;
  auto pid = number_option<std::uint32_t>(options, "installer-pid", "a process id");
  if (!pid) return std::move(pid).take_error();
  c.installer_pid = *pid;
  auto timeout = number_option<std::uint64_t>(options, "timeout", "a number of seconds");
  if (!timeout) return std::move(timeout).take_error();
  // Without the option the default of 120 seconds stays. The first star opens the Expected, the
  // second the optional.
  if (*timeout) c.timeout_seconds = **timeout;
  return Command{c};
}

Expected<Command, CliError> backup_command(const OptionList& options) {
  BackupCommand c;
  c.reason = options.get("reason");
  c.old_version = options.get("old-version");
  c.new_version = options.get("new-version");
  if (auto dir = options.get("install-dir")) c.install_dir = std::filesystem::path(*dir);
  if (auto file = options.get("this-installer")) c.this_installer = std::filesystem::path(*file);
  return Command{c};
}

}  // namespace

std::vector<std::string> split_command_line(std::string_view line, std::string_view program_path) {
  // An empty line still yields argument 0, which parse_arguments reads as a request for the
  // window.
  if (line.empty()) return {std::string(program_path)};
  std::vector<std::string> args;
  std::size_t i = 0;

  // The program name: quotes toggle and vanish, nothing escapes.
  std::string program;
  bool quoted = false;
  for (; i < line.size() && (quoted || !is_blank(line[i])); ++i) {
    if (line[i] == '"') quoted = !quoted;
    else program += line[i];
  }
  args.push_back(std::move(program));
  while (i < line.size() && is_blank(line[i])) ++i;

  std::string current;
  bool in_quotes = false;
  while (i < line.size()) {
    const char c = line[i];
    if (c == '\\') {
      std::size_t n = 0;
      while (i < line.size() && line[i] == '\\') ++n, ++i;
      // Before a quote, backslashes halve. Two give one backslash and leave the quote for the next
      // pass to open or close; three give one backslash and a literal quote. Elsewhere they stay
      // as they are.
      if (i < line.size() && line[i] == '"') {
        current.append(n / 2, '\\');
        if (n % 2 == 1) {
          current += '"';
          ++i;
        }
      } else {
        current.append(n, '\\');
      }
      continue;
    }
    if (c == '"') {
      if (!in_quotes) {
        in_quotes = true;
      } else if (i + 1 == line.size()) {
        // A closing quote as the line's last character leaves the line
        // inside quotes, so a final "" is an empty argument.
      } else if (i + 1 < line.size() && line[i + 1] == '"') {
        // The text stays inside quotes after the pair, so "a""b c" is the single argument a"b c.
        current += '"';
        ++i;
      } else {
        in_quotes = false;
      }
      ++i;
      continue;
    }
    // Blanks inside quotes fall through and are kept as text. A run of blanks outside them is one
    // separator, so an empty argument comes only from quotes.
    if (!in_quotes && is_blank(c)) {
      args.push_back(std::move(current));
      current.clear();
      while (i < line.size() && is_blank(line[i])) ++i;
      continue;
    }
    current += c;
    ++i;
  }
  // Blanks at the end of the line leave nothing in current and add no argument; an unclosed quote
  // still keeps its text.
  if (!current.empty() || in_quotes) args.push_back(std::move(current));
  return args;
}

Expected<Command, CliError> parse_arguments(const std::vector<std::string>& args) {
  std::size_t first_option = 2;
  std::string_view word = "window";
  // Without a command word the window is meant, and options start at index 1 instead of 2, so
  // "--lang fr" alone opens the window in French.
  if (args.size() <= 1 || starts_with_dashes(args[1])) first_option = 1;
  else word = args[1];

  OptionList options;
  for (std::size_t i = first_option; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.rfind("--", 0) != 0) return CliError{fmt::format("unexpected argument {}", arg)};
    std::string name = arg.substr(2);
    if (takes_no_value(name)) {
      options.add({std::move(name), std::nullopt});
      continue;
    }
    if (i + 1 >= args.size()) return CliError{fmt::format("--{} needs a value", name)};
    // The next argument is the value even if it starts with dashes. The index moves past it, or
    // the loop would read the value as an option.
    options.add({std::move(name), args[++i]});
  }

  // The options have been read by now, so a malformed one is reported ahead of an unknown command
  // word.
  if (word == "window") return window_command(options);
  if (word == "restore") return restore_command(options);
  if (word == "watch") return watch_command(options);
  if (word == "status") return Command{StatusCommand{}};
  if (word == "export") return Command{ExportCommand{}};
  if (word == "backup") return backup_command(options);
  return CliError{fmt::format("unknown command {}", word)};
}

Lang parse_language(std::string_view code) {
  if (code.size() < 2) return Lang::En;
  // The two bytes must end on a character boundary: the third byte, when
  // there is one, may not be a UTF-8 continuation byte.
  if (code.size() > 2 && (static_cast<unsigned char>(code[2]) & 0xC0) == 0x80) return Lang::En;
  // Folds ASCII letters by hand, so the process locale plays no part. "FR", "fr-CA" and "french"
  // all give French.
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  const char a = lower(code[0]);
  const char b = lower(code[1]);
  if (a == 'a' && b == 'r') return Lang::Ar;
  if (a == 'f' && b == 'r') return Lang::Fr;
  return Lang::En;
}

OpenReason open_reason_for(std::optional<backup::FailureReason> failure) {
  if (!failure) return OpenReason::User;
  // There is no default case, so a compiler can warn when a new FailureReason is left out; the
  // return after the switch covers values outside the enum.
  switch (*failure) {
    case backup::FailureReason::FirstStartFailed:
    case backup::FailureReason::StartFailed:
    case backup::FailureReason::MigrationFailed:
      return OpenReason::FailedStart;
    case backup::FailureReason::InstallFailed:
      return OpenReason::FailedInstall;
    case backup::FailureReason::Revert:
      return OpenReason::Revert;
  }
  return OpenReason::User;
}

}  // namespace tivra::recovery
