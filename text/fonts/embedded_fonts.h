// The two faces of "IBM Plex Sans Arabic" (Regular and Bold) that every printed
// text is set in. They are compiled into the program from the font package, so
// a receipt looks the same on every till whatever fonts the machine has.
#pragma once

#include <cstddef>
#include <span>

namespace tivra::printing {

inline constexpr const char* receipt_font_family = "IBM Plex Sans Arabic";

std::span<const unsigned char> embedded_regular_face();
std::span<const unsigned char> embedded_bold_face();

}  // namespace tivra::printing
