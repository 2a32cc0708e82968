// The window's three colour layouts, kept apart on purpose: an element colour
// (red in the low byte, alpha in the high byte, as screens and the painter
// name colours), a canvas pixel (Cairo's ARGB32 word: premultiplied, alpha in
// the high byte, red next), and a surface word (red << 16 | green << 8 |
// blue, top byte zero) as the window's frame buffer takes it. Every move
// between them goes through a function here.
#pragma once

#include <cstdint>

namespace tivra::recovery::window {

using Rgba = std::uint32_t;

constexpr Rgba rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
  return Rgba{r} | Rgba{g} << 8 | Rgba{b} << 16 | Rgba{a} << 24;
}
// #RRGGBB written as in the palette, with an alpha out of 255.
constexpr Rgba hex(std::uint32_t rrggbb, std::uint8_t a = 255) {
  return rgba(static_cast<std::uint8_t>(rrggbb >> 16), static_cast<std::uint8_t>(rrggbb >> 8),
              static_cast<std::uint8_t>(rrggbb), a);
}
constexpr std::uint8_t red(Rgba c) { return static_cast<std::uint8_t>(c); }
constexpr std::uint8_t green(Rgba c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t blue(Rgba c) { return static_cast<std::uint8_t>(c >> 16); }
constexpr std::uint8_t alpha(Rgba c) { return static_cast<std::uint8_t>(c >> 24); }
constexpr Rgba with_alpha(Rgba c, std::uint8_t a) { return (c & 0x00FFFFFFu) | Rgba{a} << 24; }

// The canvas pixel's channels (premultiplied).
constexpr std::uint8_t pixel_alpha(std::uint32_t argb) { return static_cast<std::uint8_t>(argb >> 24); }
constexpr std::uint8_t pixel_red(std::uint32_t argb) { return static_cast<std::uint8_t>(argb >> 16); }
constexpr std::uint8_t pixel_green(std::uint32_t argb) { return static_cast<std::uint8_t>(argb >> 8); }
constexpr std::uint8_t pixel_blue(std::uint32_t argb) { return static_cast<std::uint8_t>(argb); }
constexpr std::uint32_t pixel(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return std::uint32_t{a} << 24 | std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
}

// The frame buffer word of a canvas pixel. The frame's opaque background
// makes every pixel opaque, so dropping alpha loses nothing.
constexpr std::uint32_t surface_word(std::uint32_t argb) {
  return std::uint32_t{pixel_red(argb)} << 16 | std::uint32_t{pixel_green(argb)} << 8 | pixel_blue(argb);
}

namespace palette {
inline constexpr Rgba background = hex(0x0A0A0B);
inline constexpr Rgba text_strong = hex(0xF5F5F7);
inline constexpr Rgba text_list = hex(0xE4E4E7);
inline constexpr Rgba text_body = hex(0xA1A1AA);
inline constexpr Rgba text_muted = hex(0x71717A);
inline constexpr Rgba amber = hex(0xF59E0B);
inline constexpr Rgba green = hex(0x22C55E);
inline constexpr Rgba violet = hex(0x7C3AED);
inline constexpr Rgba violet_light = hex(0xA78BFA);
inline constexpr Rgba violet_pale = hex(0xC4B5FD);
inline constexpr Rgba panel = hex(0x111113);
inline constexpr Rgba line = hex(0x27272A);
inline constexpr Rgba ring = hex(0x3F3F46);
inline constexpr Rgba dot = hex(0x52525B);
}  // namespace palette

}  // namespace tivra::recovery::window
