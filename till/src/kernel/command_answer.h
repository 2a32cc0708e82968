// From the Expected that a command's work ends with to the command's answer.
//
// Every error type of the till words its failure in message(), the sentence
// the page receives as the error text, and names its kind in code(), which the
// page tells failures apart by; a value becomes the answer's JSON
// through the writer the command hands in, and done-or-why-not answers null.
// Commands answer through these, so no module words the joint its own way.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "core/expected.h"
#include "kernel/dispatcher.h"

namespace tivra::till {

// The error as the page reads it.
template <class E>
Answer failure_answer(const E& error) {
  return Answer::failure(std::string(error.code()), std::string(error.message()));
}

// Null when done, else the error.
template <class E>
Answer answer_of(const Expected<void, E>& done) {
  return done ? Answer::null() : failure_answer(done.error());
}

// `to_json(value)`, the value's JSON text, or the error.
template <class T, class E, class ToJson>
Answer answer_of(Expected<T, E> result, ToJson&& to_json) {
  if (!result) return failure_answer(result.error());
  return Answer::value(std::invoke(std::forward<ToJson>(to_json), std::move(result).value()));
}

// For work whose value is already the answer's JSON text.
inline std::string json_as_is(std::string json) { return json; }
inline std::string json_bool(bool value) { return value ? "true" : "false"; }

}  // namespace tivra::till
