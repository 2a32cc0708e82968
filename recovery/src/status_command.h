// The `status` command's answer: what the first screen of a run would
// offer, as one compact JSON object with its members in name order.
#pragma once

#include <cstdint>
#include <string>

#include "recovery/src/flow_link.h"

namespace tivra::recovery {

// `unsent` is the outbox count, 0 when it could not be taken.
std::string status_answer(const FirstScreenFacts& first, std::uint32_t unsent);

}  // namespace tivra::recovery
