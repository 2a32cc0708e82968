/*
 * Turns a list of elements and a few basic shapes into Cairo calls. paint_elements builds a
 * Painter, whose column walks the list downwards, lets std::visit choose the draw overload for
 * each element and moves on by element_height; a Card calls column again for its children. The
 * shapes are drawn under a Logical, so coordinates are logical and the Cairo state is put back
 * afterwards. Animation depends on nothing but PaintState's time, and enabled keypad keys are
 * appended to its keys in the coordinates they are drawn at.
 */
#include "recovery/window/paint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tivra::recovery::window {

namespace {

using namespace elements;

// Length of a Bezier handle per unit of radius that makes a cubic curve follow a quarter circle: a
// radius of 10 gives handles of about 5.52.
constexpr float kappa = 0.5522848f;

// Draws in logical pixels for as long as it lives.
class Logical {
 public:
  // The save is paired with the restore in the destructor, which also drops the source, line width
  // and translation set meanwhile. Copying is deleted because a copy would restore twice.
  explicit Logical(Canvas& c) : cr_(c.cr()) {
    cairo_save(cr_);
    cairo_scale(cr_, c.scale(), c.scale());
  }
  ~Logical() { cairo_restore(cr_); }
  Logical(const Logical&) = delete;
  Logical& operator=(const Logical&) = delete;

 private:
  cairo_t* cr_;
};

void set_colour(cairo_t* cr, Rgba c) {
  cairo_set_source_rgba(cr, red(c) / 255.0, green(c) / 255.0, blue(c) / 255.0, alpha(c) / 255.0);
}

void add_stop(cairo_pattern_t* p, double at, Rgba c) {
  cairo_pattern_add_color_stop_rgba(p, at, red(c) / 255.0, green(c) / 255.0, blue(c) / 255.0, alpha(c) / 255.0);
}

void round_rect_path(cairo_t* cr, float x, float y, float w, float h, float r) {
  // A radius above half the shorter side would make the corners overlap, so 10 on a 16 x 6 box
  // becomes 3; a negative one becomes 0.
  r = std::max(0.0f, std::min({r, w / 2, h / 2}));
  const float k = kappa * r;
  cairo_new_path(cr);
  cairo_move_to(cr, x + r, y);
  cairo_line_to(cr, x + w - r, y);
  cairo_curve_to(cr, x + w - r + k, y, x + w, y + r - k, x + w, y + r);
  cairo_line_to(cr, x + w, y + h - r);
  cairo_curve_to(cr, x + w, y + h - r + k, x + w - r + k, y + h, x + w - r, y + h);
  cairo_line_to(cr, x + r, y + h);
  cairo_curve_to(cr, x + r - k, y + h, x, y + h - r + k, x, y + h - r);
  cairo_line_to(cr, x, y + r);
  cairo_curve_to(cr, x, y + r - k, x + r - k, y, x + r, y);
  cairo_close_path(cr);
}

// Clamps before the cast, since converting a float beyond the range of uint8_t is undefined. A
// fraction of 0.08 gives 20.4 and so 20.
std::uint8_t alpha_of(float fraction) {
  return static_cast<std::uint8_t>(round_half_away(std::clamp(fraction, 0.0f, 1.0f) * 255.0f));
}

// Where an element is drawn: its top, the column, and the positions that
// swap sides for right-to-left text.
struct Place {
  float y, left, width, right;
  // The keypad is 2 * 72 + 64 = 208 wide, hence 104 to the left of the centre, and is not
  // mirrored.
  float centre_x, keypad_left;
  float marker_x, label_x, icon_x, icon_text_x, logo_x;
  bool rtl;
  // 68 is the 52 logo and a gap of 16. Right-to-left needs the title's width because text is
  // placed by its left edge.
  float header_title_x(float title_width) const { return rtl ? right - 68 - title_width : left + 68; }
};

struct Painter {
  Canvas& canvas;
  TextCache& cache;
  const Logo& logo;
  PaintState& state;

