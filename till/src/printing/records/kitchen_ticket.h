// A kitchen ticket: what to make for one order, or that the order is called
// off. The order reference, the time and every name arrive as formatted text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_read.h"
#include "core/result.h"

namespace tivra::printing {

// The parts of a deal, grouped by category.
struct KitchenDealGroup {
  std::string category;
  std::vector<std::string> lines;

  bool operator==(const KitchenDealGroup&) const = default;
};

struct KitchenTicketItem {
  std::string name;
  double quantity = 0;  // may be fractional
  std::optional<std::vector<std::string>> modifiers;
  std::optional<std::string> note;
  std::optional<std::string> category;
  std::optional<std::vector<KitchenDealGroup>> dealGroups;

  bool operator==(const KitchenTicketItem&) const = default;
};

struct KitchenTicketPayload {
  bool cancelled = false;  // the ticket calls the order off
  std::string orderReference;
  std::optional<std::string> orderType;
  std::string firedAt;
  std::optional<std::string> note;
  std::vector<KitchenTicketItem> items;

  bool operator==(const KitchenTicketPayload&) const = default;
};

Result<KitchenTicketPayload> kitchen_ticket_from_object(const json::Value& object);
Result<KitchenTicketPayload> kitchen_ticket_from_array(const json::Value& array);
Result<KitchenTicketPayload> kitchen_ticket_from_json(const json::Value& v);
Result<KitchenTicketItem> kitchen_ticket_item_from_object(const json::Value& object);
Result<KitchenTicketItem> kitchen_ticket_item_from_array(const json::Value& array);
Result<KitchenDealGroup> kitchen_deal_group_from_object(const json::Value& object);
Result<KitchenDealGroup> kitchen_deal_group_from_array(const json::Value& array);

Result<std::vector<KitchenTicketItem>> kitchen_items_from_array(const json::Value& array);
Result<std::vector<KitchenDealGroup>> deal_groups_from_array(const json::Value& array);

}  // namespace tivra::printing
