#include "printing/ble/tests/private_bluez.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace tivra::printing::testing {

namespace fs = std::filesystem;

namespace {

// Applies separately to the wait for the bus address and to the wait for org.bluez to get an
// owner.
constexpr auto start_limit = std::chrono::seconds(20);
constexpr const char* control_interface = "com.tivra.PrinterStandIn";

// Starts `args` with `extra_env` added, its output to `out_fd` and its
// complaints to `err_fd`.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extra_env, int out_fd, int err_fd) {
  // posix_spawn takes arrays of non-const char pointers ending in null. The strings are copied
  // first, and the copies must stay alive and unchanged until the call returns, because argv and
  // envp point into them.
  std::vector<std::string> args_copy = args;
  std::vector<char*> argv;
  for (auto& a : args_copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_copy = extra_env;
  std::vector<char*> envp;
  // The child inherits the test's whole environment, with the extra entries after it.
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  for (auto& e : env_copy) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The descriptors passed in are opened close-on-exec; the duplicates made here are not, so the
  // child keeps just its standard output and error from them.
  posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_fd, STDERR_FILENO);
  pid_t pid = -1;
  // The program is not looked up in PATH, hence the full paths at the callers. The error number is
  // the return value, not errno.
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error(args[0] + ": " + std::strerror(rc));
  return pid;
}

// The first line `fd` gives within the start limit.
std::string read_line(int fd) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + start_limit;
  while (line.find('\n') == std::string::npos) {
    // Worked out anew in each round, so output arriving in small pieces cannot stretch the limit.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // Zero means end of file: every write end is closed, as when the child has ended.
    if (n <= 0) break;
    line.append(buffer, static_cast<std::size_t>(n));
  }
  // Without a newline this is whatever came before the break, possibly nothing; text after the
  // first newline is dropped.
  return line.substr(0, line.find('\n'));
}

// Ends a child and reaps it, waiting until it has gone. The pid is reset so that a second call
// does nothing, and the guard matters because kill() takes 0 and -1 as whole groups of processes.
void stop(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  pid = -1;
}

// A file that cannot be opened gives empty text, so it can be used while building an error
// message.
std::string file_text(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string error_text(const glib::Owned<GError>& error) { return error ? error->message : "unknown error"; }

}  // namespace

// D-Bus paths allow no colons: AA:00:00:00:00:03 becomes /org/bluez/hci0/dev_AA_00_00_00_00_03.
std::string device_path(const std::string& address) {
  std::string path = "/org/bluez/hci0/dev_" + address;
  for (char& c : path)
    if (c == ':') c = '_';
  return path;
}

