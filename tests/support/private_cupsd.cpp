/*
 * Runs a real cupsd as a child process for the fixture's lifetime. The constructor builds a folder
 * tree, writes both configuration files into it, spawns the scheduler and waits for its socket;
 * queues are added by running lpadmin against that socket. A failing step leaves ready_ false with
 * the reason in why_not_, and the destructor copes with whichever stage was reached.
 */
#include "tests/support/private_cupsd.h"

#include <chrono>
#include <cstdlib>
#include <cups/cups.h>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tivra::testing {

namespace fs = std::filesystem;

namespace {

// Blocks until the program ends and answers its exit code; a failed spawn or a death by signal
// gives -1, so 0 means success alone.
int run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  // posix_spawnp finds the end of the arguments by this null entry.
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

PrivateCupsd::PrivateCupsd() {
  char tmpl[] = "/tmp/tivra-cupsd-XXXXXX";
  if (!mkdtemp(tmpl)) {
    why_not_ = "no temporary folder";
    return;
  }
  dir_ = tmpl;
  // The scheduler runs its backends as user lp: they must reach the folders.
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  for (const char* sub : {"spool", "cache", "state", "log", "tmp", "serverbin"}) fs::create_directories(dir_ / sub);
  for (const auto& entry : fs::directory_iterator("/usr/lib/cups"))
    fs::create_directory_symlink(entry.path(), dir_ / "serverbin" / entry.path().filename());
  socket_ = dir_ / "cups.sock";
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before cupsd reads it.
  std::ofstream(dir_ / "cupsd.conf")
      << "Listen " << socket_.string() << "\n"
      << "Browsing No\nBrowseLocalProtocols none\nWebInterface No\n"
      << "DefaultAuthType None\nLogLevel warn\n"
      << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
      << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
  std::ofstream(dir_ / "cups-files.conf")
      << "ServerRoot " << dir_.string() << "\nRequestRoot " << (dir_ / "spool").string() << "\nTempDir "
      << (dir_ / "tmp").string() << "\nCacheDir " << (dir_ / "cache").string() << "\nStateDir "
      << (dir_ / "state").string() << "\nErrorLog " << (dir_ / "log/error_log").string() << "\nAccessLog "
      << (dir_ / "log/access_log").string() << "\nPageLog " << (dir_ / "log/page_log").string()
      << "\nDataDir /usr/share/cups\n"
      << "ServerBin " << (dir_ / "serverbin").string() << "\nUser lp\nGroup lp\nSystemGroup root\nFileDevice Yes\n";
  std::vector<std::string> args = {
      "cupsd", "-f", "-c", (dir_ / "cupsd.conf").string(), "-s", (dir_ / "cups-files.conf").string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawnp(&pid_, "cupsd", nullptr, nullptr, argv.data(), environ) != 0) {
    // Back to -1, so that the destructor neither signals nor waits for a process that never
    // existed.
    pid_ = -1;
    why_not_ = "cupsd could not be started";
    return;
  }
  ::setenv("CUPS_SERVER", socket_.c_str(), 1);
  cupsSetServer(socket_.c_str());
  // At most 100 waits of 20 ms, about two seconds in all, ending early once the socket file
  // appears.
  for (int i = 0; i < 100 && !fs::exists(socket_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ready_ = fs::exists(socket_);
  if (!ready_) why_not_ = "cupsd did not open its socket";
}

bool PrivateCupsd::add_raw_queue(const std::string& name, const std::string& device_uri) {
  // -E must follow -p: there it enables the queue and lets it accept jobs, while before -p it
  // would ask for encryption.
  return run({"lpadmin", "-h", socket_.string(), "-p", name, "-E", "-v", device_uri, "-m", "raw"}) == 0;
}

PrivateCupsd::~PrivateCupsd() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status;
    // Reaps the child and makes sure it has stopped writing before its folder goes.
    waitpid(pid_, &status, 0);
  }
  cupsSetServer(nullptr);
  ::unsetenv("CUPS_SERVER");
  std::error_code ec;
  // The entries under serverbin are symlinks, and remove_all deletes the links without following
  // them. The error code keeps a failed removal from throwing out of the destructor.
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

}  // namespace tivra::testing
