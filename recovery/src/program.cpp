// The whole program: the command line read, the data folder found, the
// machine built on Linux with the restore flow linked in, the command run.
#include "recovery/src/commands.h"
#include "recovery/src/platform/linux_platform.h"
#include "recovery/src/recovery_log.h"
#include "recovery/src/server_health.h"

namespace tivra::recovery {

int recovery_main(const std::vector<std::string>& args) {
  auto parsed = parse_arguments(args);
  const auto data_dir = data_folder();
  if (!parsed) {
    if (data_dir) append_recovery_log(*data_dir, parsed.error().message());
    else print_error(parsed.error().message());
    return 1;
  }
  if (!data_dir) {
    print_error("this machine's data folder cannot be found");
    return 1;
  }
  auto flow = built_in_flow();
  Machine machine{.platform = std::make_shared<LinuxPlatform>(*data_dir),
                  .flow = flow.get(),
                  .server_check = [](const std::string& version) { return check_server(version); }};
  return run_command(*parsed, machine);
}

}  // namespace tivra::recovery
