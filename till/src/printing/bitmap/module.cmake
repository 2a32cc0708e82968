# bitmap: the one-bit raster and the grey, threshold, dither and packing steps.
tivra_till_module(tivra_printing_bitmap
  SOURCES mono_bitmap.cpp
  TESTS tests/mono_bitmap_test.cpp
  LABELS render)
