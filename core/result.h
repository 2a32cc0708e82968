// Result<T>: a value or an error sentence for people.
//
// The error, error(), is an Error as every Expected's is its error type: its
// message() a sentence that can be shown or logged as it is, each module
// wording its own, and its kind, code(), what a reader that must tell
// failures apart compares: "till.failed" unless the module names one.
// Result<void> carries only success or the error.
#pragma once

#include <string>
#include <utility>

#include "core/expected.h"

namespace tivra {

// The kind of a failure that no module named more closely.
inline constexpr const char* failed_code = "till.failed";

struct Error {
  std::string text;
  std::string kind = failed_code;
  const std::string& message() const { return text; }
  const std::string& code() const { return kind; }
};

inline Error error(std::string message, std::string code = failed_code) {
  return Error{std::move(message), std::move(code)};
}

template <class T>
class [[nodiscard]] Result : public Expected<T, Error> {
 public:
  using Expected<T, Error>::Expected;
};

}  // namespace tivra
