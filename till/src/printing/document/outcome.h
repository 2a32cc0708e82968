// The answer of rendering, logo preparation and encoding: a value, or the
// PrinterError that stopped it (Render, Image, Network or Io).
#pragma once

#include <cassert>
#include <utility>
#include <variant>

#include "printing/errors/printer_error.h"

namespace tivra::printing {

// A value or the failure that stopped it.
template <class T>
class [[nodiscard]] Outcome {
 public:
  Outcome(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Outcome(PrinterError failure) : v_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { assert(ok()); return std::get<0>(v_); }
  const T& value() const& { assert(ok()); return std::get<0>(v_); }
  T&& value() && { assert(ok()); return std::get<0>(std::move(v_)); }
  const PrinterError& failure() const { assert(!ok()); return std::get<1>(v_); }

 private:
  std::variant<T, PrinterError> v_;
};

}  // namespace tivra::printing
