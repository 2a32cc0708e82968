/*
 * Turns JSON into receipt records and the shop's receipt template by giving each record one
 * constexpr field table and handing it to the shared readers in read_rules. Object and array forms
 * run over the same table, so a table's order is also the order of the array's positions. A
 * payload reaches its lines and payments through the ValueReader specialisations, which lead back
 * to the from_object and from_array functions here. Nothing is kept between calls, and the first
 * error met at any depth ends the whole read in place of a partly filled record.
 */
#include "printing/records/receipt.h"

#include "printing/records/read_rules.h"

namespace tivra::printing {

namespace read_rules {

// Must stand ahead of the payload table, whose `items` entry reads a std::vector<ReceiptItem> and
// so needs this specialisation for the elements; the primary template has no definition to fall
// back on.
template <>
struct ValueReader<ReceiptItem> {
  static Result<ReceiptItem> read(const json::Value& v) {
    return read_record<ReceiptItem>(v, receipt_item_from_object, receipt_item_from_array, "struct ReceiptItem");
  }
};
template <>
struct ValueReader<PaymentSplit> {
  static Result<PaymentSplit> read(const json::Value& v) {
    return read_record<PaymentSplit>(v, payment_split_from_object, payment_split_from_array, "struct PaymentSplit");
  }
};

}  // namespace read_rules

namespace {

using namespace read_rules;
// Only the optional entries below name one of these two; required and defaulted entries rely on
// their own default argument, must_be_given and may_leave_off.
constexpr auto leave_off = ArrayEnd::may_leave_off;
constexpr auto given = ArrayEnd::must_be_given;

// Every optional text of an item is a position that the array form must hold,
// except `secondaryTotal` and `serials`.
constexpr std::array receipt_item_fields = {
    required<&ReceiptItem::name>("name"),
    required<&ReceiptItem::quantity>("quantity"),
    required<&ReceiptItem::price>("price"),
    required<&ReceiptItem::total>("total"),
    optional<&ReceiptItem::secondaryTotal>("secondaryTotal", leave_off),
    optional<&ReceiptItem::sku>("sku", given),
    optional<&ReceiptItem::variant>("variant", given),
    optional<&ReceiptItem::discount>("discount", given),
    optional<&ReceiptItem::discountType>("discountType", given),
    optional<&ReceiptItem::modifiers>("modifiers", given),
    optional<&ReceiptItem::note>("note", given),
    optional<&ReceiptItem::serials>("serials", leave_off),
};

// An object may leave out `tendered` and `change`, but an array must hold null in their places:
// three elements give "invalid length 3, expected struct PaymentSplit with 4 elements".
constexpr std::array payment_split_fields = {
    required<&PaymentSplit::method>("method"),
    required<&PaymentSplit::amount>("amount"),
    optional<&PaymentSplit::tendered>("tendered", given),
    optional<&PaymentSplit::change>("change", given),
};

// `logoUrl` comes last and must be given, so an array needs all 7 positions even though the
// defaulted ones before it may be left off. The length reported is the index of the first field
// that had to be there: an empty array passes over the two flags and fails at `paperWidth` with
// length 2.
constexpr std::array template_fields = {
    defaulted<&ReceiptTemplateConfig::showBarcode>("showBarcode"),
    defaulted<&ReceiptTemplateConfig::showTaxBreakdown>("showTaxBreakdown"),
    required<&ReceiptTemplateConfig::paperWidth>("paperWidth"),
    defaulted<&ReceiptTemplateConfig::businessName>("businessName"),
    defaulted<&ReceiptTemplateConfig::showLogo>("showLogo"),
    defaulted<&ReceiptTemplateConfig::logoSize>("logoSize"),
    optional<&ReceiptTemplateConfig::logoUrl>("logoUrl", given),
};

// In the array form the defaulted fields, the first three optional ones and
// `rounding` may be left off; every other optional field must be there.
constexpr std::array receipt_payload_fields = {
    required<&ReceiptPayload::transactionNumber>("transactionNumber"),
    optional<&ReceiptPayload::orderNumber>("orderNumber", leave_off),
    optional<&ReceiptPayload::legalNumber>("legalNumber", leave_off),
    optional<&ReceiptPayload::legalNumberNote>("legalNumberNote", leave_off),
    defaulted<&ReceiptPayload::legalNumberDates>("legalNumberDates"),
    required<&ReceiptPayload::date>("date"),
    defaulted<&ReceiptPayload::cashierName>("cashierName"),
    required<&ReceiptPayload::items>("items"),
    required<&ReceiptPayload::subtotal>("subtotal"),
    optional<&ReceiptPayload::discount>("discount", given),
    optional<&ReceiptPayload::tax>("tax", given),
    required<&ReceiptPayload::total>("total"),
    defaulted<&ReceiptPayload::payments>("payments"),
    optional<&ReceiptPayload::change>("change", given),
    optional<&ReceiptPayload::headerLines>("headerLines", given),
    optional<&ReceiptPayload::footerLines>("footerLines", given),
    optional<&ReceiptPayload::barcode>("barcode", given),
    defaulted<&ReceiptPayload::subtotalLabel>("subtotalLabel"),
    defaulted<&ReceiptPayload::discountLabel>("discountLabel"),
    defaulted<&ReceiptPayload::taxLabel>("taxLabel"),
    defaulted<&ReceiptPayload::itemCountLabel>("itemCountLabel"),
    defaulted<&ReceiptPayload::lineCountLabel>("lineCountLabel"),
    defaulted<&ReceiptPayload::taxIdLabel>("taxIdLabel"),
    defaulted<&ReceiptPayload::totalLabel>("totalLabel"),
    defaulted<&ReceiptPayload::changeLabel>("changeLabel"),
    optional<&ReceiptPayload::registerName>("registerName", given),
    optional<&ReceiptPayload::customerName>("customerName", given),
    optional<&ReceiptPayload::customerPhone>("customerPhone", given),
    optional<&ReceiptPayload::customerEmail>("customerEmail", given),
    optional<&ReceiptPayload::customerTaxId>("customerTaxId", given),
    optional<&ReceiptPayload::customerAddress>("customerAddress", given),
    optional<&ReceiptPayload::totalLbp>("totalLbp", given),
    optional<&ReceiptPayload::exchangeRate>("exchangeRate", given),
    defaulted<&ReceiptPayload::hiddenSections>("hiddenSections"),
    defaulted<&ReceiptPayload::isReturn>("isReturn"),
    optional<&ReceiptPayload::orderType>("orderType", given),
    optional<&ReceiptPayload::deliveryAddress>("deliveryAddress", given),
    optional<&ReceiptPayload::deliveryFee>("deliveryFee", given),
    optional<&ReceiptPayload::rounding>("rounding", leave_off),
    defaulted<&ReceiptPayload::roundingLabel>("roundingLabel"),
    optional<&ReceiptPayload::loyaltyPointsEarned>("loyaltyPointsEarned", given),
    optional<&ReceiptPayload::loyaltyPointsBalance>("loyaltyPointsBalance", given),
    optional<&ReceiptPayload::loyaltyTier>("loyaltyTier", given),
    defaulted<&ReceiptPayload::orderLabel>("orderLabel"),
    defaulted<&ReceiptPayload::registerLabel>("registerLabel"),
    defaulted<&ReceiptPayload::cashierLabel>("cashierLabel"),
    defaulted<&ReceiptPayload::customerLabel>("customerLabel"),
    defaulted<&ReceiptPayload::paymentLabel>("paymentLabel"),
    defaulted<&ReceiptPayload::tenderedLabel>("tenderedLabel"),
    defaulted<&ReceiptPayload::totalLbpLabel>("totalLbpLabel"),
    defaulted<&ReceiptPayload::deliveryFeeLabel>("deliveryFeeLabel"),
    defaulted<&ReceiptPayload::returnLabel>("returnLabel"),
};
// Ties the table to the "52 elements" written out in receipt_payload_from_array: adding or
// dropping a field stops the build until both numbers are changed. It does not notice two fields
// swapped, which would silently move array positions.
static_assert(receipt_payload_fields.size() == 52);

}  // namespace

// Errors follow key order, not table order: with both `price` and `total` given as numbers,
// `price` is the one reported.
Result<ReceiptItem> receipt_item_from_object(const json::Value& object) {
  return read_object(object, receipt_item_fields);
}
// The shortest array that reads has 11 elements, since `note` at index 10 must be given and only
// `serials` follows it. Four elements pass over `secondaryTotal` and fail at `sku` with length 5;
// 13 elements fail as too long.
Result<ReceiptItem> receipt_item_from_array(const json::Value& array) {
  return read_array(array, receipt_item_fields, "struct ReceiptItem with 12 elements");
}
Result<PaymentSplit> payment_split_from_object(const json::Value& object) {
  return read_object(object, payment_split_fields);
}
Result<PaymentSplit> payment_split_from_array(const json::Value& array) {
  return read_array(array, payment_split_fields, "struct PaymentSplit with 4 elements");
}
Result<ReceiptTemplateConfig> template_from_object(const json::Value& object) {
  return read_object(object, template_fields);
}
Result<ReceiptTemplateConfig> template_from_array(const json::Value& array) {
  return read_array(array, template_fields, "struct ReceiptTemplateConfig with 7 elements");
}
// A caption whose key is absent keeps its initial value from receipt.h, because the reader writes
// only the fields it meets.
Result<ReceiptPayload> receipt_payload_from_object(const json::Value& object) {
  return read_object(object, receipt_payload_fields);
}
// Index 42, `loyaltyTier`, is the last position that must be given, so an array may stop after 43
// elements and the nine captions behind it keep their defaults.
Result<ReceiptPayload> receipt_payload_from_array(const json::Value& array) {
  return read_array(array, receipt_payload_fields, "struct ReceiptPayload with 52 elements");
}

// Accepts any JSON value: one that is not an array gets the "a sequence" type error. An empty
// array gives an empty list, and one bad line loses the whole list.
Result<std::vector<ReceiptItem>> receipt_items_from_array(const json::Value& array) {
  return ValueReader<std::vector<ReceiptItem>>::read(array);
}
Result<std::vector<PaymentSplit>> payment_splits_from_array(const json::Value& array) {
  return ValueReader<std::vector<PaymentSplit>>::read(array);
}

Result<ReceiptPayload> receipt_payload_from_json(const json::Value& v) {
  return read_record<ReceiptPayload>(v, receipt_payload_from_object, receipt_payload_from_array,
                                     "struct ReceiptPayload");
}
Result<ReceiptTemplateConfig> template_from_json(const json::Value& v) {
  return read_record<ReceiptTemplateConfig>(v, template_from_object, template_from_array,
                                            "struct ReceiptTemplateConfig");
}

}  // namespace tivra::printing
