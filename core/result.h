// Result<T>: a value or an error sentence for people.
//
// The error side is always a message that can be shown or logged as it is;
// each module words its own. Result<void> carries only success or the error.
#pragma once

#include <string>
#include <utility>

#include "core/expected.h"

namespace tivra {

struct Error {
  std::string text;
  const std::string& message() const { return text; }
};

inline Error error(std::string message) { return Error{std::move(message)}; }

template <class T>
class [[nodiscard]] Result : public Expected<T, Error> {
 public:
  using Expected<T, Error>::Expected;
  // The message itself, ready to show or log.
  const std::string& error() const { return Expected<T, Error>::error().message(); }
};

}  // namespace tivra
