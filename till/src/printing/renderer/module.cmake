# renderer: the canvas and render_document, which draw a print document into
# a one-bit bitmap with the text layer of the top folder text/.
tivra_till_module(tivra_printing_renderer
  SOURCES canvas.cpp render_document.cpp
  LINKS tivra_text tivra_printing_document tivra_printing_bitmap tivra_printing_records tivra_core)

# Tests see only DejaVu Sans through the text layer's fixed fontconfig file
# (tivra_text_testing), so fallback faces are the same on every machine.
add_library(tivra_printing_render_testing INTERFACE)
target_link_libraries(tivra_printing_render_testing INTERFACE tivra_text_testing)
target_include_directories(tivra_printing_render_testing INTERFACE ${CMAKE_CURRENT_LIST_DIR}/tests)

tivra_till_module_test(tivra_printing_renderer_tests
  SOURCES tests/render_document_test.cpp tests/canvas_test.cpp
  LIBS tivra_printing_renderer tivra_printing_render_testing
  LABELS render)