  void text(const TextHandle& t, float x, float y, Rgba colour) { cache.draw(canvas, t.key, x, y, colour); }

  // The label of a marker or an icon sits centred on a minimum box when its
  // first line is lower than the box.
  static float label_top(float y, float first_line, float box) {
    return first_line < box ? y + round_half_away((box - first_line) / 2) : y;
  }

  void column(const std::vector<Element>& list, float left, float width, float top) {
    const float right = left + width;
    const bool rtl = state.right_to_left;
    const float centre_x = left + width / 2;
    Place p{round_half_away(top),
            left,
            width,
            right,
            centre_x,
            round_half_away(centre_x - 104),
            rtl ? right - 11 : left + 11,
            rtl ? left : left + 34,
            rtl ? right - 15 : left + 15,
            rtl ? left : left + 44,
            rtl ? right - 52 : left,
            rtl};
    for (const Element& e : list) {
      // Each type the variant can hold needs a draw overload, or this does not compile.
      std::visit([&](const auto& v) { draw(v, p); }, e.value);
      // Rounding at each step keeps every element's top on a whole logical pixel: 40 plus a height
      // of 21.4 puts the next one at 61.
      p.y = round_half_away(p.y + element_height(e));
    }
  }

  void draw(const Spacer&, const Place&) {}

  void draw(const Header& h, const Place& p) {
    draw_logo(canvas, logo, p.logo_x, p.y, 52);
    text(h.title, p.header_title_x(h.title.width), p.y + round_half_away((52 - h.title.height) / 2),
         palette::text_muted);
  }

  void draw(const IconHeading& h, const Place& p) {
    if (h.icon == HeadingIcon::Plain) {
      text(h.text, p.left, p.y, palette::text_strong);
      return;
    }
    const Rgba colour = h.icon == HeadingIcon::Success ? palette::green : palette::amber;
    const float x = p.icon_x;
    // Centred on the first line, not on the whole heading, so the icon stays at the top when the
    // text wraps.
    const float cy = p.y + std::max(h.text.first_line_height, 30.0f) / 2;
    fill_circle(canvas, x, cy, 15, with_alpha(colour, 33));
    stroke_circle(canvas, x, cy, 14.5f, 1, with_alpha(colour, 89));
    if (h.icon == HeadingIcon::Success) {
      stroke_polyline(canvas, {{x - 5.6f, cy + 0.28f}, {x - 1.82f, cy + 4.06f}, {x + 5.88f, cy - 4.2f}}, 2.2f,
                      palette::green);
    } else {
      stroke_polyline(canvas, {{x, cy - 6.5f}, {x, cy + 1.5f}}, 2.2f, palette::amber);
      fill_circle(canvas, x, cy + 5.6f, 1.35f, palette::amber);
    }
    text(h.text, p.icon_text_x, label_top(p.y, h.text.first_line_height, 30), palette::text_strong);
  }

  void draw(const Text& tx, const Place& p) { text(tx.text, p.left, p.y, tx.colour); }

