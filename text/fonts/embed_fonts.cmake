# Turns the two receipt faces into a C++ source of byte arrays, so the till
# carries them inside the binary and never opens a font file of its own.
# Run with -DREGULAR=<ttf> -DBOLD=<ttf> -DOUT=<cpp>.
function(font_array var path out_text)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
  set(${out_text} "extern const unsigned char ${var}[${size}];\nextern const std::size_t ${var}_size;\nalignas(8) const unsigned char ${var}[${size}] = {\n${bytes}\n};\nconst std::size_t ${var}_size = ${size};\n" PARENT_SCOPE)
endfunction()

font_array(plex_arabic_regular "${REGULAR}" regular_text)
font_array(plex_arabic_bold "${BOLD}" bold_text)
file(WRITE "${OUT}.tmp" "// Generated from the font package at build time; do not edit.\n#include <cstddef>\n\nnamespace tivra::printing::fonts_data {\n\n${regular_text}\n${bold_text}\n}  // namespace tivra::printing::fonts_data\n")
file(RENAME "${OUT}.tmp" "${OUT}")
