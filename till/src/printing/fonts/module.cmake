# fonts: the receipt faces, copied from the npm font package into the binary at
# build time (the setup script runs `npm ci` here).
set(tivra_font_package ${CMAKE_CURRENT_LIST_DIR}/node_modules/@expo-google-fonts/ibm-plex-sans-arabic)
set(tivra_font_regular ${tivra_font_package}/400Regular/IBMPlexSansArabic_400Regular.ttf)
set(tivra_font_bold ${tivra_font_package}/700Bold/IBMPlexSansArabic_700Bold.ttf)
if(NOT EXISTS ${tivra_font_regular} OR NOT EXISTS ${tivra_font_bold})
  message(FATAL_ERROR "The receipt fonts are missing from ${tivra_font_package}: run scripts/setup.sh (npm ci in till/src/printing/fonts).")
endif()
set(tivra_font_source ${CMAKE_CURRENT_BINARY_DIR}/generated/embedded_fonts_data.cpp)
add_custom_command(
  OUTPUT ${tivra_font_source}
  COMMAND ${CMAKE_COMMAND} -DREGULAR=${tivra_font_regular} -DBOLD=${tivra_font_bold}
          -DOUT=${tivra_font_source} -P ${CMAKE_CURRENT_LIST_DIR}/embed_fonts.cmake
  DEPENDS ${tivra_font_regular} ${tivra_font_bold} ${CMAKE_CURRENT_LIST_DIR}/embed_fonts.cmake
  COMMENT "Embedding the receipt fonts")
tivra_till_module(tivra_printing_fonts SOURCES embedded_fonts.cpp ${tivra_font_source})
