# logo: the logo cache (download with limits, source and prepared files),
# image decoding with caps, Lanczos-3 resampling, and logo preparation.
pkg_check_modules(TIVRA_IMAGE REQUIRED IMPORTED_TARGET libpng libjpeg libwebp libcurl)
add_library(tivra_printing_logo STATIC
  ${CMAKE_CURRENT_LIST_DIR}/image_decode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lanczos.cpp
  ${CMAKE_CURRENT_LIST_DIR}/logo_download.cpp
  ${CMAKE_CURRENT_LIST_DIR}/logo_failures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/logo_cache.cpp)
target_include_directories(tivra_printing_logo PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/till/src)
target_link_libraries(tivra_printing_logo
  PUBLIC tivra_printing_bitmap tivra_printing_document tivra_printing_records tivra_platform tivra_core
         OpenSSL::Crypto PkgConfig::TIVRA_IMAGE)
target_link_libraries(tivra_till PUBLIC tivra_printing_logo)

tivra_add_test(tivra_printing_logo_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/logo_test.cpp
  LIBS tivra_printing_logo tivra_asio z
  LABELS render
  TIMEOUT 60)
