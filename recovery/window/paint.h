// The screen painter: the elements of a ScreenView drawn top-down in the
// content column (mirrored for right-to-left text), with the spinner of the
// current step and the wave of the PIN dots while a PIN is checked; it
// records where the enabled keypad keys are. Also the drawing primitives the
// frame uses for its buttons and the checking view. Lengths are logical
// pixels; every primitive scales by the canvas's scale factor.
#pragma once

#include <cairo.h>

#include <optional>
#include <utility>
#include <vector>

#include "recovery/window/canvas.h"
#include "recovery/window/colour.h"
#include "recovery/window/view.h"

namespace tivra::recovery::window {

struct KeyRegion {
  float x = 0, y = 0, width = 0, height = 0;
  Action action;
};

struct PaintState {
  std::vector<KeyRegion>& keys;  // appended to
  std::optional<Action> hovered;
  std::optional<Action> pressed;
  float time = 0;  // animation seconds
  bool right_to_left = false;
};

// The logo, decoded once: a square premultiplied image.
struct Logo {
  cairo_surface_t* image = nullptr;
  int size = 0;
};

// round() of the frame and the painter: halves away from zero.
float round_half_away(float v);

void paint_elements(Canvas& canvas, TextCache& cache, const Logo& logo, const std::vector<Element>& elements,
                    float left, float width, float top, PaintState& state);

using Point = std::pair<float, float>;

void fill_circle(Canvas& c, float cx, float cy, float r, Rgba colour);
void stroke_circle(Canvas& c, float cx, float cy, float r, float stroke, Rgba colour);
void stroke_polyline(Canvas& c, const std::vector<Point>& points, float stroke, Rgba colour);
void fill_rect(Canvas& c, float x, float y, float w, float h, Rgba colour);
void fill_round_rect(Canvas& c, float x, float y, float w, float h, float r, Rgba colour);
void stroke_round_rect(Canvas& c, float x, float y, float w, float h, float r, float stroke, Rgba colour);

// A linear gradient between two colours; owns its Cairo pattern.
class Shader {
 public:
  explicit Shader(cairo_pattern_t* p) : pattern_(p) {}
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;
  ~Shader() { cairo_pattern_destroy(pattern_); }
  cairo_pattern_t* pattern() const { return pattern_; }

 private:
  cairo_pattern_t* pattern_;
};
Shader vertical_gradient(float y0, float y1, Rgba c0, Rgba c1);
Shader horizontal_gradient(float x0, float x1, float y, Rgba c0, Rgba c1);
void fill_rect_shaded(Canvas& c, float x, float y, float w, float h, const Shader& shader);
void fill_round_rect_shaded(Canvas& c, float x, float y, float w, float h, const Shader& shader);

void draw_glow(Canvas& c, float cx, float cy, float r, Rgba colour);
void draw_logo(Canvas& c, const Logo& logo, float x, float y, float size);
void draw_backspace_icon(Canvas& c, float cx, float cy, Rgba colour);

}  // namespace tivra::recovery::window
