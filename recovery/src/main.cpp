// tivra-recovery: the till's recovery tool (backup before an update, watch
// the new version's first start, restore or revert, export unsent sales).
#include <string>
#include <vector>

#include "recovery/src/commands.h"

int main(int argc, char** argv) {
  // Linux hands the arguments over already split; the Windows command-line
  // splitting (split_command_line) is only for a single line of text.
  std::vector<std::string> args(argv, argv + argc);
  return tivra::recovery::recovery_main(args);
}
