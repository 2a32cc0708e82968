#include "offline_db/sql_commands.h"

#include <asio/thread_pool.hpp>

#include "lib/args.h"
#include "lib/command_answer.h"
#include "platform/paths.h"

namespace tivra::till {

namespace {

using offline_db::SqlBridge;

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
  return [app, page_gone = std::move(page_gone)]() -> std::optional<std::string> {
    if (app.stopping()) return "the till is shutting down";
    if (page_gone && page_gone->load()) return "the page that asked for it has gone";
    return std::nullopt;
  };
}

enum class Op { select, execute };

SyncBody statement_command(std::shared_ptr<SqlBridge> bridge, Op op) {
  return [bridge, op](App& app, const Invoke& invoke) {
    auto db = decode_string_arg(invoke, "db");
    auto query = decode_string_arg(invoke, "query");
    auto values = read_values(invoke);
    auto stop = stop_check(app, invoke.page_gone);
    auto rows = op == Op::select ? bridge->select(db, query, values, stop) : bridge->execute(db, query, values, stop);
    return answer_of(std::move(rows), json_as_is);
  };
}

}  // namespace

void register_sql_commands(CommandTable& table, std::shared_ptr<SqlBridge> bridge) {
  // The calls run one at a time, in the order they arrive, on a thread of
  // the database's own: a call is handed to it and its answer back to the
  // page, two hand-overs between threads. Through the runtime's tasks and a
  // strand on the shared blocking pool it took four, each a wake-up that a
  // busy till makes wait, and the grid asks for a page as the cashier types.
  const auto database_thread = std::make_shared<asio::thread_pool>(1);
  table.add_pool(
      "plugin:sql|load",
      [bridge](App& app, const Invoke& invoke) {
        auto db = decode_string_arg(invoke, "db");
        // The migrations serve every page, so only the till's shutdown stops them.
        return answer_of(bridge->load(db, stop_check(app, nullptr)), json_as_is);
      },
      true, database_thread);
  table.add_pool("plugin:sql|select", statement_command(bridge, Op::select), true, database_thread);
  table.add_pool("plugin:sql|execute", statement_command(bridge, Op::execute), true, database_thread);
}

void register_sql_commands(CommandTable& table) {
  offline_db::SqlBridgeOptions options;
  options.data_folder = [] { return platform::app_data_dir(); };
  register_sql_commands(table, std::make_shared<SqlBridge>(std::move(options)));
}

}  // namespace tivra::till
