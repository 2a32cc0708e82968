/*
 * Exercises the dispatcher from a call's arguments to its settled answer, for commands that run on
 * the main thread, on the pool and as coroutines. Most tests share one sample table and go through
 * TestApp::call, which pumps the main thread until the answer is in. The later ones call
 * dispatch_command directly, because they test what a single blocking call can't show: many calls
 * at once, a table destroyed under a running call, and a runtime stopped with a call still
 * waiting.
 */
#include "kernel/dispatcher.h"

#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <gtest/gtest.h>

#include <future>
#include <memory>

#include "core/json_write.h"
#include "kernel/args.h"
#include "kernel/tests/fake_shell.h"

namespace tivra::till {
namespace {

using testing::TestApp;

// Builds a table with commands for each way of running and each way of ending: a value, a refused
// argument, a thrown exception and a failure with its own code.
CommandTable sample_table() {
  CommandTable t;
  t.add_main("echo_text", [](App&, const Invoke& inv) {
    return Answer::value(json::string_literal(decode_string_arg(inv, "text")));
  });
  t.add_main("optional_bool", [](App&, const Invoke& inv) {
    auto b = decode_optional_bool_arg(inv, "includeAllSerial");
    return Answer::value(b ? (*b ? "true" : "false") : "null");
  });
  // The body answers "main" if it finds itself on the main thread, so a test that gets its own
  // text back also proves that the call ran elsewhere.
  t.add_pool("on_pool", [](App& app, const Invoke& inv) {
    return Answer::value(app.on_main_thread() ? "\"main\"" : json::string_literal(decode_string_arg(inv, "x")));
  });
  t.add_task("later", [](App app, Invoke inv) -> asio::awaitable<Answer> {
    // Decoded inside the coroutine, so a bad argument is raised while the task runs and must still
    // come back as an invalid-arguments answer.
    const auto n = decode_u32_arg(inv, "percent");
    asio::steady_timer timer(app.async(), std::chrono::milliseconds(5));
    co_await timer.async_wait(asio::use_awaitable);
    co_return Answer::value(std::to_string(n));
  });
  t.add_main("throws", [](App&, const Invoke&) -> Answer { throw std::runtime_error("it broke"); });
  t.add_task("task_throws", [](App, Invoke) -> asio::awaitable<Answer> {
    throw std::runtime_error("it broke later");
    // Never reached, but it makes the lambda a coroutine. Without it the exception would leave the
    // plain call that creates the task, not the awaited task this command is meant to test.
    co_return Answer::null();
  });
  t.add_main("refuses", [](App&, const Invoke&) { return Answer::failure("test.refused", "Command x not found"); });
  return t;
}

TEST(Dispatcher, AnswersAndRefusalsTable) {
  TestApp t;
  const CommandTable table = sample_table();
  struct Case {
    const char* command;
    const char* args;
    bool ok;
    const char* text;
  };
  // An absent required key is refused, while an optional one gives no value whether it is absent
  // or null. For u32, 110 passes but 110.0 is refused although it is whole, -10 is below the
  // range, and 4294967296 is 2^32, one past the largest value.
  const Case cases[] = {
      {"echo_text", R"({"text":"hi","extra":1})", true, R"("hi")"},
      {"echo_text", "{}", false,
       "invalid args `text` for command `echo_text`: command echo_text missing required key text"},
      {"echo_text", R"({"text":5})", false,
       "invalid args `text` for command `echo_text`: invalid type: integer `5`, expected a string"},
      {"Echo_text", "{}", false, "Command Echo_text not found"},
      {"nothing_here", "{}", false, "Command nothing_here not found"},
      {"optional_bool", R"({"includeAllSerial":null})", true, "null"},
      {"optional_bool", "{}", true, "null"},
      {"optional_bool", R"({"includeAllSerial":true})", true, "true"},
      {"optional_bool", R"({"includeAllSerial":"yes"})", false,
       "invalid args `includeAllSerial` for command `optional_bool`: invalid type: string \"yes\", expected a boolean"},
      {"on_pool", R"({"x":"pooled"})", true, R"("pooled")"},
      {"later", R"({"percent":110})", true, "110"},
      {"later", R"({"percent":110.0})", false,
       "invalid args `percent` for command `later`: invalid type: floating point `110.0`, expected u32"},
      {"later", R"({"percent":-10})", false,
       "invalid args `percent` for command `later`: invalid value: integer `-10`, expected u32"},
      {"later", R"({"percent":4294967296})", false,
       "invalid args `percent` for command `later`: invalid value: integer `4294967296`, expected u32"},
      {"throws", "{}", false, "it broke"},
  };
  for (const auto& c : cases) {
    const Answer a = t.call(table, c.command, c.args);
    EXPECT_EQ(a.ok, c.ok) << c.command << " " << c.args;
    EXPECT_EQ(a.text, c.text) << c.command << " " << c.args;
  }
}

// The page tells failures apart by their code: a command's own kind passes
// through untouched, even with words the dispatcher uses itself.
TEST(Dispatcher, EachFailureCarriesTheKindOfItsError) {
  TestApp t;
  const CommandTable table = sample_table();
  struct Case {
    const char* command;
    const char* args;
    const char* window;
    const char* code;
  };
  const Case cases[] = {
      {"nothing_here", "{}", "main", "command.notFound"},
      {"echo_text", R"({"text":"x"})", "customer-display", "command.notAllowed"},
      {"echo_text", "{}", "main", "command.invalidArgs"},
      {"later", R"({"percent":-10})", "main", "command.invalidArgs"},
      {"throws", "{}", "main", "command.failed"},
      {"task_throws", "{}", "main", "command.failed"},
      {"refuses", "{}", "main", "test.refused"},
  };
  for (const auto& c : cases) {
    const Answer a = t.call(table, c.command, c.args, c.window);
    EXPECT_FALSE(a.ok) << c.command;
    EXPECT_EQ(a.code, c.code) << c.command << " " << c.args << ": " << a.text;
  }
  EXPECT_EQ(t.call(table, "echo_text", R"({"text":"x"})").code, "");
}

// Permission depends on window and command together: the customer display may run a select but not
// an execute, and the print surface may not even select. The refused call names a command that
// exists with valid arguments, so only the window can be the cause.
TEST(Dispatcher, TillCommandsAreForWindowMainOnly) {
  TestApp t;
  const CommandTable table = sample_table();
  const Answer refused = t.call(table, "echo_text", R"({"text":"x"})", "customer-display");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.text, "echo_text not allowed on window customer-display");
  EXPECT_TRUE(window_may_call("customer-display", "plugin:sql|select"));
  EXPECT_FALSE(window_may_call("customer-display", "plugin:sql|execute"));
  EXPECT_FALSE(window_may_call("customer-display", "plugin:event|listen"));
  EXPECT_TRUE(window_may_call("main", "plugin:event|listen"));
  EXPECT_FALSE(window_may_call("print-surface", "plugin:sql|select"));
}

TEST(Dispatcher, ManyOverlappingTasksEachSettleOnce) {
  TestApp t;
  const CommandTable table = sample_table();
  std::atomic<int> answers{0};
  // A success adds 1 and a failure 100, so one failure among 50 calls gives 149 and can't pass for
  // the expected 50.
  for (int i = 0; i < 50; ++i)
    dispatch_command(t.app, table, Invoke{"later", json::Value{{"percent", i}}, "main"},
                     [&](Answer a) { answers += a.ok ? 1 : 100; });
  // Bounded at 400 rounds of up to 5 ms, about two seconds, so a lost answer fails the test and
  // doesn't hang it.
  for (int i = 0; i < 400 && answers.load() < 50; ++i) t.shell->pump(std::chrono::milliseconds(5));
  EXPECT_EQ(answers.load(), 50);
}

// A call that is still running when its table goes (the shell's copy of the
// table, at shutdown) keeps its command's body and what the body captured.
TEST(Dispatcher, ACallKeepsItsCommandAliveAfterItsTableIsGone) {
  for (RunKind kind : {RunKind::pool, RunKind::task}) {
    TestApp t;
    // The body blocks on this signal, which is given only after the table's scope has ended. That
    // guarantees the call is still unfinished when the table is destroyed.
    std::promise<void> table_gone;
    std::shared_future<void> gone = table_gone.get_future().share();
    auto captured = std::make_shared<std::string>("kept");
    std::weak_ptr<std::string> watch = captured;
    std::promise<Answer> answered;
    {
      CommandTable table;
      if (kind == RunKind::pool) {
        table.add_pool("held", [captured, gone](App&, const Invoke&) {
          gone.wait();
          return Answer::value(json::string_literal(*captured));
        });
      } else {
        table.add_task("held", [captured, gone](App, Invoke) -> asio::awaitable<Answer> {
          gone.wait();
          co_return Answer::value(json::string_literal(*captured));
        });
      }
      // Drops the test's own handle, leaving the command body as the owner of the string. From
      // here the weak pointer shows whether that body is still alive.
      captured.reset();
      dispatch_command(t.app, table, Invoke{"held", json::Value::object(), "main"},
                       [&](Answer a) { answered.set_value(std::move(a)); });
    }
    // The table is gone and the body can't have finished, so the string survives only if the
    // pending call holds the body itself.
    EXPECT_FALSE(watch.expired());
    table_gone.set_value();
    auto answer = answered.get_future();
    // Nothing pumps the shell here, so the reply has to arrive without the main-thread queue. The
    // wait is checked before get(), which would otherwise block forever on a lost answer.
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(answer.get().text, "\"kept\"");
  }
}

// A call still waiting when the till stops its runtime holds the
// application, which holds the runtime: the stop drops the call, so the
// application is freed once the last handle outside goes.
TEST(Dispatcher, StoppingTheRuntimeFreesTheCallsLeftWaiting) {
  auto t = std::make_unique<TestApp>();
  CommandTable table;
  table.add_task("waits", [](App app, Invoke) -> asio::awaitable<Answer> {
    asio::steady_timer timer(app.async(), std::chrono::hours(1));
    co_await timer.async_wait(asio::use_awaitable);
    co_return Answer::value("null");
  });
  dispatch_command(t->app, table, Invoke{"waits", json::Value::object(), "main"}, [](Answer) {});
  const WeakApp watch(t->app);
  // This extra handle keeps the runtime alive past the reset below, so the application must be
  // freed by the stop dropping the call and not by the runtime's own destruction.
  const auto runtime = t->runtime;
  // The TestApp destructor stops the runtime again, so stop() has to accept a second call.
  runtime->stop();
  t.reset();
  EXPECT_FALSE(watch.lock().has_value());
}

}  // namespace
}  // namespace tivra::till
