// The till's command table against the product's command contract
// (contract/till-commands.json, which the page's types are checked against):
// a command the page may be told of but the till does not answer, or one the
// till answers that the contract does not name, fails here; and so does a
// kind of failure the till answers that the contract's list of kinds
// (contract/till-error-codes.json) does not name, or one it names that no
// error of the till carries.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/subsystems.h"
#include "core/json_read.h"
#include "core/result.h"
#include "downloads/downloads.h"
#include "offline_db/database.h"
#include "printing/commands/print_commands.h"
#include "printing/document_html/html_print.h"
#include "printing/errors/printer_error.h"
#include "safe_update/commands.h"
#include "safe_update/safe_update.h"
#include "shell/pages.h"
#include "shell/shell_commands.h"

namespace {

using namespace tivra;

std::set<std::string> listed_names(const char* list) {
  std::ifstream file(list);
  std::stringstream text;
  text << file.rdbuf();
  auto parsed = json::parse(text.str());
  if (!parsed.ok() || !parsed->is_object()) {
    ADD_FAILURE() << "the contract's list is not a JSON object: " << list;
    return {};
  }
  std::set<std::string> names;
  for (const auto& [name, purpose] : parsed->items()) names.insert(name);
  return names;
}

// The table as the till starts with it: its subsystems' commands and the
// shell's plug-in commands.
std::set<std::string> table_names() {
  // The pool first: the table's commands hold a strand on it, so it must
  // outlive them.
  asio::thread_pool pool(1);
  till::CommandTable table;
  const till::TillStates states{
      nullptr, safe_update::new_safe_update(std::nullopt, "0.4.9", std::nullopt, std::nullopt, false, {}),
      printing::new_printing_state({}), std::make_shared<till::DisplaySizeState>(pool)};
  till::register_commands(table, states);
  till::shell::register_shell_commands(table);
  const std::vector<std::string> names = table.names();
  return {names.begin(), names.end()};
}

std::vector<std::string> missing_from(const std::set<std::string>& from, const std::set<std::string>& names) {
  std::vector<std::string> missing;
  for (const auto& name : names)
    if (!from.contains(name)) missing.push_back(name);
  return missing;
}

TEST(CommandContract, TheTableAnswersExactlyTheCommandsTheContractNames) {
  const auto contract = listed_names(TIVRA_TILL_COMMANDS_JSON);
  const auto table = table_names();
  ASSERT_FALSE(contract.empty());
  EXPECT_EQ(missing_from(table, contract), std::vector<std::string>{}) << "named by the contract, not in the table";
  EXPECT_EQ(missing_from(contract, table), std::vector<std::string>{}) << "in the table, not named by the contract";
}

// Every kind a failure of the till may carry: the dispatcher's, the one of a
// failure no module named, and each module's.
std::set<std::string> till_error_codes() {
  namespace command_code = till::command_code;
  std::set<std::string> codes{command_code::not_found,  command_code::not_allowed, command_code::invalid_args,
                              command_code::unreadable, command_code::failed,      failed_code};
  for (const auto& code : printing::printer_error_codes()) codes.insert(code);
  for (const char* code :
       {printing::print_code::empty_document, printing::print_code::no_surface, printing::print_code::failed,
        offline_db::sql_code::busy, offline_db::sql_code::constraint, offline_db::sql_code::aborted,
        offline_db::sql_code::failed, till::shell::window_code::closed, till::shell::window_code::unsupported,
        safe_update::update_code::no_data_dir, safe_update::update_code::under_way, downloads::download_code::no_folder,
        downloads::download_code::failed})
    codes.insert(code);
  return codes;
}

TEST(CommandContract, TheTillsKindsOfFailureAreExactlyTheKindsTheContractNames) {
  const auto contract = listed_names(TIVRA_TILL_ERROR_CODES_JSON);
  const auto till = till_error_codes();
  ASSERT_FALSE(contract.empty());
  EXPECT_EQ(missing_from(till, contract), std::vector<std::string>{}) << "named by the contract, carried by no error";
  EXPECT_EQ(missing_from(contract, till), std::vector<std::string>{})
      << "carried by an error, not named by the contract";
}

}  // namespace
