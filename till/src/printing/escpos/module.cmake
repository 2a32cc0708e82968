# escpos: the job prefix, CODE128, label code block, text-mode lines, and the
# whole receipt stream.
tivra_till_module(tivra_printing_escpos
  SOURCES escpos_commands.cpp receipt_stream.cpp
  LINKS tivra_printing_layouts tivra_printing_raster tivra_core
  TESTS tests/escpos_commands_test.cpp tests/receipt_stream_test.cpp
  TEST_LIBS tivra_printing_render_testing
  LABELS render)
