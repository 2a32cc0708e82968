// A customer receipt as the page hands it to printing: its lines, its
// payments, its content and captions (every amount already formatted as text),
// and the shop's receipt template.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/json_read.h"
#include "core/result.h"
#include "printing/records/enums.h"

namespace tivra::printing {

// One sold line.
struct ReceiptItem {
  std::string name;
  double quantity = 0;
  std::string price;
  std::string total;
  std::optional<std::string> secondaryTotal;
  std::optional<std::string> sku;
  std::optional<std::string> variant;
  std::optional<std::string> discount;
  std::optional<std::string> discountType;
  std::optional<std::vector<std::string>> modifiers;
  std::optional<std::string> note;
  std::optional<std::vector<std::string>> serials;

  bool operator==(const ReceiptItem&) const = default;
};

// One tender.
struct PaymentSplit {
  std::string method;
  std::string amount;
  std::optional<std::string> tendered;
  std::optional<std::string> change;

  bool operator==(const PaymentSplit&) const = default;
};

// The shop's receipt settings.
struct ReceiptTemplateConfig {
  bool showBarcode = false;
  bool showTaxBreakdown = false;
  PaperWidth paperWidth = PaperWidth::mm80;
  std::string businessName;
  bool showLogo = false;
  LogoSize logoSize = LogoSize::small;
  std::optional<std::string> logoUrl;

  bool operator==(const ReceiptTemplateConfig&) const = default;
};

// The receipt itself: 52 fields in the order of its array form. Captions
// left out take their English defaults; "{{n}}" in the two count captions is
// where the layout puts the count.
struct ReceiptPayload {
  std::string transactionNumber;
  std::optional<std::string> orderNumber;
  std::optional<std::string> legalNumber;
  std::optional<std::string> legalNumberNote;
  std::vector<std::string> legalNumberDates;
  std::string date;
  std::string cashierName;
  std::vector<ReceiptItem> items;
  std::string subtotal;
  std::optional<std::string> discount;
  std::optional<std::string> tax;
  std::string total;
  std::vector<PaymentSplit> payments;
  std::optional<std::string> change;
  std::optional<std::vector<std::string>> headerLines;
  std::optional<std::vector<std::string>> footerLines;
  std::optional<std::string> barcode;
  std::string subtotalLabel = "Subtotal";
  std::string discountLabel = "Discount";
  std::string taxLabel = "Tax";
  std::string itemCountLabel = "Number of items: {{n}}";
  std::string lineCountLabel = "Number of products: {{n}}";
  std::string taxIdLabel = "Tax ID";
  std::string totalLabel = "Total";
  std::string changeLabel = "Change";
  std::optional<std::string> registerName;
  std::optional<std::string> customerName;
  std::optional<std::string> customerPhone;
  std::optional<std::string> customerEmail;
  std::optional<std::string> customerTaxId;
  std::optional<std::string> customerAddress;
  std::optional<std::string> totalLbp;
  std::optional<std::string> exchangeRate;
  std::vector<std::string> hiddenSections;
  bool isReturn = false;
  std::optional<std::string> orderType;
  std::optional<std::string> deliveryAddress;
  std::optional<std::string> deliveryFee;
  std::optional<std::string> rounding;
  std::string roundingLabel = "Rounding";
  std::optional<std::string> loyaltyPointsEarned;
  std::optional<std::string> loyaltyPointsBalance;
  std::optional<std::string> loyaltyTier;
  std::string orderLabel = "Order";
  std::string registerLabel = "Register";
  std::string cashierLabel = "Cashier";
  std::string customerLabel = "Customer";
  std::string paymentLabel = "Payment";
  std::string tenderedLabel = "Tendered";
  std::string totalLbpLabel = "Total (LBP)";
  std::string deliveryFeeLabel = "Delivery Fee";
  std::string returnLabel = "RETURN";

  bool operator==(const ReceiptPayload&) const = default;
};

Result<ReceiptItem> receipt_item_from_object(const json::Value& object);
Result<ReceiptItem> receipt_item_from_array(const json::Value& array);
Result<PaymentSplit> payment_split_from_object(const json::Value& object);
Result<PaymentSplit> payment_split_from_array(const json::Value& array);
Result<ReceiptTemplateConfig> template_from_object(const json::Value& object);
Result<ReceiptTemplateConfig> template_from_array(const json::Value& array);
Result<ReceiptPayload> receipt_payload_from_object(const json::Value& object);
Result<ReceiptPayload> receipt_payload_from_array(const json::Value& array);

// The `items` and `payments` lists: each element an object or an array.
Result<std::vector<ReceiptItem>> receipt_items_from_array(const json::Value& array);
Result<std::vector<PaymentSplit>> payment_splits_from_array(const json::Value& array);

// Object form for an object, array form for an array, otherwise the type
// error naming "struct ReceiptPayload" / "struct ReceiptTemplateConfig".
Result<ReceiptPayload> receipt_payload_from_json(const json::Value& v);
Result<ReceiptTemplateConfig> template_from_json(const json::Value& v);

}  // namespace tivra::printing
