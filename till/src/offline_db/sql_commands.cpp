#include "offline_db/sql_commands.h"

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <sqlite3.h>

#include <mutex>
#include <optional>
#include <set>

#include "core/log.h"
#include "kernel/args.h"
#include "kernel/command_answer.h"
#include "offline_db/sql_queue.h"
#include "platform/paths.h"

namespace tivra::till {

namespace {

// The statement values: a list, absent when there are none.
json::Value read_values(const Invoke& invoke) {
  const json::Value* v = arg_member(invoke, "values");
  if (v == nullptr || v->is_null()) return json::Value::array();
  if (!v->is_array()) throw ArgError("values", json::invalid_type_text(*v, "a sequence"));
  return *v;
}

// A call ends early when the till shuts down (the command table, and with it
// the database's thread, is let go of only after that thread has finished)
// and, for a statement, when the page that asked has gone.
offline_db::StopCheck stop_check(const App& app, PageGone page_gone) {
  return [app, page_gone = std::move(page_gone)]() -> Result<void> {
    if (app.stopping()) return error("the till is shutting down");
    if (page_gone && page_gone->load()) return error("the page that asked for it has gone");
    return {};
  };
}

enum class Op { select, execute };

Answer run_statement(offline_db::SqlBridge& bridge, Op op, const App& app, const Invoke& invoke, const std::string& db,
                     const std::string& query, const json::Value& values) {
  auto stop = stop_check(app, invoke.page_gone);
  auto rows = op == Op::select ? bridge.select(db, query, values, stop) : bridge.execute(db, query, values, stop);
  return answer_of(std::move(rows), json_as_is);
}

// The till's own window: every call through the queue of the one writing
// connection.
QueuedBody till_statement(std::shared_ptr<SqlQueue> queue, Op op) {
  return [queue, op](App& app, Invoke invoke, Reply reply) {
    auto db = decode_string_arg(invoke, "db");
    auto query = decode_string_arg(invoke, "query");
    auto values = read_values(invoke);
    const auto control = transaction_control_of(query);
    PageGone page = invoke.page_gone;
    // The call holds the bridge, never the queue: the queue is let go of
    // off its own thread.
    auto run = [bridge = queue->bridge(), op, app, invoke = std::move(invoke), db = std::move(db),
                query = std::move(query),
                values = std::move(values)] { return run_statement(*bridge, op, app, invoke, db, query, values); };
    queue->submit(SqlCall{std::move(page), control, std::move(run), std::move(reply)});
  };
}

// The other windows (the customer display) read through a connection of
// their own on a thread of their own, so that the till's calls never wait
// behind theirs; each page has one call in flight at a time, so that no
// number of displays makes the others wait long.
struct DisplayReads {
  DisplayReads(std::shared_ptr<SqlQueue> till_queue, std::shared_ptr<offline_db::SqlBridge> reading)
      : till(std::move(till_queue)), reader(std::move(reading)) {}
  ~DisplayReads() {
    thread.stop();
    thread.join();
  }
  // Takes the page's call unless one of its calls is in flight.
  bool take(const Invoke& invoke);
  void answered(const Invoke& invoke);

