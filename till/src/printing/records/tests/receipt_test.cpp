/*
 * Tests how receipts, their items and payment splits, and receipt templates are read from JSON, by
 * key from an object or by position from an array. A default covers an absent value, whereas a
 * null is accepted only where the field may be unset. The array form is stricter: an optional
 * field without a default can be left out of an object but needs an element, even a null one, in
 * an array. Small records are dumped and compared whole; receipts are compared as structs, field
 * by field or by error text, on inputs that two helpers build and the tests then alter.
 */
#include <gtest/gtest.h>

#include <string>

#include "printing/records/receipt.h"
#include "record_dump.h"

namespace tivra::printing {
namespace {

using testing::Case;
using testing::check;
using testing::parsed;
using testing::read_outcome;

// For records too large to dump: "read", or the reader's text.
template <class T>
std::string outcome_text(const Result<T>& r) {
  // A case that expects a refusal fails with the word "read" when the input is accepted instead.
  return r.ok() ? "read" : r.error().message();
}

// The dump of an item with just its four required fields, shared by the object and array tests. A
// quantity given as 2 comes back as 2.0 because the field is a floating-point number.
constexpr const char* bare_item =
    R"({"name":"Tea","quantity":2.0,"price":"1.00","total":"2.00","secondaryTotal":null,"sku":null,"variant":null,"discount":null,"discountType":null,"modifiers":null,"note":null,"serials":null})";

// Missing fields are named in the order name, quantity, price, total: with quantity and price both
// absent, quantity is reported. Texts are kept as given, so the spaces in " Tea " stay, and a
// price of "" or a total of "x" passes because neither is parsed as an amount here. An empty
// serials list stays a list and does not turn into null.
TEST(ReceiptItem, ObjectForm) {
  // Lists are checked element by element, so ["a",3] is refused for its 3 and not as a whole. The
  // key Name with a capital is unknown, and its 5 is ignored.
  check(
      receipt_item_from_object,
      {
          {R"({"name":"Tea","quantity":2,"price":"1.00","total":"2.00"})", bare_item},
          {R"({"name":"Tea","quantity":2,"price":"1.00","total":"2.00","sku":null,"modifiers":null,"Name":5})",
           bare_item},
          {R"({"name":" Tea ","quantity":0.5,"price":"","total":"x","secondaryTotal":"LBP 1","sku":"S1","variant":"L","discount":"-1","discountType":"percent","modifiers":["hot",""],"note":"n","serials":[]})",
           R"({"name":" Tea ","quantity":0.5,"price":"","total":"x","secondaryTotal":"LBP 1","sku":"S1","variant":"L","discount":"-1","discountType":"percent","modifiers":["hot",""],"note":"n","serials":[]})"},
          {R"({"name":"Tea","quantity":-3,"price":"1","total":"2"})",
           R"({"name":"Tea","quantity":-3.0,"price":"1","total":"2","secondaryTotal":null,"sku":null,"variant":null,"discount":null,"discountType":null,"modifiers":null,"note":null,"serials":null})"},
          {R"({"name":"Tea","quantity":2,"total":"2.00"})", "missing field `price`"},
          {R"({"name":"Tea","total":"2.00"})", "missing field `quantity`"},
          {"{}", "missing field `name`"},
          {R"({"name":"Tea","quantity":"2","price":"1","total":"2"})", "invalid type: string \"2\", expected f64"},
          {R"({"name":"Tea","quantity":null,"price":"1","total":"2"})", "invalid type: null, expected f64"},
          {R"({"name":"Tea","quantity":1,"price":"1","total":"2","modifiers":["a",3]})",
           "invalid type: integer `3`, expected a string"},
          {R"({"name":"Tea","quantity":1,"price":"1","total":"2","modifiers":"a"})",
           "invalid type: string \"a\", expected a sequence"},
          {R"({"name":"Tea","quantity":1,"price":"1","total":"2","serials":{}})",
           "invalid type: map, expected a sequence"},
      });
}

// secondaryTotal at position 4 and serials at position 11 may be missing, but positions 5 to 10
// need an element. Four elements therefore pass over position 4 and stop at 5, and the message
// says length 5 although four were given. Ten stop at position 10, while with eleven just serials
// is missing and the item is read. Above twelve the message gives the real count, 13.
TEST(ReceiptItem, ArrayFormNeedsElevenElements) {
  check(receipt_item_from_array,
        {
            {R"(["Tea",2,"1.00","2.00",null,null,null,null,null,null,null])", bare_item},
            {R"(["Tea",2,"1.00","2.00",null,null,null,null,null,null,null,null])", bare_item},
            {R"(["Tea",2,"1.00","2.00"])", "invalid length 5, expected struct ReceiptItem with 12 elements"},
            {R"(["Tea",2,"1.00"])", "invalid length 3, expected struct ReceiptItem with 12 elements"},
            {R"(["Tea",2,"1.00","2.00",null,null,null,null,null,null])",
             "invalid length 10, expected struct ReceiptItem with 12 elements"},
            {R"(["Tea",2,"1.00","2.00",null,null,null,null,null,null,null,null,null])",
             "invalid length 13, expected fewer elements in array"},
        });
}

TEST(PaymentSplit, BothForms) {
  check(payment_split_from_object,
        {
            {R"({"method":"cash","amount":"5.00"})",
             R"({"method":"cash","amount":"5.00","tendered":null,"change":null})"},
            {R"({"amount":"5.00"})", "missing field `method`"},
            {R"({"method":"cash"})", "missing field `amount`"},
            {R"({"method":"cash","amount":5})", "invalid type: integer `5`, expected a string"},
        });
  // tendered and change may be left out of the object, but here both need an element, with null
  // for an unset one. Three elements stop at position 3, change.
  check(
      payment_split_from_array,
      {
          {R"(["cash","5.00","10.00",null])", R"({"method":"cash","amount":"5.00","tendered":"10.00","change":null})"},
          {R"(["cash","5.00","10.00"])", "invalid length 3, expected struct PaymentSplit with 4 elements"},
      });
}

// The dump of a template given nothing but paperWidth, so the other values are defaults: flags
// false, businessName empty, logoSize small, logoUrl null.
constexpr const char* bare_template =
    R"({"showBarcode":false,"showTaxBreakdown":false,"paperWidth":"58mm","businessName":"","showLogo":false,"logoSize":"small","logoUrl":null})";

// headerLines and footerLines are unknown keys for a template, so even a 7 is passed over. For
// businessName, showLogo and logoSize a null is refused and does not select the default, while
// logoUrl takes it as unset. A bad value outranks a missing field: {"showBarcode":"yes"} reports
// the text and not the absent paperWidth.
TEST(ReceiptTemplate, ObjectForm) {
  check(
      template_from_object,
      {
          {R"({"paperWidth":"58mm"})", bare_template},
          {R"({"paperWidth":"58mm","logoUrl":null,"headerLines":["x"],"footerLines":7})", bare_template},
          {R"({"showBarcode":true,"showTaxBreakdown":true,"paperWidth":"80mm","businessName":"Cafe","showLogo":true,"logoSize":{"large":null},"logoUrl":"https://x/l.png"})",
           R"({"showBarcode":true,"showTaxBreakdown":true,"paperWidth":"80mm","businessName":"Cafe","showLogo":true,"logoSize":"large","logoUrl":"https://x/l.png"})"},
          {R"({"paperWidth":"58mm","businessName":null})", "invalid type: null, expected a string"},
          {R"({"paperWidth":"58mm","showLogo":null})", "invalid type: null, expected a boolean"},
          {R"({"paperWidth":"58mm","logoSize":null})", "invalid type: null, expected string or map"},
          {R"({"paperWidth":"58mm","logoSize":"huge"})",
           "unknown variant `huge`, expected one of `small`, `medium`, `large`"},
          {R"({"showBarcode":true,"businessName":"Cafe"})", "missing field `paperWidth`"},
          {R"({"showBarcode":"yes"})", "invalid type: string \"yes\", expected a boolean"},
      });
}

// logoUrl may be left out of the object, yet as the last of seven positions it must be here, if
// only as null, so six elements are refused. Two elements stop at position 2, the required
// paperWidth.
TEST(ReceiptTemplate, ArrayFormNeedsAllSeven) {
  check(template_from_array,
        {
            {R"([false,false,"58mm","",false,"small",null])", bare_template},
            {R"([false,false,"58mm","",false,"small"])",
             "invalid length 6, expected struct ReceiptTemplateConfig with 7 elements"},
            {R"([false,false])", "invalid length 2, expected struct ReceiptTemplateConfig with 7 elements"},
        });
}

// Holds the five required keys and nothing else, so the next test fails if a further field becomes
// required.
constexpr const char* minimal_receipt =
    R"({"transactionNumber":"1042","date":"2026-12-15 09:30","items":[],"subtotal":"0.00","total":"0.00"})";

TEST(ReceiptPayload, MinimalReceiptTakesEveryDefault) {
  auto r = receipt_payload_from_object(parsed(minimal_receipt));
  // A refusal ends the test here, before value() is asked for a record that was not read.
  ASSERT_TRUE(r.ok()) << r.error().message();
  // A default-built payload with four texts filled in; items needs no line because the list is
  // empty on both sides.
  ReceiptPayload expected;
  expected.transactionNumber = "1042";
  expected.date = "2026-12-15 09:30";
  expected.subtotal = "0.00";
  expected.total = "0.00";
  // Ties the reader's defaults to those of the struct. A caption changed in the struct and taken
  // over by the reader would still pass here, but not the literal comparisons below.
  EXPECT_EQ(r.value(), expected);
  // The defaults the layout relies on, spelled out once.
  const ReceiptPayload& p = r.value();
  EXPECT_EQ(p.cashierName, "");
  EXPECT_FALSE(p.isReturn);
  // Absent lists such as payments become empty lists, while headerLines on the next line stays
  // unset, which is a different state from empty.
  EXPECT_TRUE(p.payments.empty() && p.legalNumberDates.empty() && p.hiddenSections.empty());
  EXPECT_FALSE(p.headerLines.has_value() || p.discount.has_value() || p.rounding.has_value());
  // The {{n}} in the two count captions must still be there after reading, as nothing is filled in
  // at this step.
  const std::pair<std::string, std::string> labels[] = {{p.subtotalLabel, "Subtotal"},
                                                        {p.discountLabel, "Discount"},
                                                        {p.taxLabel, "Tax"},
                                                        {p.itemCountLabel, "Number of items: {{n}}"},
                                                        {p.lineCountLabel, "Number of products: {{n}}"},
                                                        {p.taxIdLabel, "Tax ID"},
                                                        {p.totalLabel, "Total"},
                                                        {p.changeLabel, "Change"},
                                                        {p.roundingLabel, "Rounding"},
                                                        {p.orderLabel, "Order"},
                                                        {p.registerLabel, "Register"},
                                                        {p.cashierLabel, "Cashier"},
                                                        {p.customerLabel, "Customer"},
                                                        {p.paymentLabel, "Payment"},
                                                        {p.tenderedLabel, "Tendered"},
                                                        {p.totalLbpLabel, "Total (LBP)"},
                                                        {p.deliveryFeeLabel, "Delivery Fee"},
                                                        {p.returnLabel, "RETURN"}};
  for (const auto& [got, want] : labels) EXPECT_EQ(got, want);
}

// Each key with a value of its own, so a key mapped to the wrong field shows.
TEST(ReceiptPayload, EveryKeyReachesItsField) {
  // Line breaks in this raw literal fall between tokens, where JSON allows white space. In values
  // that start with L or r the number is the field's position in the array form, such as 17 for
  // subtotalLabel and 51 for returnLabel. items and payments each mix an object with an array, so
  // both forms may stand side by side in one list.
  const char* text = R"({"transactionNumber":"t","orderNumber":"o1","legalNumber":"l1","legalNumberNote":"l2",
    "legalNumberDates":["d1"],"date":"d","cashierName":"c","items":[{"name":"a","quantity":1,"price":"p","total":"t"},
    ["b",1.5,"p","t",null,null,null,null,null,null,null]],"subtotal":"s","discount":"-1","tax":"x","total":"T",
    "payments":[{"method":"cash","amount":"1"},["card","2",null,null]],"change":"ch","headerLines":["h"],"footerLines":[],
    "barcode":"b","subtotalLabel":"L17","discountLabel":"L18","taxLabel":"L19","itemCountLabel":"L20",
    "lineCountLabel":"L21","taxIdLabel":"L22","totalLabel":"","changeLabel":"L24","registerName":"r25",
    "customerName":"r26","customerPhone":"r27","customerEmail":"r28","customerTaxId":"r29","customerAddress":"r30",
    "totalLbp":"r31","exchangeRate":"r32","hiddenSections":["logo"],"isReturn":true,"orderType":"r35",
    "deliveryAddress":"r36","deliveryFee":"r37","rounding":"r38","roundingLabel":"L39","loyaltyPointsEarned":"r40",
    "loyaltyPointsBalance":"r41","loyaltyTier":"r42","orderLabel":"L43","registerLabel":"L44","cashierLabel":"L45",
    "customerLabel":"L46","paymentLabel":"L47","tenderedLabel":"L48","totalLbpLabel":"L49","deliveryFeeLabel":"L50",
    "returnLabel":"L51"})";
  auto r = receipt_payload_from_object(parsed(text));
  ASSERT_TRUE(r.ok()) << r.error().message();
  const ReceiptPayload& p = r.value();
  EXPECT_EQ(p.orderNumber, "o1");
  EXPECT_EQ(p.legalNumber, "l1");
  EXPECT_EQ(p.legalNumberNote, "l2");
  EXPECT_EQ(p.legalNumberDates, std::vector<std::string>{"d1"});
  EXPECT_EQ(p.cashierName, "c");
  // The sizes are asserted before elements are indexed, because indexing past the end of a vector
  // is undefined behaviour.
  ASSERT_EQ(p.items.size(), 2u);
  EXPECT_EQ(p.items[0].name, "a");
  // The 1.5 comes from the item written as an array, and card below from the payment written as an
  // array.
  EXPECT_EQ(p.items[1].quantity, 1.5);
  ASSERT_EQ(p.payments.size(), 2u);
  EXPECT_EQ(p.payments[1].method, "card");
  EXPECT_EQ(p.discount, "-1");
  EXPECT_EQ(p.tax, "x");
  EXPECT_EQ(p.total, "T");
  EXPECT_EQ(p.change, "ch");
  EXPECT_EQ(p.headerLines, std::vector<std::string>{"h"});
  // footerLines was given as [], so it must hold an empty list; an unset optional would compare
  // unequal.
  EXPECT_EQ(p.footerLines, std::vector<std::string>{});
  EXPECT_EQ(p.barcode, "b");
  // std::optional lets one table hold both plain and optional texts. An unset optional equals no
  // text, not even "", so a key that does not arrive shows up. totalLabel was given as "" and must
  // stay empty instead of falling back to Total.
  const std::pair<std::optional<std::string>, const char*> fields[] = {{p.subtotalLabel, "L17"},
                                                                       {p.discountLabel, "L18"},
                                                                       {p.taxLabel, "L19"},
                                                                       {p.itemCountLabel, "L20"},
                                                                       {p.lineCountLabel, "L21"},
                                                                       {p.taxIdLabel, "L22"},
                                                                       {p.totalLabel, ""},
                                                                       {p.changeLabel, "L24"},
                                                                       {p.registerName, "r25"},
                                                                       {p.customerName, "r26"},
                                                                       {p.customerPhone, "r27"},
                                                                       {p.customerEmail, "r28"},
                                                                       {p.customerTaxId, "r29"},
                                                                       {p.customerAddress, "r30"},
                                                                       {p.totalLbp, "r31"},
                                                                       {p.exchangeRate, "r32"},
                                                                       {p.orderType, "r35"},
                                                                       {p.deliveryAddress, "r36"},
                                                                       {p.deliveryFee, "r37"},
                                                                       {p.rounding, "r38"},
                                                                       {p.roundingLabel, "L39"},
                                                                       {p.loyaltyPointsEarned, "r40"},
                                                                       {p.loyaltyPointsBalance, "r41"},
                                                                       {p.loyaltyTier, "r42"},
                                                                       {p.orderLabel, "L43"},
                                                                       {p.registerLabel, "L44"},
                                                                       {p.cashierLabel, "L45"},
                                                                       {p.customerLabel, "L46"},
                                                                       {p.paymentLabel, "L47"},
                                                                       {p.tenderedLabel, "L48"},
                                                                       {p.totalLbpLabel, "L49"},
                                                                       {p.deliveryFeeLabel, "L50"},
                                                                       {p.returnLabel, "L51"}};
  for (const auto& [got, want] : fields) EXPECT_EQ(got, want);
  EXPECT_EQ(p.hiddenSections, std::vector<std::string>{"logo"});
  EXPECT_TRUE(p.isReturn);
}

// members goes in just before the closing brace, so it must be empty or begin with a comma. It may
// repeat one of the five required keys, and then the later value counts: adding "total":12 leaves
// total in the text twice, and the reader judges the integer 12, not "t".
std::string receipt_with(const char* members) {
  return std::string(R"({"transactionNumber":"1","date":"d","items":[],"subtotal":"s","total":"t")") + members + "}";
}

// Missing fields are named in the order transactionNumber, date, items, subtotal, total: with
// items and total both absent, items is reported. An error inside an item or a payment comes out
// as the nested record's own message, such as the missing quantity of the second item, with no
// hint of the list or the index.
TEST(ReceiptPayload, ObjectFormRefusals) {
  const std::pair<std::string, const char*> cases[] = {
      {"{}", "missing field `transactionNumber`"},
      {R"({"transactionNumber":"1","items":[],"subtotal":"s","total":"t"})", "missing field `date`"},
      {R"({"TransactionNumber":"1","date":"d","items":[],"subtotal":"s","total":"t"})",
       "missing field `transactionNumber`"},
      {R"({"transactionNumber":"1","date":"d","subtotal":"s"})", "missing field `items`"},
      {R"({"transactionNumber":"1","date":"d","items":[],"total":"t"})", "missing field `subtotal`"},
      // `date` sorts before `total`, and a bad value beats the missing fields.
      {R"({"date":1,"total":2})", "invalid type: integer `1`, expected a string"},
      {receipt_with(R"(,"total":12.5)"), "invalid type: floating point `12.5`, expected a string"},
      {receipt_with(R"(,"total":12)"), "invalid type: integer `12`, expected a string"},
      {receipt_with(R"(,"discountLabel":null)"), "invalid type: null, expected a string"},
      {receipt_with(R"(,"legalNumberDates":null)"), "invalid type: null, expected a sequence"},
      {receipt_with(R"(,"cashierName":null)"), "invalid type: null, expected a string"},
      {receipt_with(R"(,"payments":null)"), "invalid type: null, expected a sequence"},
      {receipt_with(R"(,"isReturn":"true")"), "invalid type: string \"true\", expected a boolean"},
      {receipt_with(R"(,"items":["x"])"), "invalid type: string \"x\", expected struct ReceiptItem"},
      {receipt_with(R"(,"items":{})"), "invalid type: map, expected a sequence"},
      {receipt_with(R"(,"items":[{"name":"a","quantity":1,"price":"p","total":"t"},7])"),
       "invalid type: integer `7`, expected struct ReceiptItem"},
      {receipt_with(R"(,"items":[{"name":"a","quantity":1,"price":"p","total":"t"},{"name":"b"}])"),
       "missing field `quantity`"},
      {receipt_with(R"(,"payments":[true])"), "invalid type: boolean `true`, expected struct PaymentSplit"},
      {receipt_with(R"(,"payments":[["cash"]])"), "invalid length 1, expected struct PaymentSplit with 4 elements"},
      {receipt_with(R"(,"hiddenSections":[1])"), "invalid type: integer `1`, expected a string"},
      // Of two bad values the alphabetically first key is reported.
      {receipt_with(R"(,"tax":1,"barcode":false)"), "invalid type: boolean `false`, expected a string"},
      {receipt_with(R"(,"cashierLabel":1,"cashierName":2)"), "invalid type: integer `1`, expected a string"},
  };
  for (const auto& [text, expected] : cases) {
    // Several rows expect the same error text, so the input is added to the failure output to tell
    // them apart.
    SCOPED_TRACE(text);
    EXPECT_EQ(outcome_text(receipt_payload_from_object(parsed(text))), expected);
  }
}

TEST(ReceiptPayload, NullMeansNoneOnlyForOptionalFields) {
  // The same null is refused for cashierName and discountLabel in the test above: those have a
  // default but no unset state, whereas discount and headerLines are optional.
  auto r =
      receipt_payload_from_object(parsed(receipt_with(R"(,"discount":null,"headerLines":null,"customerName":"")")));
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_FALSE(r->discount.has_value());
  EXPECT_FALSE(r->headerLines.has_value());
  EXPECT_EQ(r->customerName, "");  // present but empty is not none
  auto kept = receipt_payload_from_object(parsed(receipt_with(R"(,"cashierName":"  \u0633\u0627\u0631\u0629 ")")));
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(kept->cashierName, "  \u0633\u0627\u0631\u0629 ");
}

// "1","d",[],"s" fill positions 0, 5, 7 and 8; the rest are nulls where the
// array form needs an element.
std::string receipt_array(int length) {
  // The initialiser covers positions 0 to 16 and leaves the rest as null pointers, which must not
  // be appended to a string; the loop below replaces them. length may run from 0 to 52, the size
  // of this table.
  const char* positions[52] = {R"("1")", "null", "null",   "null", "[]",   R"("d")", R"("c")", "[]",  R"("s")",
                               "null",   "null", R"("t")", "[]",   "null", "null",   "null",   "null"};
  // Has to run before the typed values below are set, or it would overwrite them with null.
  for (int i = 17; i < 52; ++i) positions[i] = "null";
  // Captions and the other defaulted fields hold values of their own type.
  for (int i : {17, 18, 19, 20, 21, 22, 23, 24, 39, 43, 44, 45, 46, 47, 48, 49, 50, 51}) positions[i] = R"("L")";
  // Positions 33 and 34 are hiddenSections and isReturn, a list and a boolean, so the caption text
  // would not fit them.
  positions[33] = "[]";
  positions[34] = "false";
  std::string out = "[";
  // The comma goes before an element unless it is the first, so length 3 gives ["1",null,null] and
  // length 0 gives [].
  for (int i = 0; i < length; ++i) out += std::string(i ? "," : "") + positions[i];
  return out + "]";
}

TEST(ReceiptPayload, ArrayFormLengths) {
  // The reported number is the first missing position without a default, not the length given. One
  // element skips 1 to 4 and stops at 5, date. Six skip cashierName and stop at 7, items.
  // Seventeen skip the captions at 17 to 24 and stop at 25, registerName; 33 skip hiddenSections
  // and isReturn and stop at 35; 38 skip rounding and its caption and stop at 40. With 0, 5, 8 or
  // 40 elements the next position is itself needed, so both numbers agree.
  const std::pair<int, const char*> cases[] = {
      {0, "invalid length 0, expected struct ReceiptPayload with 52 elements"},
      {1, "invalid length 5, expected struct ReceiptPayload with 52 elements"},
      {3, "invalid length 5, expected struct ReceiptPayload with 52 elements"},
      {5, "invalid length 5, expected struct ReceiptPayload with 52 elements"},
      {6, "invalid length 7, expected struct ReceiptPayload with 52 elements"},
      {8, "invalid length 8, expected struct ReceiptPayload with 52 elements"},
      {17, "invalid length 25, expected struct ReceiptPayload with 52 elements"},
      {33, "invalid length 35, expected struct ReceiptPayload with 52 elements"},
      {38, "invalid length 40, expected struct ReceiptPayload with 52 elements"},
      {40, "invalid length 40, expected struct ReceiptPayload with 52 elements"},
  };
  for (const auto& [length, expected] : cases) {
    // Three rows share the message for position 5, so the length is needed to tell which one
    // failed.
    SCOPED_TRACE(length);
    EXPECT_EQ(outcome_text(receipt_payload_from_array(parsed(receipt_array(length)))), expected);
  }
  // From position 43 on there are just captions with defaults, so 43 elements are the fewest that
  // can be read. The nine missing ones, from orderLabel to returnLabel, take their built-in texts.
  auto shortest = receipt_payload_from_array(parsed(receipt_array(43)));
  ASSERT_TRUE(shortest.ok()) << shortest.error().message();
  EXPECT_EQ(shortest->orderLabel, "Order");
  EXPECT_EQ(shortest->returnLabel, "RETURN");
  EXPECT_EQ(shortest->cashierName, "c");
  // rounding is unset because position 38 holds a null here, not because the element is missing.
  EXPECT_FALSE(shortest->rounding.has_value());
  auto full = receipt_payload_from_array(parsed(receipt_array(52)));
  ASSERT_TRUE(full.ok()) << full.error().message();
  // Once the last element is present, its own text replaces the default RETURN.
  EXPECT_EQ(full->returnLabel, "L");
  std::string longer = receipt_array(52);
  // size() - 1 is the place of the closing bracket, so the extra null becomes element 53. For a
  // surplus the message gives the true count.
  longer.insert(longer.size() - 1, ",null");
  EXPECT_EQ(outcome_text(receipt_payload_from_array(parsed(longer))),
            "invalid length 53, expected fewer elements in array");
}

TEST(ReceiptPayload, ArrayFormNullsByPresence) {
  // In array form a null is the way to leave discount unset: position 9 cannot simply be dropped,
  // as that would shift the elements after it.
  std::string nulls_discount = receipt_array(52);
  auto r = receipt_payload_from_array(parsed(nulls_discount));
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_FALSE(r->discount.has_value());  // position 9 is null
  auto json = parsed(receipt_array(52));
  // Position 17 is subtotalLabel. A missing caption takes its default, but a null that is present
  // counts as a value of the wrong type and is refused.
  json[17] = nullptr;
  EXPECT_EQ(outcome_text(receipt_payload_from_array(json)), "invalid type: null, expected a string");
}

}  // namespace
}  // namespace tivra::printing
