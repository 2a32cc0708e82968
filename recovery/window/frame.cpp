/*
 * Draws one frame in logical pixels and returns where input can act on it. draw_frame clears the
 * canvas, turns the physical size into a logical one, derives the content column and hands over to
 * checking_view, which yields no regions, or to page_view. page_view measures buttons and elements
 * first, then either places the whole page or pins the buttons to the bottom and scrolls the
 * elements behind them. Its regions and max_scroll serve the input that follows: hit_test searches
 * the regions in order, and a scroll_offset out of range is clamped while drawing.
 */
#include "recovery/window/frame.h"

#include <algorithm>
#include <cmath>

namespace tivra::recovery::window {

namespace {

constexpr float side_margin = 56, top_margin = 40, bottom_margin = 32, button_gap = 32;
// stack_step is a 44 high button plus a gap of 10, which is why place_buttons takes 10 off below
// the last one.
constexpr float button_height = 44, row_gap = 12, stack_step = 54;
constexpr float scroll_room = 24, bar_gap = 20, bottom_fade = 40, top_fade = 28;

// x and y are relative to the button area until page_view adds the column's left edge and
// area_top. button points into the ScreenView's buttons, so that view has to outlive this.
struct PlacedButton {
  TextHandle label;
  float x = 0, y = 0, width = 0, height = button_height;
  const Button* button = nullptr;
};

void fill_background(Canvas& canvas) {
  cairo_t* cr = canvas.cr();
  cairo_save(cr);
  // SOURCE replaces the old pixels, alpha included, so nothing of the previous frame shows
  // through.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgb(cr, red(palette::background) / 255.0, green(palette::background) / 255.0,
                       blue(palette::background) / 255.0);
  cairo_paint(cr);
  cairo_restore(cr);
}

void checking_view(Canvas& canvas, TextCache& cache, const Logo& logo, const FrameInput& in, float W, float H) {
  const ViewContext c{cache, canvas.scale(), in.lang};
  const bool rtl = c.right_to_left();
  const std::string title =
      rtl ? std::string{text(in.lang, TextKey::title)} : upper_case(text(in.lang, TextKey::title));
  const TextHandle t = title_text(c, title, styles::header_title);
  const float wrap = std::min(W - side_margin, 440.0f);
  TextStyle message_style = styles::body;
  if (rtl) message_style.size += 1;
  const TextHandle m =
      cache.shape({text(in.lang, TextKey::checking), message_style, wrap, TextAlign::Center, rtl, canvas.scale()});
  // 94 is the 72 logo and 22 below it; the last 22 + 6 are the gap and the row of dots, whose
  // centres therefore lie 25 below the message.
  const float block = 94 + t.height + 26 + m.height + 22 + 6;
  const float T = round_half_away((H - block) * 0.44f);
  draw_logo(canvas, logo, round_half_away((W - 72) / 2), T, 72);
  cache.draw(canvas, t.key, (W - t.width) / 2, T + 94, hex(0x71717A));
  const float message_top = T + 94 + t.height + 26;
  cache.draw(canvas, m.key, round_half_away((W - wrap) / 2), message_top, hex(0xA1A1AA));
  static constexpr Rgba dots[] = {hex(0x7C3AED), hex(0xAA40EE), hex(0xD946EF)};
  for (int k = 0; k < 3; ++k) {
    // s swings between 0 and 1, each dot 0.7 radians behind the one to its left. At time 0 the
    // first has s = 0.5, so alpha 0.675 * 255 rounds to 172 and the radius is 3.05.
    const float s = 0.5f + 0.5f * std::sin(4 * in.time - 0.7f * static_cast<float>(k));
    const auto a = static_cast<std::uint8_t>(round_half_away(std::clamp(0.35f + 0.65f * s, 0.0f, 1.0f) * 255));
    fill_circle(canvas, W / 2 + static_cast<float>(k - 1) * 14, message_top + m.height + 25, 2.6f + 0.9f * s,
                with_alpha(dots[rtl ? 2 - k : k], a));
  }
}

void draw_button(Canvas& canvas, TextCache& cache, const PlacedButton& b, float x, float y, const FrameInput& in) {
  const Button& button = *b.button;
  const bool enabled = button.enabled;
  const bool hovered = enabled && same_action(in.hovered, button.action);
  const bool pressed = enabled && same_action(in.pressed, button.action);
  const bool focused = enabled && same_action(in.focused, button.action);
  const float w = b.width, h = b.height;
  Rgba label = rgba(255, 255, 255);
  switch (button.style) {
    case ButtonStyle::Subtle:
      if (hovered || pressed) fill_round_rect(canvas, x, y, w, h, 10, rgba(255, 255, 255, 8));
      label = hovered ? hex(0xF5F5F7) : hex(0xA1A1AA);
      break;
    case ButtonStyle::Secondary:
      if (pressed) fill_round_rect(canvas, x, y, w, h, 10, rgba(255, 255, 255, 15));
      else if (hovered) fill_round_rect(canvas, x, y, w, h, 10, rgba(255, 255, 255, 9));
      stroke_round_rect(canvas, x, y, w, h, 10, 1, hovered ? hex(0x52525B) : hex(0x3F3F46));
      label = hex(0xE4E4E7);
      break;
    case ButtonStyle::Primary:
      if (!enabled) {
        fill_round_rect_shaded(canvas, x, y, w, h,
                               horizontal_gradient(x, x + w, y, hex(0x7C3AED, 82), hex(0xD946EF, 82)));
        label = rgba(255, 255, 255, 128);
        break;
      }
      for (int k = 1; k <= 4; ++k) {
        const float o = 2.5f * static_cast<float>(k);
        fill_round_rect(canvas, x - o + 2, y - o + 5, w + 2 * o - 4, h + 2 * o - 4, 10 + o, hex(0x7C3AED, 9));
      }
      if (hovered && !pressed)
        fill_round_rect_shaded(canvas, x, y, w, h, horizontal_gradient(x, x + w, y, hex(0x8B5CF6), hex(0xE879F9)));
      else fill_round_rect_shaded(canvas, x, y, w, h, horizontal_gradient(x, x + w, y, hex(0x7C3AED), hex(0xD946EF)));
      stroke_round_rect(canvas, x, y, w, h, 10, 1, rgba(255, 255, 255, 26));
      if (pressed) fill_round_rect(canvas, x, y, w, h, 10, rgba(0, 0, 0, 30));
      break;
  }
  if (focused) stroke_round_rect(canvas, x - 5, y - 5, w + 10, h + 10, 15, 2, hex(0xA78BFA));
  cache.draw(canvas, b.label.key, x + (w - b.label.width) / 2, y + round_half_away((44 - b.label.height) / 2), label);
}

FrameResult page_view(Canvas& canvas, TextCache& cache, const Logo& logo, const FrameInput& in, float W, float H,
                      float N, float L) {
  const ViewContext c{cache, canvas.scale(), in.lang};
  const bool rtl = c.right_to_left();
  const ScreenView view = build_screen(c, in.screen, N);
  std::vector<PlacedButton> placed;
  for (const Button& b : view.buttons) {
    PlacedButton p{title_text(c, b.label, styles::button), 0, 0, 0, button_height, &b};
    // A label 60 wide gives 104, raised to the minimum of 116; a Subtle button has no minimum and
    // would be 88.
    p.width = b.style == ButtonStyle::Subtle ? p.label.width + 28 : std::max(p.label.width + 44, 116.0f);
    placed.push_back(std::move(p));
  }
  std::vector<std::pair<float, ButtonStyle>> widths;
  for (const PlacedButton& b : placed) widths.emplace_back(b.width, b.button->style);
  const ButtonRow row = place_buttons(widths, N, rtl);
  for (std::size_t i = 0; i < placed.size(); ++i) {
    placed[i].x = row.boxes[i].x;
    placed[i].y = row.boxes[i].y;
    placed[i].width = row.boxes[i].width;
  }
  const float area = row.height;
  const float C = elements_height(view.elements);
  const bool has_button = !placed.empty();
  const float G = has_button ? button_gap : 0;
  const float page = top_margin + C + G + area + bottom_margin;

  FrameResult out;
  std::vector<KeyRegion> keys;
  PaintState paint{keys, in.hovered, in.pressed, in.time, rtl};
  float area_top = 0;
  float view_bottom = H;
  if (H >= page) {
    // The page fits, and 42% of the spare height goes above it. With H 700 and page 500 the first
    // element starts at 84 + 40 = 124.
    const float T = round_half_away((H - page) * 0.42f + 40);
    paint_elements(canvas, cache, logo, view.elements, L, N, T, paint);
    area_top = T + C + G;
  } else {
    const float B = round_half_away(H - bottom_margin - area);
    const float S = B - bar_gap;
    view_bottom = has_button ? S : H;
    const float V = view_bottom;
    // At the full offset M the elements end scroll_room above V. With H 520 and one row of
    // buttons, B is 444 and V is 424, so 500 of content gives M = 40 + 500 + 24 - 424 = 140.
    const float M = std::max(top_margin + C + scroll_room - V, 0.0f);
    const float D = round_half_away(std::clamp(in.scroll_offset, 0.0f, M));
    paint_elements(canvas, cache, logo, view.elements, L, N, top_margin - D, paint);
    // paint appended to keys through its reference. A key cut by the window's top or by the bar is
    // dropped whole, so a click on the bar cannot reach a digit hidden under it.
    std::erase_if(keys, [&](const KeyRegion& k) { return k.y < 0 || k.y + k.height > V; });
    // Painted after the elements so that it covers those running under the buttons; the separator
    // and the buttons have to follow it.
    if (has_button) fill_rect(canvas, 0, S, W, H - S, palette::background);
    // D is rounded and M is not, so half a pixel of slack keeps this fade from showing at the end.
    if (M - 0.5f > D)
      fill_rect_shaded(canvas, 0, V - bottom_fade, W, bottom_fade,
                       vertical_gradient(V - bottom_fade, V, with_alpha(palette::background, 0), palette::background));
    if (D > 0.5f)
      fill_rect_shaded(canvas, 0, 0, W, top_fade,
                       vertical_gradient(0, top_fade, palette::background, with_alpha(palette::background, 0)));
    if (has_button) fill_rect(canvas, L, S, N, 1, hex(0x27272A, 179));
    // The track leaves 8 free at both ends. With V 424 and M 200, K is 408 and the thumb 408 * 408
    // / 608, about 274; at D = 200 it starts near 142 and ends at 416. The lower bound of 1 on M
    // avoids dividing by zero when nothing scrolls.
    const float K = V - 16;
    const float thumb = std::max(K * K / (M + K), 28.0f);
    const float thumb_y = D / std::max(M, 1.0f) * (K - thumb) + 8;
    fill_round_rect(canvas, rtl ? 4 : W - 7, thumb_y, 3, thumb, 1.5f, hex(0x3F3F46, 204));
    area_top = B;
    out.max_scroll = M;
  }
  for (const PlacedButton& b : placed) {
    const float x = L + b.x, y = area_top + b.y;
    draw_button(canvas, cache, b, x, y, in);
    // A disabled button is drawn but gets no region, so it cannot be hit.
    if (b.button->enabled) out.regions.push_back({x, y, b.width, button_height, b.button->action, true});
  }
  for (const KeyRegion& k : keys) out.regions.push_back({k.x, k.y, k.width, k.height, k.action, false});
  return out;
}

}  // namespace

