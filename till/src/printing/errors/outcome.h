// Outcome<T>: the answer of every printing step, from rendering and logo
// preparation to printer connections and writes: a value, or the PrinterError
// that stopped it. Outcome<void> is done, or why not.
#pragma once

#include "core/expected.h"

#include "printing/errors/printer_error.h"

namespace tivra::printing {

template <class T>
using Outcome = Expected<T, PrinterError>;

}  // namespace tivra::printing
