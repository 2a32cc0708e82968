/*
 * Takes a call from lookup through the window check to the thread its command's kind asks for, and
 * brings its outcome back through one Reply. That Reply is wrapped first, so each path below may
 * answer without knowing whether another already did. Bodies run inside guarded or guarded_task,
 * which turn argument errors and other standard exceptions into failure answers. Table entries are
 * shared and const, so a running task can hold its command independently of the table.
 */
#include "kernel/dispatcher.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/post.hpp>
#include <atomic>
#include <fmt/format.h>

#include "kernel/args.h"
#include "kernel/permissions.h"

namespace tivra::till {

namespace {

// Makes sure a call is settled once, whatever path its command takes; a
// command that ends the till withholds its answer.
Reply settle_once(Reply reply) {
  // Both are shared because a std::function may be copied, and every copy must see the same flag.
  auto settled = std::make_shared<std::atomic<bool>>(false);
  auto shared = std::make_shared<Reply>(std::move(reply));
  return [settled, shared](Answer answer) {
    // The exchange lets exactly one of several racing threads through. A withheld answer also sets
    // the flag, so an answer that comes after it is dropped.
    if (!settled->exchange(true) && !answer.withheld) (*shared)(std::move(answer));
  };
}

// Runs a body and turns every failure into an answer: an argument error into
// the invalid-args text, anything else into its message. Bad input from a
// page never ends the process.
template <class F>
Answer guarded(const Invoke& invoke, F&& body) {
  try {
    return body();
  } catch (const ArgError& e) {
    return Answer::failure(command_code::invalid_args, invalid_args_text(e.key, invoke.command, e.what()));
  } catch (const std::exception& e) {
    return Answer::failure(command_code::failed, e.what());
  }
}

// Takes its parameters by value: the coroutine's frame outlives dispatch_command, and references
// to that function's locals would dangle. The body gets a copy of the call, so the command's name
// is still there for the error text.
asio::awaitable<Answer> guarded_task(std::shared_ptr<const Command> command, App app, Invoke invoke) {
  try {
    co_return co_await command->task(app, invoke);
  } catch (const ArgError& e) {
    co_return Answer::failure(command_code::invalid_args, invalid_args_text(e.key, invoke.command, e.what()));
  } catch (const std::exception& e) {
    co_return Answer::failure(command_code::failed, e.what());
  }
}

}  // namespace

std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason) {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason);
}

void CommandTable::add(Command command) {
  // Copied out first, because the same command is moved from in the next statement, where the
  // order of the arguments' evaluation is not fixed.
  auto name = command.name;
  // Adding a name again replaces the earlier command; a call that already holds the old one keeps
  // it.
  commands_.insert_or_assign(std::move(name), std::make_shared<const Command>(std::move(command)));
}

void CommandTable::add_main(std::string name, SyncBody body) {
  add(Command{.name = std::move(name), .kind = RunKind::main, .sync = std::move(body)});
}

void CommandTable::add_pool(std::string name, SyncBody body, bool loggable_args,
                            std::shared_ptr<asio::thread_pool> own_pool) {
  add(Command{.name = std::move(name),
              .kind = RunKind::pool,
              .sync = std::move(body),
              .loggable_args = loggable_args,
              .own_pool = std::move(own_pool)});
}

void CommandTable::add_task(std::string name, TaskBody body) {
  add(Command{.name = std::move(name), .kind = RunKind::task, .task = std::move(body)});
}

void CommandTable::add_queued(std::string name, QueuedBody body) {
  add(Command{.name = std::move(name), .kind = RunKind::queued, .queued = std::move(body)});
}

// The pointer does not own the command: it is valid only while the table, or some other holder,
// keeps the entry.
const Command* CommandTable::find(std::string_view name) const { return find_shared(name).get(); }

std::shared_ptr<const Command> CommandTable::find_shared(std::string_view name) const {
  auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : it->second;
}

std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> out;
  for (const auto& [name, _] : commands_) out.push_back(name);
  return out;
}

// For example, "customer-display" is refused "log_client_event" but may call "plugin:sql|select",
// which its permission list names.
bool window_may_call(std::string_view window, std::string_view command) {
  if (command.starts_with("plugin:")) return shell_command_permitted(window, command);
  return window == "main";
}

void dispatch_command(App& app, const CommandTable& table, Invoke invoke, Reply reply) {
  reply = settle_once(std::move(reply));
  std::shared_ptr<const Command> command = table.find_shared(invoke.command);
  if (command == nullptr) {
    reply(Answer::failure(command_code::not_found, fmt::format("Command {} not found", invoke.command)));
    return;
  }
  if (!window_may_call(invoke.window, invoke.command)) {
    reply(Answer::failure(command_code::not_allowed,
                          fmt::format("{} not allowed on window {}", invoke.command, invoke.window)));
    return;
  }
  // Arguments of another kind, such as null or an array, become an empty object, so a required
  // argument is reported as missing and bodies can rely on an object.
  if (!invoke.args.is_object()) invoke.args = json::Value::object();
  switch (command->kind) {
    case RunKind::main:
      // The body finishes before dispatch_command returns, so borrowing the app and the call by
      // reference is enough here.
      reply(guarded(invoke, [&] { return command->sync(app, invoke); }));
      return;
    case RunKind::pool: {
      asio::thread_pool& pool = command->own_pool ? *command->own_pool : app.blocking();
      // The call keeps its body, not the command: the command holds its own
      // pool, which must never be let go of on one of its threads.
      asio::post(pool, [body = command->sync, app, invoke = std::move(invoke), reply]() mutable {
        reply(guarded(invoke, [&] { return body(app, invoke); }));
      });
      return;
    }
    case RunKind::queued: {
      // The body receives a copy of the call, since guarded still needs the command's name if the
      // body throws.
      const Invoke& call = invoke;
      Answer refused = guarded(call, [&] {
        command->queued(app, invoke, reply);
        // Marks that the body took the call without throwing; the real answer comes later through
        // its own copy of the reply.
        return Answer::none_as_the_till_ends();
      });
      // The marker must not reach the reply: it would settle the call, and the body's later answer
      // would be lost. Only a failure is sent from here.
      if (!refused.withheld) reply(std::move(refused));
      return;
    }
    case RunKind::task:
      asio::co_spawn(app.async(), guarded_task(command, app, std::move(invoke)),
                     [reply](std::exception_ptr e, Answer answer) {
                       // Reached when something other than a std::exception escapes guarded_task;
                       // the answer then holds no result of the command.
                       if (e) reply(Answer::failure(command_code::failed, "the command ended unexpectedly"));
                       else reply(std::move(answer));
                     });
      return;
  }
}

}  // namespace tivra::till
