# raster: the ESC/POS band encoder of one-bit bitmaps.
add_library(tivra_printing_raster STATIC ${CMAKE_CURRENT_LIST_DIR}/raster_bands.cpp)
target_include_directories(tivra_printing_raster PUBLIC ${CMAKE_SOURCE_DIR}/till/src)
target_link_libraries(tivra_till PUBLIC tivra_printing_raster)

tivra_add_test(tivra_printing_raster_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/raster_bands_test.cpp
  LIBS tivra_printing_raster
  LABELS render)
