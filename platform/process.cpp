/*
 * Starts programs with posix_spawn and reaps them, on a thread of its own for start_detached() or
 * in the call for run_to_end(). Both go through spawn(), which checks the program, prepares the
 * session, signals and descriptors, then builds the arguments and environment. With a time limit
 * the direct child is the supervisor, so the id and exit code are the supervisor's.
 */
#include "platform/process.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tivra::platform {

namespace {

constexpr const char* supervisor = "/usr/bin/timeout";
constexpr const char* kill_after = "30s";

std::string start_error(const std::filesystem::path& program, int code) {
  return "could not start " + program.string() + ": " + std::strerror(code);
}

// The caller's environment with the extra variables set.
std::vector<std::string> child_environment(const StartRequest& request) {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string_view entry = *e;
    bool replaced = false;
    for (const auto& [name, _] : request.extra_env)
      replaced = replaced || (entry.starts_with(name) && entry.size() > name.size() && entry[name.size()] == '=');
    if (!replaced) env.emplace_back(entry);
  }
  for (const auto& [name, value] : request.extra_env) env.push_back(name + "=" + value);
  return env;
}

std::vector<std::string> child_arguments(const StartRequest& request) {
  std::vector<std::string> argv;
  if (request.time_limit) {
    // A limit of 90 seconds gives: /usr/bin/timeout --kill-after=30s 90s, then the program and its
    // arguments.
    argv = {supervisor, "--kill-after=" + std::string(kill_after), std::to_string(request.time_limit->count()) + "s"};
  }
  argv.push_back(request.program.string());
  argv.insert(argv.end(), request.args.begin(), request.args.end());
  return argv;
}

// The pointers lead into `texts`, which must stay alive and unchanged until the spawn has
// returned. The null at the end is how exec finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

// The spawn's attributes and file actions, freed on every path.
struct SpawnSetup {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  SpawnSetup() {
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  // A copy would destroy the same attributes and actions twice.
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

int prepare(SpawnSetup& s, const StartRequest& request) {
  // A new session, no blocked signals, and the signals the till ignores
  // (SIGPIPE) back to their defaults.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  // The mask and the default signals set below take effect through these flags; without them
  // posix_spawn ignores both. These calls return the error number itself and do not report through
  // errno.
  if (int rc = posix_spawnattr_setflags(&s.attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF))
    return rc;
  if (int rc = posix_spawnattr_setsigmask(&s.attr, &none)) return rc;
  if (int rc = posix_spawnattr_setsigdefault(&s.attr, &defaults)) return rc;
  if (request.working_dir) {
    if (int rc = posix_spawn_file_actions_addchdir_np(&s.actions, request.working_dir->c_str())) return rc;
  }
  // Closes everything from descriptor 3 up in the child, leaving standard input, output and error.
  return posix_spawn_file_actions_addclosefrom_np(&s.actions, 3);
}

// Checked before the start: a program behind the supervisor would only fail
// inside it, and a spawn that cannot report the exec's own failure (under a
// debugger's emulation, say) would answer success.
int check_runnable(const std::filesystem::path& program) {
  struct stat st {};
  if (::stat(program.c_str(), &st) != 0) return errno;
  // A directory can pass the X_OK test below, so anything but a regular file is refused here, with
  // the code exec itself would give.
  if (!S_ISREG(st.st_mode)) return EACCES;
  return ::access(program.c_str(), X_OK) == 0 ? 0 : errno;
}

// Starts the program as the request says; the caller reaps it.
Result<pid_t> spawn(const StartRequest& request) {
  if (int rc = check_runnable(request.program)) return error(start_error(request.program, rc));
  SpawnSetup setup;
  if (int rc = prepare(setup, request)) return error(start_error(request.program, rc));
  auto argv_texts = child_arguments(request);
  auto env_texts = child_environment(request);
  auto argv = pointers(argv_texts);
  auto envp = pointers(env_texts);
  pid_t pid = -1;
  // argv[0] is the supervisor's path when there is a time limit, otherwise the program's. It is
  // used as a path, with no search through PATH.
  if (int rc = posix_spawn(&pid, argv[0], &setup.actions, &setup.attr, argv.data(), envp.data()))
    return error(start_error(request.program, rc));
  return pid;
}

}  // namespace

Result<int> start_detached(const StartRequest& request) {
  auto started = spawn(request);
  if (!started) return error(started.error().message());
  const pid_t pid = *started;
  // The thread outlives this call, so it takes the id by value. It waits again when a signal
  // interrupts it, and the exit status is dropped.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return static_cast<int>(pid);
}

Result<int> run_to_end(const StartRequest& request) {
  auto started = spawn(request);
  if (!started) return error(started.error().message());
  int status = 0;
  while (::waitpid(*started, &status, 0) < 0) {
    if (errno != EINTR) return error(start_error(request.program, errno));
  }
  // A program ended by SIGKILL (9) answers 137. An ordinary exit code lies between 0 and 255, so
  // the two ranges can overlap.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

int current_process_id() { return static_cast<int>(::getpid()); }

}  // namespace tivra::platform
