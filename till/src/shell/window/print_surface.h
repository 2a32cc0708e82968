// The print surfaces of HTML documents in the window shell: the "tivra-doc"
// scheme that serves a stored document once, and hidden web views (scripts
// off, no shell bridge, no navigation) printed through GTK and CUPS, silently
// to a named printer or with the print dialog.
#pragma once

#include "kernel/app.h"
#include "printing/document_html/html_print.h"

namespace tivra::till::shell {

// Registers "tivra-doc" on the default web context; before any view exists.
void register_document_scheme();

// The shell's PrintSurfaceHost; its calls may come from any thread and run
// on the main thread.
std::shared_ptr<printing::PrintSurfaceHost> make_print_surfaces(App app);

}  // namespace tivra::till::shell
