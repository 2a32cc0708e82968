// One frame of the recovery window drawn into the canvas: the page geometry
// (content column, vertical placement, the button bar, scrolling with fades
// and a scroll bar), the buttons in each of their states, the checking view,
// and the hit regions that input uses until the next frame. Presenting the
// canvas on the screen is the window's job.
#pragma once

#include <optional>
#include <vector>

#include "recovery/window/paint.h"
#include "recovery/window/view.h"

namespace tivra::recovery::window {

struct HitRegion {
  float x = 0, y = 0, width = 0, height = 0;  // logical, window coordinates
  Action action;
  bool focusable = false;  // buttons; keypad keys are not
};

struct FrameInput {
  const Screen& screen;
  Lang lang = Lang::English;
  float time = 0;  // animation seconds since the window state was built
  std::optional<Action> hovered, pressed, focused;
  float scroll_offset = 0;
};

struct FrameResult {
  std::vector<HitRegion> regions;  // enabled buttons in order, then keypad keys
  float max_scroll = 0;
};

// Buttons of a frame inside the button area: one row when they fit in the
// column, else stacked as wide as the column.
struct ButtonBox {
  float x = 0, y = 0, width = 0;
};
struct ButtonRow {
  std::vector<ButtonBox> boxes;
  float height = 0;
};
ButtonRow place_buttons(const std::vector<std::pair<float, ButtonStyle>>& widths, float column, bool right_to_left);

// The canvas holds the window's physical size and scale factor.
FrameResult draw_frame(Canvas& canvas, TextCache& cache, const Logo& logo, const FrameInput& input);

// The first region holding the point (right and bottom edges excluded).
std::optional<Action> hit_test(const std::vector<HitRegion>& regions, float x, float y);

}  // namespace tivra::recovery::window
