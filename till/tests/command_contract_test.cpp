// The till's command table against the product's command contract
// (contract/till-commands.json, which the page's types are checked against):
// a command the page may be told of but the till does not answer, or one the
// till answers that the contract does not name, fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/json_read.h"
#include "lib/subsystems.h"
#include "printing/commands/print_commands.h"
#include "safe_update/safe_update.h"
#include "shell/shell_commands.h"

namespace {

using namespace tivra;

std::set<std::string> contract_names() {
  std::ifstream file(TIVRA_TILL_COMMANDS_JSON);
  std::stringstream text;
  text << file.rdbuf();
  auto parsed = json::parse(text.str());
  if (!parsed.ok() || !parsed->is_object()) {
    ADD_FAILURE() << "the contract's list is not a JSON object: " TIVRA_TILL_COMMANDS_JSON;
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
      safe_update::new_safe_update(std::nullopt, "0.4.9", std::nullopt, std::nullopt, false, {}),
      printing::new_printing_state(), std::make_shared<till::DisplaySizeState>(pool)};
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
  const auto contract = contract_names();
  const auto table = table_names();
  ASSERT_FALSE(contract.empty());
  EXPECT_EQ(missing_from(table, contract), std::vector<std::string>{}) << "named by the contract, not in the table";
  EXPECT_EQ(missing_from(contract, table), std::vector<std::string>{}) << "in the table, not named by the contract";
}

}  // namespace