  void draw(const ListItem& item, const Place& p) {
    const float mx = p.marker_x;
    const float cy = p.y + std::max(item.label.first_line_height, 22.0f) / 2;
    switch (item.marker.kind) {
      case ListMarker::Kind::Number: {
        const TextHandle& n = item.marker.number;
        fill_circle(canvas, mx, cy, 11, with_alpha(palette::violet, 41));
        stroke_circle(canvas, mx, cy, 10.5f, 1, with_alpha(palette::violet_light, 77));
        text(n, mx - n.width / 2, cy - n.height / 2, palette::violet_pale);
        break;
      }
      case ListMarker::Kind::Check:
        fill_circle(canvas, mx, cy, 11, with_alpha(palette::green, 36));
        stroke_polyline(canvas, {{mx - 4.4f, cy + 0.22f}, {mx - 1.43f, cy + 3.19f}, {mx + 4.62f, cy - 3.3f}}, 1.9f,
                        palette::green);
        break;
      case ListMarker::Kind::Spinner: {
        // pulse runs from 0 to 1, taking the halo's radius from 12 to 14 and its alpha from 0.08
        // to 0.14.
        const float pulse = std::sin(3 * state.time) * 0.5f + 0.5f;
        fill_circle(canvas, mx, cy, 12 + 2 * pulse, with_alpha(palette::violet, alpha_of(0.06f * pulse + 0.08f)));
        stroke_circle(canvas, mx, cy, 9, 2, with_alpha(palette::violet, 71));
        // The start of the arc makes 0.85 turns a second, beginning at the top at time 0; y grows
        // downwards, so it moves clockwise.
        const float a0 = 2 * std::numbers::pi_v<float> * state.time * 0.85f - std::numbers::pi_v<float> / 2;
        std::vector<Point> arc;
        for (int i = 0; i <= 24; ++i) {
          // The arc spans 1.9 radians in 24 chords. The last point is computed directly so that it
          // lands on the exact end.
          const float a = i < 24 ? a0 + static_cast<float>(i) * 1.9f / 24 : a0 + 1.9f;
          arc.emplace_back(mx + 9 * std::cos(a), cy + 9 * std::sin(a));
        }
        stroke_polyline(canvas, arc, 2, palette::violet_light);
        break;
      }
      case ListMarker::Kind::Ring:
        stroke_circle(canvas, mx, cy, 8.5f, 1.5f, palette::ring);
        break;
    }
    text(item.label, p.label_x, label_top(p.y, item.label.first_line_height, 22), item.colour);
  }

  void draw(const Card& card, const Place& p) {
    const float h = element_height(Element{card});
    fill_round_rect(canvas, p.left, p.y, p.width, h, card.radius, palette::panel);
    stroke_round_rect(canvas, p.left, p.y, p.width, h, card.radius, 1, palette::line);
    column(card.children, p.left + card.inset, p.width - 2 * card.inset, p.y + card.inset);
  }

  void draw(const Divider&, const Place& p) { fill_rect(canvas, p.left, p.y, p.width, 1, palette::line); }

  void draw(const PinDots& dots, const Place& p) {
    const int n = dots.length;
    if (n == 0) return;
    // Dots 14 wide with gaps of 14 span 98 for n = 4, so the centres run from 42 left of centre_x
    // to 42 right of it. They fill from the left in both text directions.
    const float first = p.centre_x - (static_cast<float>(n - 1) * 14 + static_cast<float>(n) * 14) / 2 + 7;
    for (int i = 0; i < n; ++i) {
      const float x = first + 28.0f * static_cast<float>(i);
      if (dots.checking) {
        // Each dot lags 0.6 radians behind its left neighbour, which reads as a wave; the halo
        // grows from 7 to 10 while its alpha rises to 0.1.
        const float s = std::sin(5 * state.time - 0.6f * static_cast<float>(i)) * 0.5f + 0.5f;
        fill_circle(canvas, x, p.y + 10, 3 * s + 7, with_alpha(palette::violet, alpha_of(0.1f * s)));
        fill_circle(canvas, x, p.y + 10, 7, with_alpha(palette::violet_light, alpha_of(0.45f * s + 0.55f)));
      } else if (i < dots.filled) {
        fill_circle(canvas, x, p.y + 10, 7, palette::text_strong);
      } else {
        stroke_circle(canvas, x, p.y + 10, 6.25f, 1.5f, palette::dot);
      }
    }
  }

