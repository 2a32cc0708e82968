# document: the print document that layouts build and the renderer draws.
add_library(tivra_printing_document STATIC ${CMAKE_CURRENT_LIST_DIR}/print_document.cpp)
target_include_directories(tivra_printing_document PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/till/src)
target_link_libraries(tivra_till PUBLIC tivra_printing_document)
target_link_libraries(tivra_printing_document PUBLIC tivra_printing_errors)
