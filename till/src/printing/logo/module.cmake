# logo: the logo cache (download with limits, source and prepared files),
# image decoding with caps, Lanczos-3 resampling, and logo preparation.
pkg_check_modules(TIVRA_IMAGE REQUIRED IMPORTED_TARGET libpng libjpeg libwebp libcurl)
tivra_till_module(tivra_printing_logo
  SOURCES image_decode.cpp lanczos.cpp logo_download.cpp logo_failures.cpp logo_cache.cpp
  LINKS tivra_printing_bitmap tivra_printing_document tivra_printing_records tivra_platform tivra_core
        OpenSSL::Crypto PkgConfig::TIVRA_IMAGE
  TESTS tests/logo_test.cpp
  TEST_LIBS tivra_asio z
  LABELS render
  TIMEOUT 60)
