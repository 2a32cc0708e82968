# renderer: the font state (embedded faces, fontconfig fallback, glyph cache),
# text layout (FreeType, HarfBuzz, FriBidi, libunibreak), the canvas and
# render_document.
pkg_check_modules(TIVRA_TEXT REQUIRED IMPORTED_TARGET freetype2 harfbuzz fribidi libunibreak fontconfig)
tivra_till_module(tivra_printing_renderer
  SOURCES font_state.cpp text_layout.cpp canvas.cpp render_document.cpp
  LINKS tivra_printing_document tivra_printing_bitmap tivra_printing_fonts tivra_printing_records tivra_core
        PkgConfig::TIVRA_TEXT)

# Tests see only DejaVu Sans through a fixed fontconfig file, so fallback
# faces are the same on every machine.
set(TIVRA_TEST_FONTCONFIG_CACHE ${CMAKE_BINARY_DIR}/fontconfig-cache)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tests/fonts.conf.in ${CMAKE_BINARY_DIR}/test-fonts.conf @ONLY)
add_library(tivra_printing_render_testing INTERFACE)
target_compile_definitions(tivra_printing_render_testing INTERFACE
  TIVRA_TEST_FONTCONFIG="${CMAKE_BINARY_DIR}/test-fonts.conf")
target_include_directories(tivra_printing_render_testing INTERFACE ${CMAKE_CURRENT_LIST_DIR}/tests)

tivra_till_module_test(tivra_printing_renderer_tests
  SOURCES tests/render_document_test.cpp tests/canvas_test.cpp
  LIBS tivra_printing_renderer tivra_printing_render_testing
  LABELS render)
