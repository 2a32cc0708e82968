#include "printing/commands/discovery_commands.h"

#include "kernel/args.h"
#include "printing/transport/discovery.h"

namespace tivra::printing {

void register_discovery_commands(till::CommandTable& table) {
  // Discovery blocks on device listings and the mDNS wait: the blocking pool.
  table.add_pool("discover_printers", [](till::App&, const till::Invoke& invoke) {
    const bool include_all = till::decode_optional_bool_arg(invoke, "includeAllSerial").value_or(false);
    return till::Answer::value(serialize_discovered_printers(discover_printers(include_all)));
  });
  table.add_pool("discover_system_printers", [](till::App&, const till::Invoke&) {
    return till::Answer::value(serialize_discovered_printers(enum_system_printers()));
  });
}

}  // namespace tivra::printing
