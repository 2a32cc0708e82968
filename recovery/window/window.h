// The recovery tool's own window: opened in the user's language, drawn in
// software (SDL2 for the window, its events and frame buffer; Cairo and the
// till's text layer for the drawing), with the flow's screens arriving
// through a ScreenSink from any thread and every user action handed back to
// the flow. `open_window` runs the event loop on the calling (main) thread
// until the window closes.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "core/result.h"
#include "recovery/flow/context.h"
#include "recovery/window/texts.h"
#include "recovery/window/window_state.h"

namespace tivra::recovery::window {

struct WindowOptions {
  std::optional<Lang> language;  // none: the user's locale
  ContextPtr context;
  // Starts the flow worker with the window's sink (the automatic restore).
  std::function<void(SinkPtr)> start_worker;
  // The progress window closes this long after its first Done screen.
  std::optional<std::chrono::milliseconds> auto_close;
  // The clock of the animations and the auto close; empty: steady_clock.
  SteadyClock clock;
  // Every action goes here; empty: the flow's handle_action. Tests hand a
  // recorder in.
  std::function<void(Action, const SinkPtr&)> act;
  // Called on the window thread after each frame reached the screen, with
  // the screen it shows: tests wait on it before they click.
  std::function<void(const Screen&)> presented;
};

// Blocks until the window closed; done then, else why it could not open or
// its loop failed.
Result<void> open_window(WindowOptions options);

// "ar…" gives Arabic, "fr…" French, anything else English (case-insensitive).
Lang parse_language(std::string_view text);
// The registry's LocaleName of "Control Panel\International", else LANG.
Lang user_language();

}  // namespace tivra::recovery::window
