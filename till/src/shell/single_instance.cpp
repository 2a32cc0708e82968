// The single-instance hand-off over a per-user Unix-domain socket.
//
// The first till binds the socket (0600, in the user's runtime folder) and
// listens on it; a later start connects, says "show", waits briefly for the
// acknowledgement and ends. A socket file that nobody listens on is what a
// till that did not end cleanly leaves behind: it is replaced. Connecting,
// removing and binding happen under a lock file beside the socket, so two
// starts at the same moment cannot both become the first.
#include <glib-unix.h>
#include <glib.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "core/log.h"
#include "platform/file_lock.h"
#include "platform/paths.h"
#include "platform/unique_fd.h"
#include "shell/shell.h"

namespace tivra::till::shell {

namespace {

constexpr std::string_view log_target = "tivra_pos_lib::shell::single_instance";
constexpr std::string_view request_text = "show\n";
constexpr std::string_view ack_text = "ok\n";
constexpr int ack_wait_ms = 2000;
constexpr auto lock_wait = std::chrono::milliseconds(2000);

std::string errno_text(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// A short name for a folder that every build of the till computes alike
// (FNV-1a), so an updated till still finds the one that runs.
std::string folder_key(std::string_view folder) {
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : folder) hash = (hash ^ c) * 16777619u;
  char text[9];
  std::snprintf(text, sizeof(text), "%08x", hash);
  return text;
}

Result<sockaddr_un> socket_address(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  if (text.empty() || text.size() >= sizeof(address.sun_path))
    return error("the single-instance socket path is too long: " + text);
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

platform::UniqueFd new_socket() { return platform::UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)); }

// Whether a socket on the other end belongs to this user.
bool peer_is_this_user(int fd) {
  ucred peer{};
  socklen_t size = sizeof(peer);
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

enum class Reached { till, nobody };

// Asks a running till to come forward. `nobody` when no till listens there.
Result<Reached> ask_running_till(const sockaddr_un& address) {
  platform::UniqueFd fd = new_socket();
  if (!fd) return error(errno_text("the single-instance socket could not be made"));
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    if (errno == ECONNREFUSED || errno == ENOENT) return Reached::nobody;
    return error(errno_text("the running till could not be reached"));
  }
  if (!peer_is_this_user(fd.get())) return error("the single-instance socket belongs to another user");
  if (::send(fd.get(), request_text.data(), request_text.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(request_text.size()))
    return error(errno_text("the running till could not be asked to come forward"));
  // The acknowledgement only tells that the request arrived; a till that is
  // still starting reads it once its loop runs, so a late answer is no error.
  pollfd wait{fd.get(), POLLIN, 0};
  if (::poll(&wait, 1, ack_wait_ms) > 0) {
    char ack[8];
    (void)::recv(fd.get(), ack, sizeof(ack), 0);
  }
  return Reached::till;
}

Result<platform::UniqueFd> bind_listener(const std::filesystem::path& path, const sockaddr_un& address) {
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  ::unlink(path.c_str());  // the stale file of a till that is gone
  platform::UniqueFd fd = new_socket();
  if (!fd) return error(errno_text("the single-instance socket could not be made"));
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
    return error(errno_text("the single-instance socket could not be bound"));
  if (::chmod(path.c_str(), 0600) != 0 || ::listen(fd.get(), 8) != 0) {
    ::unlink(path.c_str());
    return error(errno_text("the single-instance socket could not be opened"));
  }
  return fd;
}

class UnixSocketInstance final : public SingleInstance {
 public:
  // A till that handed over owns nothing.
  UnixSocketInstance() = default;
  UnixSocketInstance(std::filesystem::path path, platform::UniqueFd fd) : path_(std::move(path)), fd_(std::move(fd)) {}
  ~UnixSocketInstance() override {
    for (const auto& [source, connection] : connections_) g_source_remove(source);
    connections_.clear();
    if (source_ != 0) g_source_remove(source_);
    if (fd_) {
      fd_.reset();
      ::unlink(path_.c_str());
    }
  }

  bool handed_over() const override { return !fd_; }

  void listen(std::function<void()> on_request) override {
    if (!fd_ || source_ != 0) return;
    on_request_ = std::move(on_request);
    source_ = g_unix_fd_add(fd_.get(), G_IO_IN, &UnixSocketInstance::accept_one, this);
  }

 private:
  // One later start, until its request line has arrived.
  struct Connection {
    platform::UniqueFd fd;
    std::string received;
  };
  struct ReadContext {
    UnixSocketInstance* self;
    guint source;
  };

  static gboolean accept_one(gint listener, GIOCondition, gpointer data) {
    auto* self = static_cast<UnixSocketInstance*>(data);
    platform::UniqueFd fd(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!fd) return G_SOURCE_CONTINUE;
    if (!peer_is_this_user(fd.get())) {
      log::warn(log_target, "a start of another user was turned away");
      return G_SOURCE_CONTINUE;
    }
    auto* context = new ReadContext{self, 0};
    context->source = g_unix_fd_add_full(
        G_PRIORITY_DEFAULT, fd.get(), static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
        &UnixSocketInstance::read_request, context, [](gpointer c) { delete static_cast<ReadContext*>(c); });
    self->connections_[context->source] = Connection{std::move(fd), {}};
    return G_SOURCE_CONTINUE;
  }

  // Reads what a later start sent; once the request line (or the end) is
  // there, acknowledges it and asks the running till to come forward.
  static gboolean read_request(gint fd, GIOCondition, gpointer data) {
    auto* context = static_cast<ReadContext*>(data);
    UnixSocketInstance* self = context->self;
    auto it = self->connections_.find(context->source);
    if (it == self->connections_.end()) return G_SOURCE_REMOVE;
    Connection& connection = it->second;
    char buffer[64];
    ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return G_SOURCE_CONTINUE;
    if (got > 0) connection.received.append(buffer, static_cast<std::size_t>(got));
    bool complete = connection.received.find('\n') != std::string::npos;
    if (got > 0 && !complete && connection.received.size() < 64) return G_SOURCE_CONTINUE;
    bool asked = connection.received.starts_with(request_text);
    if (asked) (void)::send(fd, ack_text.data(), ack_text.size(), MSG_NOSIGNAL);
    self->connections_.erase(it);  // closes the connection
    if (asked && self->on_request_) self->on_request_();
    return G_SOURCE_REMOVE;
  }

  std::filesystem::path path_;
  platform::UniqueFd fd_;
  guint source_ = 0;
  std::map<guint, Connection> connections_;
  std::function<void()> on_request_;
};

}  // namespace

Result<std::unique_ptr<SingleInstance>> SingleInstance::claim(const std::filesystem::path& socket_path) {
  auto address = socket_address(socket_path);
  if (!address.ok()) return std::move(address).take_error();
  std::error_code ignored;
  // A folder made here holds only this user's socket.
  if (std::filesystem::create_directories(socket_path.parent_path(), ignored))
    std::filesystem::permissions(socket_path.parent_path(), std::filesystem::perms::owner_all, ignored);

  // Only one start at a time may look and bind.
  std::filesystem::path lock_path = socket_path;
  lock_path += ".lock";
  const auto deadline = std::chrono::steady_clock::now() + lock_wait;
  std::optional<platform::FileLock> lock;
  while (!lock) {
    platform::FileLock::Attempt attempt{};
    auto taken = platform::FileLock::try_lock(lock_path, &attempt);
    if (!taken.ok()) return std::move(taken).take_error();
    if (attempt == platform::FileLock::Attempt::acquired) {
      lock.emplace(std::move(*taken));
    } else {
      if (std::chrono::steady_clock::now() > deadline) return error("another start holds the single-instance lock");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  auto reached = ask_running_till(*address);
  if (!reached.ok()) return std::move(reached).take_error();
  if (*reached == Reached::till) return std::unique_ptr<SingleInstance>(new UnixSocketInstance());
  auto listener = bind_listener(socket_path, *address);
  if (!listener.ok()) return std::move(listener).take_error();
  return std::unique_ptr<SingleInstance>(new UnixSocketInstance(socket_path, std::move(*listener)));
}

std::filesystem::path default_instance_socket() {
  // One till per user and data folder: tests give each till a folder of its
  // own, and must not hand over to each other.
  auto data_dir = platform::app_data_dir();
  std::string folder = data_dir ? data_dir->string() : std::string();
  std::string name = "tivra-" + folder_key(folder) + ".sock";
  // A socket's path must fit in the address (108 bytes with its end).
  constexpr std::size_t longest = sizeof(sockaddr_un{}.sun_path) - 1;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
    auto path = std::filesystem::path(runtime) / name;
    if (path.string().size() <= longest) return path;
  }
  if (data_dir) {
    auto path = *data_dir / "tivra.sock";
    if (path.string().size() <= longest) return path;
  }
  return std::filesystem::temp_directory_path() / ("tivra-" + std::to_string(::getuid())) / name;
}

}  // namespace tivra::till::shell