PrivateBluez::PrivateBluez(const std::string& parameters) {
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
  char folder[] = "/tmp/tivra-bluez-XXXXXX";
  if (!mkdtemp(folder)) throw std::runtime_error("no temporary folder");
  dir_ = folder;
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // the daemon reads it.
  std::ofstream(dir_ / "bus.conf")
      << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig>\n  <type>session</type>\n  <listen>unix:path="
      << (dir_ / "bus").string()
      << "</listen>\n  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
         "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n    <allow eavesdrop=\"true\"/>\n"
         "    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n";
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  const int bus_log = ::open((dir_ / "bus.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // With --nofork the pid from spawn stays the daemon's own, which stop() relies on. The address
  // goes to standard output, here the pipe. The parent closes its write end before reading, so a
  // daemon that dies early shows as end of file instead of a full wait.
  bus_pid_ =
      spawn({"/usr/bin/dbus-daemon", "--config-file=" + (dir_ / "bus.conf").string(), "--nofork", "--print-address"},
            {}, pipe_fds[1], bus_log);
  ::close(pipe_fds[1]);
  ::close(bus_log);
  address_ = read_line(pipe_fds[0]);
  ::close(pipe_fds[0]);
  if (address_.empty()) throw std::runtime_error("the private dbus-daemon gave no address");

  const int log = ::open((dir_ / "standin.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // --system makes dbusmock use the system bus, and the environment entry makes the private bus
  // that system bus.
  standin_pid_ = spawn({"/usr/bin/python3", "-m", "dbusmock", "--system", "--template", TIVRA_BLE_STANDIN, "--logfile",
                        (dir_ / "calls.log").string(), "-p", parameters},
                       {"DBUS_SYSTEM_BUS_ADDRESS=" + address_}, log, log);
  ::close(log);

  glib::Owned<GError> error;
  // The message bus flag has GIO send the Hello call that a bus daemon requires before it routes
  // anything else.
  control_.reset(g_dbus_connection_new_for_address_sync(
      address_.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, error.out()));
  if (!control_) throw std::runtime_error("cannot reach the private bus: " + error_text(error));
  // Once org.bluez has its owner, calls wait for the template to be loaded.
  const auto deadline = std::chrono::steady_clock::now() + start_limit;
  for (;;) {
    // A failed call counts as "no owner yet" and is tried again after the pause.
    const glib::Owned<GVariant> owned(g_dbus_connection_call_sync(
        control_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", "org.bluez"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr));
    gboolean has_owner = FALSE;
    if (owned) g_variant_get(owned.get(), "(b)", &has_owner);
    if (has_owner) break;
    int status = 0;
    if (waitpid(standin_pid_, &status, WNOHANG) == standin_pid_) {
      standin_pid_ = -1;
      throw std::runtime_error("the BlueZ stand-in ended: " + file_text(dir_ / "standin.log"));
    }
    if (std::chrono::steady_clock::now() > deadline)
      throw std::runtime_error("the BlueZ stand-in did not come up: " + file_text(dir_ / "standin.log"));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Answered once the template is loaded; a template that failed ends the
  // stand-in instead.
  const glib::Owned<GVariant> objects(g_dbus_connection_call_sync(
      control_.get(), "org.bluez", "/", "org.freedesktop.DBus.ObjectManager", "GetManagedObjects", nullptr, nullptr,
      G_DBUS_CALL_FLAGS_NONE, 20000, nullptr, error.out()));
  if (!objects)
    throw std::runtime_error("the BlueZ stand-in did not load: " + error_text(error) + "\n" +
                             file_text(dir_ / "standin.log"));
}

PrivateBluez::~PrivateBluez() {
  control_.reset();
  stop(standin_pid_);
  stop(bus_pid_);
  std::error_code ec;
  // TIVRA_KEEP_BLUEZ keeps the folder, with the bus's and the stand-in's logs.
  if (!std::getenv("TIVRA_KEEP_BLUEZ")) fs::remove_all(dir_, ec);
}

// Blocks for up to ten seconds. The call takes over the floating reference of `args`, so callers
// pass g_variant_new() directly and do not free it. GIO turns a reply of another type than
// `reply_type` into an error; null skips that check.
glib::Owned<GVariant> PrivateBluez::control(const char* interface, const char* method, GVariant* args,
                                            const char* reply_type) {
  glib::Owned<GError> error;
  glib::Owned<GVariant> reply(g_dbus_connection_call_sync(control_.get(), "org.bluez", "/", interface, method, args,
                                                          reply_type ? G_VARIANT_TYPE(reply_type) : nullptr,
                                                          G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, error.out()));
  if (!reply) throw std::runtime_error(std::string("stand-in ") + method + ": " + error_text(error));
  return reply;
}

void PrivateBluez::add_printer(const std::string& address, const std::string& name,
                               const std::vector<std::string>& uuids, const std::string& gatt) {
  // The builder is given its type up front, so an empty uuid list still makes a valid array.
  // g_variant_new() below consumes the builder, which therefore needs no clearing.
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
  for (const auto& u : uuids) g_variant_builder_add(&list, "s", u.c_str());
  control(control_interface, "AddPrinter",
          g_variant_new("(sssass)", "hci0", address.c_str(), name.c_str(), &list, gatt.c_str()), "(o)");
}

void PrivateBluez::add_adapter(const std::string& name) {
  control(control_interface, "AddPrinterAdapter", g_variant_new("(s)", name.c_str()), "(o)");
}

void PrivateBluez::set_reachable(const std::string& address, bool reachable) {
  control(control_interface, "SetReachable", g_variant_new("(sb)", address.c_str(), reachable), nullptr);
}

// The printing tests use 5 to let five pieces through, 0 to let none through and -1 to lift the
// stall.
void PrivateBluez::stall_after(const std::string& address, int pieces) {
  control(control_interface, "StallAfter", g_variant_new("(si)", address.c_str(), pieces), nullptr);
}

void PrivateBluez::set_status(const std::string& address, const std::string& state) {
  control(control_interface, "SetStatus", g_variant_new("(ss)", address.c_str(), state.c_str()), nullptr);
}

// Keeps the boundaries between pieces, so tests can check the size of single writes;
// received_bytes() joins them.
std::vector<std::vector<std::uint8_t>> PrivateBluez::received(const std::string& address) {
  const auto reply = control(control_interface, "Received", g_variant_new("(s)", address.c_str()), "(aay)");
  std::vector<std::vector<std::uint8_t>> pieces;
  glib::Owned<GVariantIter> iter;
  g_variant_get(reply.get(), "(aay)", iter.out());
  // Each piece is a new reference released after its round, and null ends the loop.
  while (const glib::Owned<GVariant> piece{g_variant_iter_next_value(iter.get())}) {
    gsize size = 0;
    // The pointer leads into the piece's own storage, so the bytes are copied out before the piece
    // is released.
    const auto* data = static_cast<const std::uint8_t*>(g_variant_get_fixed_array(piece.get(), &size, 1));
    pieces.emplace_back(data, data + size);
  }
  return pieces;
}

std::vector<std::uint8_t> PrivateBluez::received_bytes(const std::string& address) {
  std::vector<std::uint8_t> all;
  for (const auto& piece : received(address)) all.insert(all.end(), piece.begin(), piece.end());
  return all;
}

std::map<std::string, unsigned> PrivateBluez::counts(const std::string& address) {
  const auto reply = control(control_interface, "Counts", g_variant_new("(s)", address.c_str()), "(a{su})");
  std::map<std::string, unsigned> out;
  glib::Owned<GVariantIter> iter;
  g_variant_get(reply.get(), "(a{su})", iter.out());
  // The "&s" in the format lends the key without copying it; the map makes its own string from it.
  const gchar* key = nullptr;
  guint32 value = 0;
  while (g_variant_iter_next(iter.get(), "{&su}", &key, &value)) out[key] = value;
  return out;
}

bool PrivateBluez::connected(const std::string& address) {
  glib::Owned<GError> error;
  const glib::Owned<GVariant> reply(g_dbus_connection_call_sync(
      control_.get(), "org.bluez", device_path(address).c_str(), "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", "org.bluez.Device1", "Connected"), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 10000,
      nullptr, error.out()));
  if (!reply) throw std::runtime_error("stand-in Connected: " + error_text(error));
  // Properties.Get wraps its result in a variant, which has to be unpacked before the boolean can
  // be read.
  glib::Owned<GVariant> value;
  g_variant_get(reply.get(), "(v)", value.out());
  return g_variant_get_boolean(value.get()) != FALSE;
}

}  // namespace tivra::printing::testing
