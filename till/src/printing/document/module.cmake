# document: the print document that layouts build and the renderer draws.
tivra_till_module(tivra_printing_document
  SOURCES print_document.cpp
  LINKS tivra_printing_errors)
