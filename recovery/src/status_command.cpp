/*
 * Turns the facts of the first screen into JSON text: an error member for a failed screen, the
 * backup's details when one is offered, and hasBackup in either case.
 */
#include "recovery/src/status_command.h"

#include <nlohmann/json.hpp>

namespace tivra::recovery {

std::string status_answer(const FirstScreenFacts& first, std::uint32_t unsent) {
  nlohmann::json answer = nlohmann::json::object();  // members sorted by name
  answer["hasBackup"] = first.kind == FirstScreenFacts::Kind::offered && first.backup.has_value();
  if (first.kind == FirstScreenFacts::Kind::failed) answer["error"] = first.error;
  if (answer["hasBackup"] == true) {
    answer["createdAt"] = format_local_rfc3339(first.backup->saved_at);
    answer["installerOnDisk"] = first.backup->installer_on_disk;
    answer["outboxUnsent"] = unsent;
    answer["version"] = first.backup->version;
  }
  // Text that is not valid UTF-8 gets replacement characters here; the default handler would
  // throw.
  return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tivra::recovery
