// The command dispatcher: the one way a page reaches the till's own code.
//
// A page calls a command by name with one JSON object of arguments; the
// dispatcher finds the command in the table, checks that the calling window
// may use it, and runs it on the main thread, as a task of the asynchronous
// runtime, or on the blocking pool. Each call is answered exactly once: with
// the command's value as compact JSON, or with an error text.
#pragma once

#include <asio/awaitable.hpp>
#include <asio/thread_pool.hpp>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_read.h"
#include "kernel/app.h"

namespace tivra::till {

// Becomes true once the page that made a call has gone (closed, or moved on
// to another document): nobody waits for the answer any more, so long work
// done for it may stop. The shell sets it; any thread may read it.
using PageGone = std::shared_ptr<const std::atomic<bool>>;

// One command call from a page.
struct Invoke {
  std::string command;
  json::Value args = json::Value::object();  // the arguments object
  std::string window;                        // label of the calling page
  PageGone page_gone;                        // null when the shell cannot tell
};

// A command's answer: its value as JSON text, or an error text that the page
// receives as a JSON string, with the error's kind beside it. The page tells
// failures apart by the kind, a stable name listed in the contract
// (contract/till-error-codes.json), and shows the text.
struct Answer {
  bool ok = true;
  std::string text;       // JSON value when ok, else the error's text
  bool withheld = false;  // the till is ending on this call's behalf: no answer is sent
  std::string code;       // the error's kind when not ok, such as "printer.stoppedPartway"

  static Answer value(std::string json) { return {true, std::move(json)}; }
  static Answer null() { return {true, "null"}; }
  static Answer failure(std::string code, std::string message) {
    return {false, std::move(message), false, std::move(code)};
  }
  static Answer none_as_the_till_ends() { return {true, {}, true}; }
};

// The kinds of failure the dispatcher itself answers, whatever the command.
namespace command_code {
inline constexpr const char* not_found = "command.notFound";
inline constexpr const char* not_allowed = "command.notAllowed";
inline constexpr const char* invalid_args = "command.invalidArgs";
// The call itself could not be read: no JSON, or no command named.
inline constexpr const char* unreadable = "command.unreadable";
// The command's work threw, or ended without an answer.
inline constexpr const char* failed = "command.failed";
}  // namespace command_code

// Settles one call. The shell's implementation may be called from any thread.
using Reply = std::function<void(Answer)>;

enum class RunKind {
  main,  // on the main thread, inside dispatch_command
  task,  // a coroutine on the asynchronous runtime
  pool,  // a task whose body runs on a blocking thread
  // Taken at once on the dispatching thread, in the order calls arrive, by a
  // body that settles the call later from a thread of its own choosing.
  queued,
};

using SyncBody = std::function<Answer(App&, const Invoke&)>;
using TaskBody = std::function<asio::awaitable<Answer>(App, Invoke)>;
using QueuedBody = std::function<void(App&, Invoke, Reply)>;

struct Command {
  std::string name;
  RunKind kind = RunKind::main;
  SyncBody sync;  // main and pool commands
  TaskBody task;  // task commands
  QueuedBody queued;
  // Whether the command's arguments may be logged; the PIN commands say no.
  bool loggable_args = true;
  // A pool command's own threads, for work that must not hold the shared
  // blocking pool; null: the runtime's blocking pool.
  std::shared_ptr<asio::thread_pool> own_pool;
};

class CommandTable {
 public:
  void add_main(std::string name, SyncBody body);
  void add_pool(std::string name, SyncBody body, bool loggable_args = true,
                std::shared_ptr<asio::thread_pool> own_pool = nullptr);
  void add_task(std::string name, TaskBody body);
  void add_queued(std::string name, QueuedBody body);

  // The command with exactly this name (case-sensitive), or null.
  const Command* find(std::string_view name) const;
  // The same, shared: a call keeps its command (and what its body captured)
  // alive while it runs, since a task may outlive the table it came from, a
  // copy the shell made, at shutdown.
  std::shared_ptr<const Command> find_shared(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  void add(Command command);
  std::map<std::string, std::shared_ptr<const Command>, std::less<>> commands_;
};

// Which commands a window may call. The till's own commands are for window
// "main" only; the shell's plug-in commands ("plugin:...") follow the
// permission lists of the application configuration.
bool window_may_call(std::string_view window, std::string_view command);

// Dispatches one call. Answers "Command <name> not found" for a name that is
// not in the table, and a refusal for a window that may not call it.
void dispatch_command(App& app, const CommandTable& table, Invoke invoke, Reply reply);

// "invalid args `<key>` for command `<name>`: <reason>"
std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason);

}  // namespace tivra::till