ButtonRow place_buttons(const std::vector<std::pair<float, ButtonStyle>>& widths, float N, bool rtl) {
  ButtonRow out;
  float row = 0;
  for (const auto& [w, style] : widths) row += w;
  // On an empty list size() - 1 would wrap to a huge unsigned value.
  if (!widths.empty()) row += row_gap * static_cast<float>(widths.size() - 1);
  if (N >= row) {
    float a = 0;
    for (const auto& [w, style] : widths) {
      if (style == ButtonStyle::Subtle) {
        // A Subtle button goes to the far end and leaves a unchanged, so the others close up as if
        // it were absent; its width still counts in row.
        out.boxes.push_back({rtl ? 0 : N - w, 0, w});
        continue;
      }
      out.boxes.push_back({rtl ? N - a - w : a, 0, w});
      a += w + row_gap;
    }
    out.height = button_height;
    return out;
  }
  for (std::size_t i = 0; i < widths.size(); ++i) out.boxes.push_back({0, stack_step * static_cast<float>(i), N});
  out.height = stack_step * static_cast<float>(widths.size()) - 10;
  return out;
}

FrameResult draw_frame(Canvas& canvas, TextCache& cache, const Logo& logo, const FrameInput& in) {
  fill_background(canvas);
  const float W = static_cast<float>(canvas.width()) / canvas.scale();
  const float H = static_cast<float>(canvas.height()) / canvas.scale();
  const float N = std::clamp(W - side_margin, 120.0f, 440.0f);
  const float L = round_half_away((W - N) / 2);
  if (std::holds_alternative<screens::Checking>(in.screen)) {
    checking_view(canvas, cache, logo, in, W, H);
    return {};
  }
  return page_view(canvas, cache, logo, in, W, H, N, L);
}

std::optional<Action> hit_test(const std::vector<HitRegion>& regions, float x, float y) {
  for (const HitRegion& r : regions)
    if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return r.action;
  return std::nullopt;
}

}  // namespace tivra::recovery::window
