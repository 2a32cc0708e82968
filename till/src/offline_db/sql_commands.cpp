#include "offline_db/sql_commands.h"

#include <asio/thread_pool.hpp>
#include <optional>

#include "core/log.h"
#include "lib/args.h"
#include "lib/command_answer.h"
#include "platform/paths.h"

namespace tivra::till {

namespace {

using offline_db::SqlBridge;

constexpr const char* log_target = "tivra_pos_lib::offline_db";

// The bridge, and which page's transaction is open on it. Used only on the
// database's own thread, which runs one call at a time.
struct SqlPlugin {
  explicit SqlPlugin(std::shared_ptr<SqlBridge> b) : bridge(std::move(b)) {}

  // Before a call of `page`: rolls back the transaction of a page that has
  // gone, and answers why a call that belonged to it is refused.
  std::optional<std::string> settle_transaction_for(const PageGone& page);
  // After a call of `page`: a transaction the call opened is the page's.
  void note_transaction_of(const PageGone& page, bool open_before);

  std::shared_ptr<SqlBridge> bridge;
  // The page whose transaction is open (null: none, or a shell that cannot
  // tell pages apart), and the last page whose transaction was rolled back
  // for it.
  PageGone transaction_page;
  PageGone abandoned_page;
};

std::optional<std::string> SqlPlugin::settle_transaction_for(const PageGone& page) {
  if (transaction_page && !bridge->in_transaction()) transaction_page = nullptr;
  if (transaction_page && transaction_page->load()) {
    if (auto ended = bridge->roll_back(); !ended) {
      log::error(log_target, "the transaction of a page that has gone could not be rolled back: " + ended.error());
    } else {
      log::warn(log_target, "a page went with its transaction open: what it wrote in it is rolled back");
      abandoned_page = std::exchange(transaction_page, nullptr);
    }
  }
  if (page && page == abandoned_page) return "the statement was stopped: the page that asked for it has gone";
  return std::nullopt;
}

void SqlPlugin::note_transaction_of(const PageGone& page, bool open_before) {
  if (!bridge->in_transaction()) transaction_page = nullptr;
  else if (!open_before) transaction_page = page;
}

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

SyncBody statement_command(std::shared_ptr<SqlPlugin> plugin, Op op) {
  return [plugin, op](App& app, const Invoke& invoke) {
    auto db = decode_string_arg(invoke, "db");
    auto query = decode_string_arg(invoke, "query");
    auto values = read_values(invoke);
    if (auto refused = plugin->settle_transaction_for(invoke.page_gone)) return Answer::failure(*refused);
    auto stop = stop_check(app, invoke.page_gone);
    auto& bridge = *plugin->bridge;
    const bool open_before = bridge.in_transaction();
    auto rows = op == Op::select ? bridge.select(db, query, values, stop) : bridge.execute(db, query, values, stop);
    plugin->note_transaction_of(invoke.page_gone, open_before);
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
  auto plugin = std::make_shared<SqlPlugin>(std::move(bridge));
  table.add_pool(
      "plugin:sql|load",
      [plugin](App& app, const Invoke& invoke) {
        auto db = decode_string_arg(invoke, "db");
        // The migrations serve every page, so only the till's shutdown stops them.
        return answer_of(plugin->bridge->load(db, stop_check(app, nullptr)), json_as_is);
      },
      true, database_thread);
  table.add_pool("plugin:sql|select", statement_command(plugin, Op::select), true, database_thread);
  table.add_pool("plugin:sql|execute", statement_command(plugin, Op::execute), true, database_thread);
}

void register_sql_commands(CommandTable& table) {
  offline_db::SqlBridgeOptions options;
  options.data_folder = [] { return platform::app_data_dir(); };
  register_sql_commands(table, std::make_shared<SqlBridge>(std::move(options)));
}

}  // namespace tivra::till