  void draw(const Keypad& pad, const Place& p) {
    for (int m = 0; m < 12; ++m) {
      if (m == 11) continue;  // the empty position
      // Positions 0 to 8 are the digits 1 to 9, 9 is backspace and 10 is zero. Position 4, the
      // digit 5, lies 72 right of and 60 below the first key.
      const Action action = m == 9 ? Action{Action::Kind::Backspace, 0}
                                   : Action{Action::Kind::Digit, static_cast<std::uint8_t>(m == 10 ? 0 : m + 1)};
      const float kx = p.keypad_left + static_cast<float>(m % 3) * 72;
      const float ky = p.y + static_cast<float>(m / 3) * 60;
      const bool hovered = pad.enabled && same_action(state.hovered, action);
      const bool pressed = pad.enabled && same_action(state.pressed, action);
      Rgba fill = palette::panel, border = palette::line;
      if (pressed) fill = hex(0x1F1F23), border = hovered ? palette::ring : palette::line;
      else if (hovered) fill = hex(0x18181B), border = palette::ring;
      fill_round_rect(canvas, kx, ky, 64, 52, 12, fill);
      stroke_round_rect(canvas, kx, ky, 64, 52, 12, 1, border);
      const Rgba ink_digit = pad.enabled ? palette::text_strong : palette::text_muted;
      if (action.kind == Action::Kind::Digit) {
        const TextHandle& label = pad.labels[action.payload];
        text(label, kx + (64 - label.width) / 2, ky + round_half_away((52 - label.height) / 2), ink_digit);
      } else {
        draw_backspace_icon(canvas, kx + 32, ky + 26, pad.enabled ? palette::text_list : palette::text_muted);
      }
      // A disabled pad records nothing, which is what makes its keys dead to clicks.
      if (pad.enabled) state.keys.push_back({kx, ky, 64, 52, action});
    }
  }
};

}  // namespace

// 2.5 becomes 3 and -2.5 becomes -3, whatever the current rounding mode.
float round_half_away(float v) { return std::round(v); }

void paint_elements(Canvas& canvas, TextCache& cache, const Logo& logo, const std::vector<Element>& elements,
                    float left, float width, float top, PaintState& state) {
  Painter{canvas, cache, logo, state}.column(elements, left, width, top);
}

void fill_circle(Canvas& c, float cx, float cy, float r, Rgba colour) {
  Logical l(c);
  // Without an empty path cairo_arc would first add a line from the current point to the circle.
  cairo_new_path(c.cr());
  cairo_arc(c.cr(), cx, cy, std::max(r, 0.0f), 0, 2 * std::numbers::pi);
  set_colour(c.cr(), colour);
  cairo_fill(c.cr());
}

void stroke_circle(Canvas& c, float cx, float cy, float r, float stroke, Rgba colour) {
  Logical l(c);
  cairo_t* cr = c.cr();
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, std::max(r, 0.0f), 0, 2 * std::numbers::pi);
  cairo_set_line_width(cr, stroke);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_set_miter_limit(cr, 4);
  set_colour(cr, colour);
  cairo_stroke(cr);
}

void stroke_polyline(Canvas& c, const std::vector<Point>& points, float stroke, Rgba colour) {
  if (points.empty()) return;
  Logical l(c);
  cairo_t* cr = c.cr();
  cairo_new_path(cr);
  cairo_move_to(cr, points.front().first, points.front().second);
  for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].first, points[i].second);
  cairo_set_line_width(cr, stroke);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  set_colour(cr, colour);
  cairo_stroke(cr);
}

void fill_rect(Canvas& c, float x, float y, float w, float h, Rgba colour) {
  Logical l(c);
  cairo_new_path(c.cr());
  cairo_rectangle(c.cr(), x, y, w, h);
  set_colour(c.cr(), colour);
  cairo_fill(c.cr());
}

void fill_round_rect(Canvas& c, float x, float y, float w, float h, float r, Rgba colour) {
  Logical l(c);
  round_rect_path(c.cr(), x, y, w, h, r);
  set_colour(c.cr(), colour);
  cairo_fill(c.cr());
}

void stroke_round_rect(Canvas& c, float x, float y, float w, float h, float r, float stroke, Rgba colour) {
  Logical l(c);
  // The path is inset by half the stroke, so the outline stays inside the rectangle: at x = 10 a
  // stroke of 1 covers 10 to 11.
  const float half = stroke / 2;
  round_rect_path(c.cr(), x + half, y + half, w - stroke, h - stroke, std::max(r - half, 0.0f));
  cairo_set_line_width(c.cr(), stroke);
  set_colour(c.cr(), colour);
  cairo_stroke(c.cr());
}

