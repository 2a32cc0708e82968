# raster: the ESC/POS band encoder of one-bit bitmaps.
tivra_till_module(tivra_printing_raster
  SOURCES raster_bands.cpp
  TESTS tests/raster_bands_test.cpp
  LABELS render)
