// The commands' RestoreFlow over the flow library (recovery/flow), opening
// the given recovery window; built_in_flow (flow_link.h) is this with the
// window the program is built with.
#pragma once

#include <memory>

#include "recovery/src/flow_link.h"
#include "recovery/src/window_link.h"

namespace tivra::recovery {

std::unique_ptr<RestoreFlow> make_restore_flow(std::unique_ptr<WindowOpener> window);

}  // namespace tivra::recovery
