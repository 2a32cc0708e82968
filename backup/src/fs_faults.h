// The one step every file call of the backup library takes first: counting
// the call, running the test's hook, and answering the errno a test planned
// for it (fs.h says how tests plan them).
#pragma once

#include <filesystem>

#include "backup/src/fs.h"

namespace tivra::backup::fs {

// Counts a call of `op` on `path` (empty for calls on an open descriptor)
// and answers the errno planned for it, or 0. `creates` counts the call as
// a change of the disk although its kind is not one.
int injected(Op op, const std::filesystem::path& path = {}, bool creates = false);

}  // namespace tivra::backup::fs
