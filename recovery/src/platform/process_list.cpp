/*
 * Reads /proc afresh on each call and turns its numbered entries into ProcessInfo records.
 * list_processes takes ids through pid_of and passes each to read_process, which also serves alone
 * to look at one id again. process_alive shares only the state parsing and so ignores who owns the
 * process. A process may end between two reads; that shows as a missing result, not an error.
 */
#include "recovery/src/platform/process_list.h"

#include <array>
#include <charconv>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tivra::recovery {

namespace {

namespace stdfs = std::filesystem;

// The till's executable names: the Windows ones and their Linux forms
// without the ".exe".
constexpr std::array<const char*, 4> till_names = {"tivra-pos.exe", "tivra.exe", "tivra-pos", "tivra"};
constexpr const char* bundle_fragment = "Tivra.app/Contents/MacOS/";

std::optional<pid_t> pid_of(const std::string& name) {
  pid_t pid = 0;
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
  // The whole name must be a positive number: "1234" gives 1234, "self" fails at once, and "12ab"
  // stops before the name's end.
  if (ec != std::errc{} || end != name.data() + name.size() || pid <= 0) return std::nullopt;
  return pid;
}

// The state letter of /proc/<pid>/stat: the field after the name, which is
// in parentheses and may itself hold ") ".
std::optional<char> process_state(const stdfs::path& dir) {
  std::ifstream in(dir / "stat");
  std::string text;
  if (!std::getline(in, text)) return std::nullopt;
  // The last ") " ends the name, since the fields after it hold no parentheses: in "42 (a) b) S 1"
  // the search from the right lands just before S.
  const auto close = text.rfind(") ");
  if (close == std::string::npos || close + 2 >= text.size()) return std::nullopt;
  return text[close + 2];
}

}  // namespace

bool process_alive(pid_t pid) {
  if (pid <= 0) return false;
  auto state = process_state(stdfs::path("/proc") / std::to_string(pid));
  return state && *state != 'Z' && *state != 'X';
}

std::optional<ProcessInfo> read_process(pid_t pid) {
  const stdfs::path dir = stdfs::path("/proc") / std::to_string(pid);
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return std::nullopt;
  if (st.st_uid != ::getuid()) return std::nullopt;
  auto state = process_state(dir);
  if (!state || *state == 'Z' || *state == 'X') return std::nullopt;
  ProcessInfo p;
  p.pid = pid;
  p.uid = st.st_uid;
  std::error_code ec;
  p.executable = stdfs::read_symlink(dir / "exe", ec);
  // A process with an unreadable link is still listed, but its empty name and path match no till.
  if (ec) p.executable.clear();
  // A program file replaced while it runs (the installer's work) keeps
  // running under its old name with this mark.
  constexpr std::string_view deleted = " (deleted)";
  // "/opt/tivra (deleted)" loses its last 10 characters and becomes "/opt/tivra"; uncut, the file
  // name would be "tivra (deleted)" and match no till name.
  if (std::string text = p.executable.string(); text.ends_with(deleted))
    p.executable = text.substr(0, text.size() - deleted.size());
  p.name = p.executable.filename().string();
  return p;
}

std::vector<ProcessInfo> list_processes() {
  std::vector<ProcessInfo> out;
  const pid_t self = ::getpid();
  std::error_code ec;
  for (stdfs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    auto pid = pid_of(it->path().filename().string());
    if (!pid || *pid == self) continue;
    if (auto p = read_process(*pid)) out.push_back(std::move(*p));
  }
  return out;
}

bool is_till_process(const ProcessInfo& process) {
  std::string lower = process.name;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const char* name : till_names)
    if (lower == name) return true;
  // Unlike the names, the fragment is compared with its case kept and against the full path.
  return !process.executable.empty() && process.executable.string().find(bundle_fragment) != std::string::npos;
}

}  // namespace tivra::recovery