// The ends are positions in the same space as the shape, not fractions of it, so callers pass the
// edges of the rectangle they fill. The returned Shader takes over the pattern and destroys it.
Shader vertical_gradient(float y0, float y1, Rgba c0, Rgba c1) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  add_stop(p, 0, c0);
  add_stop(p, 1, c1);
  return Shader{p};
}

Shader horizontal_gradient(float x0, float x1, float y, Rgba c0, Rgba c1) {
  cairo_pattern_t* p = cairo_pattern_create_linear(x0, y, x1, y);
  add_stop(p, 0, c0);
  add_stop(p, 1, c1);
  return Shader{p};
}

void fill_rect_shaded(Canvas& c, float x, float y, float w, float h, const Shader& shader) {
  Logical l(c);
  cairo_new_path(c.cr());
  cairo_rectangle(c.cr(), x, y, w, h);
  // Set while the Logical is alive, because Cairo fixes a pattern to the user space in force at
  // this call.
  cairo_set_source(c.cr(), shader.pattern());
  cairo_fill(c.cr());
}

void fill_round_rect_shaded(Canvas& c, float x, float y, float w, float h, const Shader& shader) {
  Logical l(c);
  // The radius is fixed at 10, the same as the outline of the buttons, so fill and border
  // coincide.
  round_rect_path(c.cr(), x, y, w, h, 10);
  cairo_set_source(c.cr(), shader.pattern());
  cairo_fill(c.cr());
}

void draw_glow(Canvas& c, float cx, float cy, float r, Rgba colour) {
  if (r < 0 || std::abs(r) <= 1.0f / 4096) return;
  Logical l(c);
  const std::uint8_t a = alpha(colour);
  // At 45% of the radius the alpha is already down to 45% of the centre's, where a straight fade
  // would have 55%, so the glow thins out early: 41 becomes 18.
  const auto mid = static_cast<std::uint8_t>(round_half_away(std::min(0.45f * a / 255.0f, 1.0f) * 255.0f));
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  add_stop(p, 0, colour);
  add_stop(p, 0.45, with_alpha(colour, mid));
  add_stop(p, 1, with_alpha(colour, 0));
  cairo_new_path(c.cr());
  cairo_rectangle(c.cr(), cx - r, cy - r, 2 * r, 2 * r);
  cairo_set_source(c.cr(), p);
  cairo_fill(c.cr());
  cairo_pattern_destroy(p);
}

void draw_logo(Canvas& c, const Logo& logo, float x, float y, float s) {
  // Both glows reach far beyond the logo and are drawn even without an image. For s = 72 the first
  // is centred 21.6 right of and 39.6 below the corner, with a radius of 90.
  draw_glow(c, x + s / 2 - 0.2f * s, y + s / 2 + 0.05f * s, 1.25f * s, with_alpha(palette::violet, 41));
  draw_glow(c, x + s / 2 + 0.2f * s, y + s / 2 - 0.05f * s, 1.1f * s, hex(0xD946EF, 26));
  if (logo.image == nullptr || logo.size <= 0) return;
  Logical l(c);
  cairo_t* cr = c.cr();
  cairo_translate(cr, x, y);
  const double k = s / logo.size;
  cairo_scale(cr, k, k);
  cairo_set_source_surface(cr, logo.image, 0, 0);
  // Applies to the source set just above; setting the source again would lose it.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
  cairo_paint(cr);
}

void draw_backspace_icon(Canvas& c, float x, float y, Rgba colour) {
  stroke_polyline(c, {{x - 5, y - 8}, {x + 11, y - 8}, {x + 11, y + 8}, {x - 5, y + 8}, {x - 12, y}, {x - 5, y - 8}},
                  1.7f, colour);
  stroke_polyline(c, {{x - 1, y - 3.5f}, {x + 6, y + 3.5f}}, 1.7f, colour);
  stroke_polyline(c, {{x - 1, y + 3.5f}, {x + 6, y - 3.5f}}, 1.7f, colour);
}

}  // namespace tivra::recovery::window
