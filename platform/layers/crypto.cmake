# Hashing and randomness: OpenSSL on Linux, the system's CNG on Windows.
if(WIN32)
  target_sources(tivra_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../windows/crypto.cpp)
  target_link_libraries(tivra_platform PUBLIC bcrypt fmt::fmt)
else()
  target_sources(tivra_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../crypto.cpp)
  target_link_libraries(tivra_platform PUBLIC OpenSSL::Crypto fmt::fmt)
endif()

tivra_add_test(tivra_crypto_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../tests/crypto_test.cpp
  LIBS tivra_platform
  LABELS platform)
