/*
 * Hands out a fresh configuration filled entirely from the header's member defaults.
 */
#include "kernel/app_config.h"

namespace tivra::till {

AppContext generate_app_context() { return AppContext{}; }

}  // namespace tivra::till
