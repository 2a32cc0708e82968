// The answer of rendering, logo preparation and encoding: a value, or the
// PrinterError that stopped it (Render, Image, Network or Io).
#pragma once

#include "core/expected.h"

#include "printing/errors/printer_error.h"

namespace tivra::printing {

// A value or the failure that stopped it.
template <class T>
using Outcome = Expected<T, PrinterError>;

}  // namespace tivra::printing
