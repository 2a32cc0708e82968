/*
 * Gives each test a home folder of its own and runs the built program and the helper tools as
 * child processes. The parts meet in the process environment: Home and sign_as_maker set variables
 * there, and run_recovery copies them for its child, so both must come before the run that depends
 * on them. A run goes through fork and exec, drain reads its output to the end, and only then is
 * its exit status collected.
 */
#include "recovery/tests/support.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "backup/src/layout.h"
#include "pin_store/base64.h"
#include "platform/registry_values.h"
#include "recovery/src/platform/linux_platform.h"

// POSIX leaves the declaration of environ to the program.
extern char** environ;

namespace tivra::recovery::testing {

Home::Home() {
  stdfs::create_directories(data());
  stdfs::create_directories(local_data());
  stdfs::create_directories(documents());
  stdfs::create_directories(install());
  // TMPDIR points here, and std::filesystem::temp_directory_path fails on a folder that does not
  // exist.
  stdfs::create_directories(root() / "tmp");
  ::setenv("APPDATA", roaming().c_str(), 1);
  ::setenv("LOCALAPPDATA", (root() / "local").c_str(), 1);
  ::setenv("USERPROFILE", (root() / "profile").c_str(), 1);
  ::setenv("TMPDIR", (root() / "tmp").c_str(), 1);
  // Nothing here may reach a real server.
  ::setenv("TIVRA_API_URL", "http://127.0.0.1:9", 1);
  ::setenv("TIVRA_RELEASES_URL", "http://127.0.0.1:9/pos", 1);
  ::unsetenv("TIVRA_RECOVERY_RESTORE");
  // The tool runs as on a till with no desktop: its window cannot open, so a
  // restore goes on without one, whatever display the test run has.
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  ::setenv("SDL_VIDEODRIVER", "x11", 1);
}

// TIVRA_UPDATER_PUBKEY comes from sign_as_maker, not from the constructor; it is removed here so
// that one test's key is not trusted in the next.
Home::~Home() {
  for (const char* name : {"LOCALAPPDATA", "USERPROFILE", "TMPDIR", "TIVRA_API_URL", "TIVRA_RELEASES_URL",
                           "TIVRA_UPDATER_PUBKEY", "SDL_VIDEODRIVER"})
    ::unsetenv(name);
}

// A failed write aborts the whole test program, since a test without its record would check
// something else.
void Home::set_uninstall_value(const std::string& name, const std::string& text) const {
  platform::registry::Store store(registry());
  if (!store.set_string(uninstall_key, name, text)) std::abort();
}

// A closing newline adds no empty line: "a\nb\n" gives two lines, and empty output gives none.
std::vector<std::string> RunResult::out_lines() const {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

namespace {

std::vector<std::string> environment_with(const std::map<std::string, std::string>& env) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    // An inherited entry that env names is left out even when a new value follows. With both in
    // the list, a lookup could still find the old one.
    if (!env.contains(name)) out.push_back(entry);
  }
  for (const auto& [name, value] : env)
    if (!value.empty()) out.push_back(name + "=" + value);
  return out;
}

// The pointers lead into the strings of `texts`, which must stay alive and unchanged until exec.
// The null at the end is how exec finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

// Reads both pipes to their ends together, so neither fills while the
// other is waited on.
void drain(int out_fd, int err_fd, std::string& out, std::string& err) {
  std::array<pollfd, 2> fds{{{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}}};
  int open = 2;
  std::array<char, 4096> buffer;
  while (open > 0) {
    // There is no time limit here; the timeout program in run_recovery's command line bounds the
    // wait.
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      // A closed pipe may report only POLLHUP, so any event leads to a read, which then returns 0
      // at the end.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer.data(), buffer.size());
      if (n > 0) {
        (i == 0 ? out : err).append(buffer.data(), static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        // poll passes over negative descriptors, so the other pipe can be read on alone.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

RunResult run_recovery(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
  // In a process namespace of its own, the program sees (and may stop)
  // only the processes of its run, never a till another test started.
  std::vector<std::string> argv_texts = {
      "/usr/bin/unshare",    "--pid", "--fork", "--mount-proc", "--kill-child", "/usr/bin/timeout", "60",
      TIVRA_RECOVERY_PROGRAM};
  // timeout is the first process of the new namespace, so its end also ends a till left running
  // there and closes that till's copies of the pipes.
  argv_texts.insert(argv_texts.end(), args.begin(), args.end());
  auto env_texts = environment_with(env);
  auto argv = pointers(argv_texts);
  auto envp = pointers(env_texts);
  int out_pipe[2], err_pipe[2];
  // The child's copies on 1 and 2 lose O_CLOEXEC through dup2; the original ends close at exec.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) std::abort();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  RunResult r;
  // Reading comes before waiting, as a child blocked on a full pipe would never exit. The parent's
  // write ends are closed by now, or the end of the output would never show.
  drain(out_pipe[0], err_pipe[0], r.out, r.err);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A death by signal is told as a shell does: signal 9 gives 137.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

// argv[0] must be a full path, as execv does not search PATH. A failed ASSERT returns from this
// function only, so the caller goes on.
void run_tool(const std::vector<std::string>& argv) {
  auto texts = argv;
  auto args = pointers(texts);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Tools tell what they did on standard output; the test's log needs none of it.
    const int quiet = ::open("/dev/null", O_WRONLY);
    if (quiet >= 0) ::dup2(quiet, 1);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << argv[0] << " " << (argv.size() > 1 ? argv[1] : "");
}

void sign_as_maker(const stdfs::path& keys, const stdfs::path& file) {
  const auto pub = keys / "maker.pub";
  const auto key = keys / "maker.key";
  // The key pair is made on the first call only, so files signed later with the same `keys` folder
  // share one public key.
  if (!stdfs::exists(key)) run_tool({"/usr/bin/minisign", "-G", "-f", "-W", "-p", pub.string(), "-s", key.string()});
  run_tool({"/usr/bin/minisign", "-S", "-s", key.string(), "-m", file.string(), "-x",
            backup::cached_signature_path(file).string()});
  const std::string text = read(pub);
  // The whole text of the .pub file is encoded, its comment line included, not just the key.
  const std::string key_b64 = offline_unlock::base64_encode(std::vector<std::uint8_t>(text.begin(), text.end()));
  ::setenv("TIVRA_UPDATER_PUBKEY", key_b64.c_str(), 1);
}

stdfs::path copy_sleep_as(const stdfs::path& file) {
  stdfs::create_directories(file.parent_path());
  stdfs::copy_file("/bin/sleep", file, stdfs::copy_options::overwrite_existing);
  stdfs::permissions(file, stdfs::perms::owner_all);
  return file;
}

}  // namespace tivra::recovery::testing
