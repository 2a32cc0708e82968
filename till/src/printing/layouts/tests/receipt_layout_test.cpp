/*
 * Builds small receipt payloads, lays them out with build_receipt_document and compares the
 * result, usually as the text from dump_document, with what the paper should hold. The payloads
 * start from base_receipt, and a test adds the fields it is about, so a line in the dump can be
 * traced to one assignment. Two tests compare whole dumps and so fix the order, sizes and weights;
 * others search for single lines or walk the elements. The last two cover the count and quantity
 * texts and the powered-by footer, which is rendered apart from the document.
 */
#include "printing/layouts/receipt_layout.h"

#include <gtest/gtest.h>

#include "document_dump.h"
#include "printing/layouts/number_text.h"
#include "printing/renderer/render_document.h"
#include "test_fonts.h"

namespace tivra::printing {
namespace {

using testing::dump_document;

// Keys are matched by exact spelling, case included: "Customer" hides nothing where "customer"
// does. There is no key for the total here, and its row survives when all of these are hidden.
const std::vector<std::string> all_keys = {
    "businessName", "orderNumber", "transactionNumber", "dateTime",      "register", "customer", "orderType",
    "subtotal",     "lineCount",   "itemCount",         "paymentMethod", "tendered", "change",   "poweredBy"};

// Leaves items, payments and the customer empty. Subtotal and total are ready-made texts that the
// layout prints as given, so they need not agree with the items a test adds.
ReceiptPayload base_receipt() {
  ReceiptPayload r;
  r.transactionNumber = "1042";
  r.date = "2026-12-15 10:30";
  r.subtotal = "20.00";
  r.total = "21.50";
  return r;
}

// The total is passed in and not worked out from quantity and price, so a test may give amounts
// that do not multiply up.
ReceiptItem item(std::string name, double quantity, std::string price, std::string total) {
  ReceiptItem i;
  i.name = std::move(name);
  i.quantity = quantity;
  i.price = std::move(price);
  i.total = std::move(total);
  return i;
}

TEST(ReceiptLayout, EverythingHiddenLeavesTheSkeleton) {
  ReceiptPayload r = base_receipt();
  r.hiddenSections = all_keys;
  ReceiptTemplateConfig t;
  // A name is set so that its absence from the dump is due to the hidden key and not to a missing
  // name.
  t.businessName = "Shop";
  // The header block is pushed even with no runs in it, which dumps as a bare "TextBlock". Code
  // that walks the elements must therefore not assume a block has a first run.
  EXPECT_EQ(dump_document(build_receipt_document(r, t)),
            "TextBlock\n"
            "Separator\n"
            "Separator\n"
            "PairRow [28 B L] \"Total\" | [28 B E] \"21.50\"\n"
            "Separator\n"
            "Separator\n"
            "Space\n");
}

// Fills nearly every optional field at once, so that the relative order of the lines is pinned.
// Moving a line in the layout, or changing its size or weight, has to be matched here.
TEST(ReceiptLayout, FullReceiptInOrder) {
  ReceiptPayload r = base_receipt();
  r.headerLines = std::vector<std::string>{"Main Street 1", "Beirut"};
  r.legalNumber = "F-0001";
  r.legalNumberNote = "Original";
  r.legalNumberDates = {"Valid 2026"};
  r.orderNumber = "17";
  r.registerName = "Till 2";
  r.cashierName = "Rana";
  r.customerName = "Sami";
  // With no delivery address the phone joins the name in brackets. It is wrapped in U+2066 and
  // U+2069, a left-to-right isolate, so that its digit groups keep their order inside
  // right-to-left text.
  r.customerPhone = "+961 1 234";
  r.customerEmail = "sami@example.com";
  r.customerTaxId = "TX9";
  r.customerAddress = "Hamra";
  // A return adds the banner line and leaves the amounts as they came: the total still prints as
  // 21.50, without a minus.
  r.isReturn = true;
  r.orderType = "Takeaway";
  // The name mixes scripts, yet its pair row keeps the sides L and E; the Arabic letters do not
  // swap name and amount.
  ReceiptItem first = item("Falafel فلافل", 2, "5.00", "10.00");
  first.sku = "A1";
  first.variant = "Large";
  // Prints as a pair row of its own with an empty left side, which puts it under the item's total.
  first.secondaryTotal = "LBP 900,000";
  first.modifiers = std::vector<std::string>{"no onion"};
  first.note = "hot";
  first.serials = std::vector<std::string>{"SN1"};
  // The layout adds the minus and puts the type after the amount: "1.00" and "%" give "-1.00 %".
  // The second item has no type and gives "-0.50".
  first.discount = "1.00";
  first.discountType = "%";
  ReceiptItem second = item("Tea", 1.5, "4.00", "6.00");
  second.discount = "0.50";
  r.items = {first, second};
  // Unlike an item's discount, the receipt's own is printed without an added minus.
  r.discount = "1.00";
  r.tax = "0.50";
  r.deliveryFee = "2.00";
  r.rounding = "0.01";
  r.totalLbp = "1,900,000";
  r.exchangeRate = "1 USD = 89,500 LBP";
  // The values are the method, the amount, the tendered sum and the change. The dump groups them
  // by kind and not by split: both methods come first, then both tendered rows, then the card's
  // change of 0.50.
  PaymentSplit cash{"Cash", "20.00", "30.00", std::nullopt};
  PaymentSplit card{"Card", "1.50", "2.00", "0.50"};
  r.payments = {cash, card};
  r.change = "9.99";  // not printed: a split carries its own change
  r.loyaltyPointsEarned = "+21";
  r.loyaltyTier = "Gold";
  r.footerLines = std::vector<std::string>{"Thank you"};
  ReceiptTemplateConfig t;
  t.businessName = "Cedar Cafe";
  // The product count is the number of item entries, 2, while the item count adds their
  // quantities, 2 + 1.5 = 3.5. "poweredBy" is not hidden here, yet no such line appears, because
  // that footer is not an element of the document.
  EXPECT_EQ(dump_document(build_receipt_document(r, t)),
            "TextBlock\n"
            "  [32 B C] \"Cedar Cafe\"\n"
            "TextBlock\n"
            "  [24 R C] \"Main Street 1\"\n"
            "  [24 R C] \"Beirut\"\n"
            "TextBlock\n"
            "  [28 B C] \"F-0001\"\n"
            "  [24 R C] \"Original\"\n"
            "  [24 R C] \"Valid 2026\"\n"
            "  [28 B C] \"Order 17\"\n"
            "  [24 B C] \"#1042\"\n"
            "  [24 R C] \"2026-12-15 10:30\"\n"
            "  [18 R C] \"Register: Till 2 | Cashier: Rana\"\n"
            "  [18 R C] \"Customer: Sami (\u2066+961 1 234\u2069)\"\n"
            "  [18 R C] \"sami@example.com\"\n"
            "  [18 R C] \"Customer: Tax ID TX9\"\n"
            "  [18 R C] \"Hamra\"\n"
            "  [24 B C] \"*** RETURN ***\"\n"
            "  [24 R C] \"Takeaway\"\n"
            "Separator\n"
            "PairRow [24 R L] \"Falafel فلافل\" | [24 R E] \"10.00\"\n"
            "PairRow [18 R L] \"\" | [18 R E] \"LBP 900,000\"\n"
            "TextBlock\n  [18 R L] \"A1 / Large / 2 x 5.00\"\n"
            "TextBlock\n  [18 R L] \"no onion\"\n"
            "TextBlock\n  [18 R L] \"hot\"\n"
            "TextBlock\n  [18 R L] \"SN1\"\n"
            "TextBlock\n  [18 R L] \"-1.00 %\"\n"
            "PairRow [24 R L] \"Tea\" | [24 R E] \"6.00\"\n"
            "TextBlock\n  [18 R L] \"1.5 x 4.00\"\n"
            "TextBlock\n  [18 R L] \"-0.50\"\n"
            "Separator\n"
            "PairRow [24 R L] \"Subtotal\" | [24 R E] \"20.00\"\n"
            "PairRow [24 R L] \"Discount\" | [24 R E] \"1.00\"\n"
            "PairRow [24 R L] \"Tax\" | [24 R E] \"0.50\"\n"
            "PairRow [24 R L] \"Delivery Fee\" | [24 R E] \"2.00\"\n"
            "PairRow [24 R L] \"Rounding\" | [24 R E] \"0.01\"\n"
            "PairRow [28 B L] \"Total\" | [28 B E] \"21.50\"\n"
            "PairRow [24 R L] \"Total (LBP)\" | [24 R E] \"1,900,000\"\n"
            "TextBlock\n  [18 R C] \"1 USD = 89,500 LBP\"\n"
            "TextBlock\n  [24 R C] \"Number of products: 2\"\n"
            "TextBlock\n  [24 R C] \"Number of items: 3.5\"\n"
            "Separator\n"
            "TextBlock\n  [24 B L] \"Payment\"\n"
            "PairRow [24 R L] \"Cash\" | [24 R E] \"20.00\"\n"
            "PairRow [24 R L] \"Card\" | [24 R E] \"1.50\"\n"
            "PairRow [24 R L] \"Tendered\" | [24 R E] \"30.00\"\n"
            "PairRow [24 R L] \"Tendered\" | [24 R E] \"2.00\"\n"
            "PairRow [24 B L] \"Change\" | [24 B E] \"0.50\"\n"
            "Separator\n"
            "TextBlock\n  [24 R C] \"+21\"\n  [24 R C] \"Gold\"\n"
            "Separator\n"
            "TextBlock\n  [24 R C] \"Thank you\"\n"
            "Space\n");
}

// The phone has one place or the other: beside the name, or large in the delivery block once an
// address is set.
TEST(ReceiptLayout, CustomerPhoneGoesToTheDeliveryBlockWhenThereIsAnAddress) {
  ReceiptPayload r = base_receipt();
  r.customerName = "Sami";
  r.customerPhone = "70 123";
  r.deliveryAddress = "Hamra, 3rd floor";
  const std::string dump = dump_document(build_receipt_document(r, {}));
  // The closing quote right after the name proves that the phone is no longer in brackets behind
  // it.
  EXPECT_NE(dump.find("  [18 R C] \"Customer: Sami\"\n"), std::string::npos);
  EXPECT_NE(
      dump.find(
          "Separator\nTextBlock\n  [24 R L] \"Hamra, 3rd floor\"\n  [48 B L] \"\u206670 123\u2069\"\nSeparator\n"),
      std::string::npos);
  // "customer" hidden: the name line goes, the email stays.
  r.hiddenSections = {"customer"};
  r.customerEmail = "s@x.lb";
  const std::string hidden = dump_document(build_receipt_document(r, {}));
  EXPECT_EQ(hidden.find("Customer: Sami"), std::string::npos);
  EXPECT_NE(hidden.find("\"s@x.lb\""), std::string::npos);
  // A hidden key spelt differently hides nothing.
  r.hiddenSections = {"Customer"};
  EXPECT_NE(dump_document(build_receipt_document(r, {})).find("Customer: Sami"), std::string::npos);
}

// The legal note and dates depend on the legal number, and the "#" line on a non-empty transaction
// number.
TEST(ReceiptLayout, HeadLinesNeedTheirFields) {
  ReceiptPayload r = base_receipt();
  r.legalNumberNote = "note without number";
  r.legalNumberDates = {"date without number"};
  r.transactionNumber = "";
  const std::string dump = dump_document(build_receipt_document(r, {}));
  // Both the note and the date contain these words, so one search covers the two.
  EXPECT_EQ(dump.find("without number"), std::string::npos);
  // Nothing else in this receipt contains a "#", so the bare character is enough to look for.
  EXPECT_EQ(dump.find("#"), std::string::npos);
  EXPECT_EQ(dump.find("Cashier"), std::string::npos);  // empty cashier, no register: no line
  r.cashierName = "Rana";
  EXPECT_NE(dump_document(build_receipt_document(r, {})).find("  [18 R C] \"Cashier: Rana\"\n"), std::string::npos);
}

// Reduces the part of the document after the total to a short string of labels, so that the
// presence and order of the payment rows can be compared per case.
TEST(ReceiptLayout, ChangeRowsFollowThePayments) {
  struct Case {
    std::vector<PaymentSplit> payments;
    std::optional<std::string> change;
    std::vector<std::string> hidden;
    std::string expected;
  };
  const PaymentSplit cash{"Cash", "10.00", "20.00", std::nullopt};
  // Change comes from the payload and is not derived from the split: the last case tenders 20.00
  // for 10.00 and still has no change row, since no change is given. Hiding "paymentMethod" drops
  // the heading and the method rows but keeps the tendered and change rows.
  const Case cases[] = {
      // No payments: no change row at all, even with a receipt change.
      {{}, "1.00", {}, ""},
      // No split change: the receipt's change prints once at the end.
      {{cash}, "10.00", {}, "Payment|Cash|Tendered|Change=10.00|"},
      {{cash}, "10.00", {"change"}, "Payment|Cash|Tendered|"},
      {{cash}, "10.00", {"paymentMethod"}, "Tendered|Change=10.00|"},
      {{cash}, std::nullopt, {"tendered"}, "Payment|Cash|"},
  };
  for (const Case& c : cases) {
    ReceiptPayload r = base_receipt();
    r.payments = c.payments;
    r.change = c.change;
    r.hiddenSections = c.hidden;
    r.hiddenSections.push_back("subtotal");
    std::string seen;
    const PrintDocument doc = build_receipt_document(r, {});
    // Set by the row labelled exactly "Total". Pair rows before it are skipped, so item and
    // subtotal rows cannot get into the string.
    bool after_totals = false;
    for (const DocElement& e : doc) {
      if (const auto* p = std::get_if<PairRow>(&e)) {
        if (p->left.text == "Total") {
          after_totals = true;
          continue;
        }
        if (!after_totals) continue;
        // The change row is recorded with its amount and other rows by label alone, so a case
        // shows which change was printed: a receipt change of "10.00" gives "Change=10.00|".
        seen += p->left.text == "Change" ? "Change=" + p->right.text + "|" : p->left.text + "|";
      } else if (const auto* b = std::get_if<TextBlock>(&e);
                 b && after_totals && !b->runs.empty() && b->runs[0].text == "Payment") {
        // The heading is a text block and not a pair row, so it needs its own branch. Other
        // blocks, such as the counts, are left out of the string.
        seen += "Payment|";
      }
    }
    EXPECT_EQ(seen, c.expected);
  }
}

TEST(ReceiptLayout, CountLabelsAndNumberTexts) {
  EXPECT_EQ(replace_count_placeholder("Lines: {{n}}", "3"), "Lines: 3");
  // Every occurrence is replaced, not just the first.
  EXPECT_EQ(replace_count_placeholder("{{n}} of {{n}}", "2"), "2 of 2");
  // The placeholder is found from the second brace on, so the outermost pair stays as text.
  EXPECT_EQ(replace_count_placeholder("{{{n}}}", "7"), "{7}");
  EXPECT_EQ(replace_count_placeholder("no count", "3"), "no count");
  // The cases cover sums that binary floating point would spoil: 0.1 + 0.2 as doubles prints as
  // 0.30000000000000004, but the paper must show 0.3. Negative zero and a sum that cancels out
  // both print "0", as does an empty list.
  struct Sum {
    std::vector<double> quantities;
    std::string text;
  };
  // Summed as the decimals the quantities print as: no float noise on paper.
  const Sum sums[] = {{{1.5, 1.5}, "3"},
                      {{0.1, 0.2}, "0.3"},
                      {{1, 2, 0.25, 0.1, 0.2}, "3.55"},
                      {{1.1, 2.2}, "3.3"},
                      {{0.1, 0.2, 0.3}, "0.6"},
                      {{0.001, 0.001, 0.001}, "0.003"},
                      {{2.5}, "2.5"},
                      {{}, "0"},
                      {{-0.0}, "0"},
                      {{-1, -2}, "-3"},
                      {{-0.25, 0.1}, "-0.15"},
                      {{1.25, -1.25}, "0"},
                      {{1e20}, "9223372036854775807"},
                      {{1e20, 0.5}, "100000000000000000000.5"}};
  EXPECT_EQ(quantity_sum_text({1e300, 1e-300}), "9223372036854775807");  // past 128 bits: the f64 sum, as before
  // A whole sum too large for a signed 64-bit integer prints that type's maximum, so {1e20} gives
  // 9223372036854775807, while {1e20, 0.5} has a fraction and keeps all its digits.
  for (const Sum& s : sums) EXPECT_EQ(quantity_sum_text(s.quantities), s.text) << s.text;
  struct Number {
    double value;
    std::string text;
  };
  // A single number is written out in full without an exponent, and 1e21 is not capped as a whole
  // sum would be.
  const Number numbers[] = {{2, "2"},    {1.5, "1.5"}, {0.25, "0.25"}, {-3, "-3"}, {1e21, "1000000000000000000000"},
                            {0.1, "0.1"}};
  for (const Number& n : numbers) EXPECT_EQ(number_text(n.value), n.text);

  // Three weighed items and two counted ones, as the paper shows their count.
  ReceiptPayload weighed = base_receipt();
  weighed.itemCountLabel = "Number of items: {{n}}";
  for (double q : {1.0, 2.0, 0.25, 0.1, 0.2}) weighed.items.push_back(item("Olives", q, "1.00", "1.00"));
  // Stays false when no such line is found, so a missing count fails too. The product count also
  // starts with "Number", but it comes earlier in the document, and the last match decides.
  bool printed = false;
  for (const DocElement& e : build_receipt_document(weighed, {}))
    if (const auto* b = std::get_if<TextBlock>(&e); b && b->runs.size() == 1 && b->runs[0].text.starts_with("Number"))
      printed = b->runs[0].text == "Number of items: 3.55";
  EXPECT_TRUE(printed);
}

// The height must be 75 dots on both papers; only the width follows the paper.
TEST(PoweredByFooter, SeventyFiveDotsOrNothing) {
  FontState& fonts = testing::test_font_state();
  ReceiptPayload r = base_receipt();
  ReceiptTemplateConfig t;
  for (PaperWidth paper : {PaperWidth::mm80, PaperWidth::mm58}) {
    t.paperWidth = paper;
    auto footer = render_powered_by_footer(r, t, fonts.font_system.value, fonts.glyph_cache.value);
    // These assertions stop the test before value() is read from a failed result or an empty
    // footer.
    ASSERT_TRUE(footer.ok());
    ASSERT_TRUE(footer.value().has_value());
    EXPECT_EQ(footer.value()->height, 75);
    // A dot takes one bit, so eight dots make a byte of the row.
    EXPECT_EQ(footer.value()->width_bytes, paper_width_dots(paper) / 8);
  }
  r.hiddenSections = {"poweredBy"};
  // A hidden footer is a successful result with no raster in it, not an error, so a caller has to
  // check both levels.
  auto none = render_powered_by_footer(r, t, fonts.font_system.value, fonts.glyph_cache.value);
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none.value().has_value());
}

}  // namespace
}  // namespace tivra::printing
