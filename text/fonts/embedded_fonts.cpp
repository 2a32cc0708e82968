/*
 * Exposes the linked-in font data as spans without copying, so the bytes stay valid for the whole
 * run of the program.
 */
#include "text/fonts/embedded_fonts.h"

namespace tivra::printing {

namespace fonts_data {
// Arrays of unknown bound have no sizeof here, hence the separate size symbols.
extern const unsigned char plex_arabic_regular[];
extern const std::size_t plex_arabic_regular_size;
extern const unsigned char plex_arabic_bold[];
extern const std::size_t plex_arabic_bold_size;
}  // namespace fonts_data

std::span<const unsigned char> embedded_regular_face() {
  return {fonts_data::plex_arabic_regular, fonts_data::plex_arabic_regular_size};
}

std::span<const unsigned char> embedded_bold_face() {
  return {fonts_data::plex_arabic_bold, fonts_data::plex_arabic_bold_size};
}

}  // namespace tivra::printing
