// The exit code a flow run ends the program with, read off its last screen,
// and the screen's diagnostic form that the program writes for the screens
// a run should never end on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "recovery/flow/screen.h"

namespace tivra::recovery {

// `Failed { backup: None, message: "no backup" }`: the variant's name and its
// fields in braces, texts in double quotes.
std::string screen_diagnostic(const Screen& screen);

// Done and AlreadyInstalled 0, Unsent 2, NoBackup 3, TooOld 4, NeedsSignIn
// and Confirm 5, InstallerMissing 6, StillRunning 21, RestoreRunning 23.
// Checking, Ready, Working and Failed write their diagnostic form and a line
// feed to standard error and give 1.
std::uint32_t exit_code_for_screen(const Screen& screen);

// Why a run ended where nobody sees a window: for NoBackup, AlreadyInstalled
// and InstallerMissing, whose codes alone say too little.
std::optional<std::string> windowless_reason(const Screen& screen);

// exit_code_for_screen for a run without a window, which first writes the
// windowless reason, when there is one, to standard error.
std::uint32_t windowless_exit_code(const Screen& screen);

}  // namespace tivra::recovery
