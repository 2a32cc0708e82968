// The recovery tool's entry: runs one parsed Command on the data folder and
// answers the process's exit code. What a caller reads goes to standard
// output (the status answer, the backup report, the export folder); what a
// person reads goes to standard error and the recovery log.
#pragma once

#include <memory>

#include "recovery/src/backup_command.h"
#include "recovery/src/cli.h"
#include "recovery/src/flow_link.h"
#include "recovery/src/platform/platform.h"
#include "recovery/src/wait_clock.h"

namespace tivra::recovery {

struct Machine {
  std::shared_ptr<Platform> platform;
  RestoreFlow* flow = nullptr;
  ServerCheckFn server_check;
  WaitClock clock;
  backup::FreeSpaceQuery free_space = backup::volume_free_space;
};

int run_command(const Command& command, Machine& machine);

// The whole program (program.cpp, where the restore flow is linked in):
// parses the arguments, finds the data folder, builds the machine and runs
// the command.
int recovery_main(const std::vector<std::string>& args);

}  // namespace tivra::recovery
