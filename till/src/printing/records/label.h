// A product label to print: the name, and the code and price it may carry.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/json_read.h"
#include "core/result.h"

namespace tivra::printing {

struct LabelPayload {
  std::string name;
  std::optional<std::string> code;   // printed as a barcode
  std::optional<std::string> price;  // as the page formatted it

  bool operator==(const LabelPayload&) const = default;
};

Result<LabelPayload> label_from_object(const json::Value& object);
Result<LabelPayload> label_from_array(const json::Value& array);
Result<LabelPayload> label_from_json(const json::Value& v);

}  // namespace tivra::printing
