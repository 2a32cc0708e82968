/*
 * Reads a kitchen ticket from JSON together with the items and deal groups nested in it. Each of
 * the three records has one field table, used by both its object reader and its array reader. The
 * ValueReader specialisations tie the levels together: through them the list readers for a
 * ticket's items and an item's deal groups reach the record readers defined further down.
 */
#include "printing/records/kitchen_ticket.h"

#include "printing/records/read_rules.h"

namespace tivra::printing {

namespace read_rules {

// Stands ahead of the field tables because a specialisation must be declared before the first use
// that would instantiate the template. Since it goes through read_record, each item of a list may
// be in object or array form on its own.
template <>
struct ValueReader<KitchenTicketItem> {
  static Result<KitchenTicketItem> read(const json::Value& v) {
    return read_record<KitchenTicketItem>(v, kitchen_ticket_item_from_object, kitchen_ticket_item_from_array,
                                          "struct KitchenTicketItem");
  }
};
template <>
struct ValueReader<KitchenDealGroup> {
  static Result<KitchenDealGroup> read(const json::Value& v) {
    return read_record<KitchenDealGroup>(v, kitchen_deal_group_from_object, kitchen_deal_group_from_array,
                                         "struct KitchenDealGroup");
  }
};

}  // namespace read_rules

namespace {

using namespace read_rules;
// These say whether an array may end before an optional field or must hold an element for it, null
// if there is no value.
constexpr auto leave_off = ArrayEnd::may_leave_off;
constexpr auto given = ArrayEnd::must_be_given;

// Only `cancelled` may be left off the array, and it comes first, so a
// ticket array holds all six elements; `orderType` and `note` are null there.
constexpr std::array kitchen_ticket_fields = {
    defaulted<&KitchenTicketPayload::cancelled>("cancelled"),
    required<&KitchenTicketPayload::orderReference>("orderReference"),
    optional<&KitchenTicketPayload::orderType>("orderType", given),
    required<&KitchenTicketPayload::firedAt>("firedAt"),
    optional<&KitchenTicketPayload::note>("note", given),
    required<&KitchenTicketPayload::items>("items"),
};

// The required fields come first, so an item array may stop after `quantity`: ["Tea", 2] leaves
// the last four unset. Elements are matched by place, so giving `category` means giving
// `modifiers` and `note` before it, as null if they are absent.
constexpr std::array kitchen_item_fields = {
    required<&KitchenTicketItem::name>("name"),
    required<&KitchenTicketItem::quantity>("quantity"),
    optional<&KitchenTicketItem::modifiers>("modifiers", leave_off),
    optional<&KitchenTicketItem::note>("note", leave_off),
    optional<&KitchenTicketItem::category>("category", leave_off),
    optional<&KitchenTicketItem::dealGroups>("dealGroups", leave_off),
};

// Neither field has a default or may be absent, so a group needs both in either form.
constexpr std::array deal_group_fields = {
    required<&KitchenDealGroup::category>("category"),
    required<&KitchenDealGroup::lines>("lines"),
};

}  // namespace

Result<KitchenTicketPayload> kitchen_ticket_from_object(const json::Value& object) {
  return read_object(object, kitchen_ticket_fields);
}
Result<KitchenTicketPayload> kitchen_ticket_from_array(const json::Value& array) {
  // The count in this text is a literal, not taken from the table, so a field added to the table
  // needs the text changed too.
  return read_array(array, kitchen_ticket_fields, "struct KitchenTicketPayload with 6 elements");
}
Result<KitchenTicketPayload> kitchen_ticket_from_json(const json::Value& v) {
  return read_record<KitchenTicketPayload>(v, kitchen_ticket_from_object, kitchen_ticket_from_array,
                                           "struct KitchenTicketPayload");
}
Result<KitchenTicketItem> kitchen_ticket_item_from_object(const json::Value& object) {
  return read_object(object, kitchen_item_fields);
}
Result<KitchenTicketItem> kitchen_ticket_item_from_array(const json::Value& array) {
  return read_array(array, kitchen_item_fields, "struct KitchenTicketItem with 6 elements");
}
Result<KitchenDealGroup> kitchen_deal_group_from_object(const json::Value& object) {
  return read_object(object, deal_group_fields);
}
Result<KitchenDealGroup> kitchen_deal_group_from_array(const json::Value& array) {
  return read_array(array, deal_group_fields, "struct KitchenDealGroup with 2 elements");
}

Result<std::vector<KitchenTicketItem>> kitchen_items_from_array(const json::Value& array) {
  // Reads a bare list, without a ticket around it, by the same element rules as the ticket's
  // `items`.
  return ValueReader<std::vector<KitchenTicketItem>>::read(array);
}
Result<std::vector<KitchenDealGroup>> deal_groups_from_array(const json::Value& array) {
  return ValueReader<std::vector<KitchenDealGroup>>::read(array);
}

}  // namespace tivra::printing
