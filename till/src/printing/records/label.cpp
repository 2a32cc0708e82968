/*
 * Reads a product label from JSON, as an object or as an array, through one field table for both.
 */
#include "printing/records/label.h"

#include "printing/records/read_rules.h"

namespace tivra::printing {

namespace {

using namespace read_rules;

// An array may stop after `name`, so ["Tea"] is a whole label; a price without a code needs null
// in between, as in ["Tea", null, "2.50"].
constexpr std::array label_fields = {
    required<&LabelPayload::name>("name"),
    optional<&LabelPayload::code>("code", ArrayEnd::may_leave_off),
    optional<&LabelPayload::price>("price", ArrayEnd::may_leave_off),
};

}  // namespace

Result<LabelPayload> label_from_object(const json::Value& object) { return read_object(object, label_fields); }
Result<LabelPayload> label_from_array(const json::Value& array) {
  return read_array(array, label_fields, "struct LabelPayload with 3 elements");
}
Result<LabelPayload> label_from_json(const json::Value& v) {
  return read_record<LabelPayload>(v, label_from_object, label_from_array, "struct LabelPayload");
}

}  // namespace tivra::printing
