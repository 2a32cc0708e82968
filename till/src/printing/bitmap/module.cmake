# bitmap: the one-bit raster and the grey, threshold, dither and packing steps.
add_library(tivra_printing_bitmap STATIC ${CMAKE_CURRENT_LIST_DIR}/mono_bitmap.cpp)
target_include_directories(tivra_printing_bitmap PUBLIC ${CMAKE_SOURCE_DIR}/till/src)
target_link_libraries(tivra_till PUBLIC tivra_printing_bitmap)

tivra_add_test(tivra_printing_bitmap_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/mono_bitmap_test.cpp
  LIBS tivra_printing_bitmap
  LABELS render)