  std::shared_ptr<SqlQueue> till;
  std::shared_ptr<offline_db::SqlBridge> reader;
  asio::thread_pool thread{1};
  std::mutex mutex;
  // The pages with a call in flight: by their presence flag, or by window
  // label where the shell cannot tell pages apart.
  std::set<std::pair<const void*, std::string>> in_flight;
};

std::pair<const void*, std::string> page_key(const Invoke& invoke) {
  return {invoke.page_gone.get(), invoke.page_gone ? std::string() : invoke.window};
}

bool DisplayReads::take(const Invoke& invoke) {
  std::lock_guard lock(mutex);
  return in_flight.insert(page_key(invoke)).second;
}

void DisplayReads::answered(const Invoke& invoke) {
  std::lock_guard lock(mutex);
  in_flight.erase(page_key(invoke));
}

Answer one_in_flight() {
  return Answer::failure(
      offline_db::sql_code::busy,
      offline_db::sqlite_error_text(
          "the statement was refused: this window has a call in flight already; ask again once it is answered",
          SQLITE_BUSY));
}

// The reading connection opens the file that the till's connection has made
// and migrated: its first load waits for that one.
Answer load_for_display(DisplayReads& reads, const App& app, const std::string& db) {
  auto opened = reads.reader->load(db, stop_check(app, nullptr));
  if (opened.ok()) return answer_of(std::move(opened), json_as_is);
  if (auto migrated = reads.till->bridge()->load(db, stop_check(app, nullptr)); !migrated.ok()) {
    return answer_of(std::move(migrated), json_as_is);
  }
  return answer_of(reads.reader->load(db, stop_check(app, nullptr)), json_as_is);
}

// A page loads the database once; the display's reader opens once the till's
// connection has, whichever page loaded it.
Answer read_for_display(DisplayReads& reads, const App& app, const Invoke& invoke, const std::string& db,
                        const std::string& query, const json::Value& values) {
  if (!reads.reader->loaded() && reads.till->bridge()->loaded()) (void)reads.reader->load(db, stop_check(app, nullptr));
  return run_statement(*reads.reader, Op::select, app, invoke, db, query, values);
}

QueuedBody display_call(std::shared_ptr<DisplayReads> reads, bool loading) {
  return [reads, loading](App& app, Invoke invoke, Reply reply) {
    auto db = decode_string_arg(invoke, "db");
    std::string query = loading ? std::string() : decode_string_arg(invoke, "query");
    json::Value values = loading ? json::Value::array() : read_values(invoke);
    if (!reads->take(invoke)) {
      reply(one_in_flight());
      return;
    }
    asio::post(reads->thread, [raw = reads.get(), loading, app, invoke = std::move(invoke), db = std::move(db),
                               query = std::move(query), values = std::move(values), reply = std::move(reply)] {
      Answer answer =
          loading ? load_for_display(*raw, app, db) : read_for_display(*raw, app, invoke, db, query, values);
      raw->answered(invoke);
      reply(std::move(answer));
    });
  };
}

// Each command goes the till's way or the display's, by the calling window.
QueuedBody by_window(QueuedBody till, QueuedBody display) {
  return [till = std::move(till), display = std::move(display)](App& app, Invoke invoke, Reply reply) {
    if (invoke.window == "main") till(app, std::move(invoke), std::move(reply));
    else display(app, std::move(invoke), std::move(reply));
  };
}

offline_db::SqlBridgeOptions reader_options(const offline_db::SqlBridgeOptions& till) {
  offline_db::SqlBridgeOptions options = till;
  options.reader = true;
  options.read_budget = till.display_budget;
  options.before_lock_wait = nullptr;
  return options;
}

}  // namespace

void register_sql_commands(CommandTable& table, std::shared_ptr<offline_db::SqlBridge> bridge,
                           SqlQueueOptions queue_options) {
  auto reader = std::make_shared<offline_db::SqlBridge>(reader_options(bridge->options()));
  // The reader is cut short when the till's connection waits for its lock: a
  // commit then waits for no read of a display's, which asks again.
  bridge->before_lock_wait([weak = std::weak_ptr(reader)] {
    if (auto r = weak.lock()) r->interrupt();
  });
  auto queue = std::make_shared<SqlQueue>(std::move(bridge), queue_options);
  auto reads = std::make_shared<DisplayReads>(queue, reader);
  auto till_load = [queue](App& app, Invoke invoke, Reply reply) {
    auto db = decode_string_arg(invoke, "db");
    // The migrations serve every page, so only the till's shutdown stops them.
    queue->post([bridge = queue->bridge(), app, db = std::move(db), reply = std::move(reply)] {
      reply(answer_of(bridge->load(db, stop_check(app, nullptr)), json_as_is));
    });
  };
  table.add_queued("plugin:sql|load", by_window(std::move(till_load), display_call(reads, true)));
  table.add_queued("plugin:sql|select", by_window(till_statement(queue, Op::select), display_call(reads, false)));
  table.add_queued("plugin:sql|execute", till_statement(queue, Op::execute));
}

void register_sql_commands(CommandTable& table) {
  offline_db::SqlBridgeOptions options;
  options.data_folder = [] { return platform::app_data_dir(); };
  register_sql_commands(table, std::make_shared<offline_db::SqlBridge>(std::move(options)));
}

}  // namespace tivra::till
