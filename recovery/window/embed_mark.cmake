# Writes the logo's bytes as a C++ array (cmake -P, with IN and OUT).
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" length)
math(EXPR size "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUT} "// Generated from mark.png; do not edit.\n#include <cstddef>\nnamespace tivra::recovery::window {\nextern const unsigned char mark_png_bytes[] = {${bytes}};\nextern const std::size_t mark_png_size = ${size};\n}\n")
