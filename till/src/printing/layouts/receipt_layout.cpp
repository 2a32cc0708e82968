/*
 * Turns a receipt payload into an ordered list of text blocks, pairs, separators and spaces.
 * build_receipt_document passes one document through the append helpers, each of which adds at its
 * end, so the order of the calls is the printed order. Optional fields are left out when absent,
 * and some sections also when their key is among the hidden ones. The closing footer is built
 * apart from that document and is the one part rendered to a bitmap here.
 */
#include "printing/layouts/receipt_layout.h"

#include <algorithm>

#include "printing/layouts/number_text.h"
#include "printing/renderer/render_document.h"

namespace tivra::printing {

namespace {

constexpr float size_business = 32, size_strong = 28, size_body = 24, size_small = 18, size_phone = 48;
// Keeps a phone number left to right inside right-to-left text.
constexpr std::string_view ltr_isolate = "\u2066", pop_isolate = "\u2069";

TextRun run(std::string text, float size, bool bold, TextAlign align) {
  return TextRun{std::move(text), size, bold, align};
}
TextRun centred(std::string text, float size, bool bold = false) {
  return run(std::move(text), size, bold, TextAlign::Center);
}
TextRun small_left(std::string text) { return run(std::move(text), size_small, false, TextAlign::Left); }
TextBlock single(TextRun r) { return TextBlock{{std::move(r)}}; }
// The closing mark ends the isolate right after the phone; without it the isolation would run on
// over the text that follows, such as the bracket on the customer line.
std::string isolated(std::string_view phone) {
  return std::string(ltr_isolate) + std::string(phone) + std::string(pop_isolate);
}

// Gathers the head as runs of one block, which is pushed once at the end, even if no run was
// added.
void append_head(PrintDocument& doc, const ReceiptPayload& r) {
  auto hidden = [&](std::string_view key) { return section_hidden(r, key); };
  TextBlock head;
  // The note and the dates belong to the legal number and are not printed without it.
  if (r.legalNumber) {
    head.runs.push_back(centred(*r.legalNumber, size_strong, true));
    if (r.legalNumberNote) head.runs.push_back(centred(*r.legalNumberNote, size_body));
    for (const std::string& date : r.legalNumberDates) head.runs.push_back(centred(date, size_body));
  }
  if (r.orderNumber && !hidden("orderNumber"))
    head.runs.push_back(centred(r.orderLabel + " " + *r.orderNumber, size_strong, true));
  if (!r.transactionNumber.empty() && !hidden("transactionNumber"))
    head.runs.push_back(centred("#" + r.transactionNumber, size_body, true));
  if (!hidden("dateTime")) head.runs.push_back(centred(r.date, size_body));
  // Register and cashier share one line, joined by " | " when both are there; one alone stands
  // without the bar, and with neither there is no line.
  std::vector<std::string> parts;
  if (r.registerName && !hidden("register")) parts.push_back(r.registerLabel + ": " + *r.registerName);
  if (!r.cashierName.empty()) parts.push_back(r.cashierLabel + ": " + r.cashierName);
  if (!parts.empty())
    head.runs.push_back(centred(parts.size() == 2 ? parts[0] + " | " + parts[1] : parts[0], size_small));
  if (r.customerName && !hidden("customer")) {
    std::string line = r.customerLabel + ": " + *r.customerName;
    // With a delivery address the phone is left to the delivery block, which prints it large, so
    // it does not appear twice.
    if (r.customerPhone && !r.deliveryAddress) line += " (" + isolated(*r.customerPhone) + ")";
    head.runs.push_back(centred(std::move(line), size_small));
  }
  // Email, tax number and address depend on their presence alone; the "customer" key governs the
  // name line above.
  if (r.customerEmail) head.runs.push_back(centred(*r.customerEmail, size_small));
  if (r.customerTaxId)
    head.runs.push_back(centred(r.customerLabel + ": " + r.taxIdLabel + " " + *r.customerTaxId, size_small));
  if (r.customerAddress) head.runs.push_back(centred(*r.customerAddress, size_small));
  if (r.isReturn) head.runs.push_back(centred("*** " + r.returnLabel + " ***", size_body, true));
  if (r.orderType && !hidden("orderType")) head.runs.push_back(centred(*r.orderType, size_body));
  doc.push_back(std::move(head));
}

void append_item(PrintDocument& doc, const ReceiptItem& item) {
  doc.push_back(pair_row(item.name, item.total, size_body, false));
  // The empty left run keeps the second amount on the right-hand side, under the item's total.
  if (item.secondaryTotal)
    doc.push_back(PairRow{run("", size_small, false, TextAlign::Left),
                          run(*item.secondaryTotal, size_small, false, TextAlign::End)});
  // Each part that is present brings its own " / ", so no separator is left over: sku A1, variant
  // Red, quantity 2 and price 3.00 give "A1 / Red / 2 x 3.00", and without the first two "2 x
  // 3.00".
  std::string detail;
  for (const auto* part : {&item.sku, &item.variant})
    if (*part) detail += **part + " / ";
  detail += number_text(item.quantity) + " x " + item.price;
  doc.push_back(single(small_left(std::move(detail))));
  if (item.modifiers)
    for (const std::string& m : *item.modifiers) doc.push_back(single(small_left(m)));
  if (item.note) doc.push_back(single(small_left(*item.note)));
  if (item.serials)
    for (const std::string& s : *item.serials) doc.push_back(single(small_left(s)));
  // The minus is added here, so a discount text with its own sign would print two.
  if (item.discount)
    doc.push_back(
        single(small_left(item.discountType ? "-" + *item.discount + " " + *item.discountType : "-" + *item.discount)));
}

void append_totals(PrintDocument& doc, const ReceiptPayload& r) {
  if (!section_hidden(r, "subtotal")) doc.push_back(pair_row(r.subtotalLabel, r.subtotal, size_body, false));
  // The table points into the receipt rather than copying, and its order is the printed order.
  // These rows have no hiding key; an absent value drops its row.
  const std::pair<const std::string*, const std::optional<std::string>*> optional_rows[] = {
      {&r.discountLabel, &r.discount},
      {&r.taxLabel, &r.tax},
      {&r.deliveryFeeLabel, &r.deliveryFee},
      {&r.roundingLabel, &r.rounding}};
  for (const auto& [label, value] : optional_rows)
    if (*value) doc.push_back(pair_row(*label, **value, size_body, false));
  doc.push_back(pair_row(r.totalLabel, r.total, size_strong, true));
  if (r.totalLbp) doc.push_back(pair_row(r.totalLbpLabel, *r.totalLbp, size_body, false));
  if (r.exchangeRate) doc.push_back(single(centred(*r.exchangeRate, size_small)));
  // Counts the entries, whereas the item count below adds their quantities: entries of 1, 1 and 2
  // give 3 lines and 4 items.
  if (!section_hidden(r, "lineCount"))
    doc.push_back(
        single(centred(replace_count_placeholder(r.lineCountLabel, std::to_string(r.items.size())), size_body)));
  if (!section_hidden(r, "itemCount")) {
    std::vector<double> quantities;
    for (const ReceiptItem& item : r.items) quantities.push_back(item.quantity);
    doc.push_back(
        single(centred(replace_count_placeholder(r.itemCountLabel, quantity_sum_text(quantities)), size_body)));
  }
}

void append_payments(PrintDocument& doc, const ReceiptPayload& r) {
  // Without payments nothing is added, not even the receipt's own change.
  if (r.payments.empty()) return;
  const bool change_shown = !section_hidden(r, "change");
  if (!section_hidden(r, "paymentMethod")) {
    doc.push_back(single(run(r.paymentLabel, size_body, true, TextAlign::Left)));
    for (const PaymentSplit& p : r.payments) doc.push_back(pair_row(p.method, p.amount, size_body, false));
  }
  // A second pass, so that tendered and change rows come after the whole list of methods instead
  // of between them. It runs even when that list is hidden.
  for (const PaymentSplit& p : r.payments) {
    if (p.tendered && !section_hidden(r, "tendered"))
      doc.push_back(pair_row(r.tenderedLabel, *p.tendered, size_body, false));
    if (p.change && change_shown) doc.push_back(pair_row(r.changeLabel, *p.change, size_body, true));
  }
  // The receipt's own change is a fallback for when no split carries one; printing both would show
  // the change twice.
  const bool any_split_change =
      std::any_of(r.payments.begin(), r.payments.end(), [](const PaymentSplit& p) { return p.change.has_value(); });
  if (!any_split_change && r.change && change_shown) doc.push_back(pair_row(r.changeLabel, *r.change, size_body, true));
}

// An absent list and an empty one are treated alike, so no block without runs is pushed.
void append_lines(PrintDocument& doc, const std::optional<std::vector<std::string>>& lines) {
  if (!lines || lines->empty()) return;
  TextBlock block;
  for (const std::string& line : *lines) block.runs.push_back(centred(line, size_body));
  doc.push_back(std::move(block));
}

}  // namespace

bool section_hidden(const ReceiptPayload& receipt, std::string_view key) {
  return std::find(receipt.hiddenSections.begin(), receipt.hiddenSections.end(), key) != receipt.hiddenSections.end();
}

// The search goes on in the label after each placeholder, so the inserted number is never searched
// itself and the loop ends. "Items: {{n}}" with 3 gives "Items: 3"; a label without the
// placeholder comes back unchanged.
std::string replace_count_placeholder(std::string_view label, std::string_view number) {
  constexpr std::string_view placeholder = "{{n}}";
  std::string out;
  std::size_t at = 0;
  while (true) {
    const std::size_t found = label.find(placeholder, at);
    if (found == std::string_view::npos) break;
    out.append(label.substr(at, found - at)).append(number);
    at = found + placeholder.size();
  }
  out.append(label.substr(at));
  return out;
}

PrintDocument build_receipt_document(const ReceiptPayload& r, const ReceiptTemplateConfig& config) {
  PrintDocument doc;
  if (!config.businessName.empty() && !section_hidden(r, "businessName"))
    doc.push_back(single(centred(config.businessName, size_business, true)));
  append_lines(doc, r.headerLines);
  append_head(doc, r);
  doc.push_back(Separator{});
  for (const ReceiptItem& item : r.items) append_item(doc, item);
  doc.push_back(Separator{});
  append_totals(doc, r);
  doc.push_back(Separator{});
  append_payments(doc, r);
  // The separator is pushed only along with at least one loyalty line, so a receipt without
  // loyalty data gets no stray rule.
  if (r.loyaltyPointsEarned || r.loyaltyPointsBalance || r.loyaltyTier) {
    doc.push_back(Separator{});
    TextBlock loyalty;
    for (const auto* field : {&r.loyaltyPointsEarned, &r.loyaltyPointsBalance, &r.loyaltyTier})
      if (*field) loyalty.runs.push_back(centred(**field, size_body));
    doc.push_back(std::move(loyalty));
  }
  if (r.deliveryAddress) {
    doc.push_back(Separator{});
    TextBlock delivery{{run(*r.deliveryAddress, size_body, false, TextAlign::Left)}};
    if (r.customerPhone) delivery.runs.push_back(run(isolated(*r.customerPhone), size_phone, true, TextAlign::Left));
    doc.push_back(std::move(delivery));
  }
  doc.push_back(Separator{});
  append_lines(doc, r.footerLines);
  doc.push_back(Space{});
  return doc;
}

Outcome<std::optional<MonoBitmap>> render_powered_by_footer(const ReceiptPayload& receipt,
                                                            const ReceiptTemplateConfig& config,
                                                            FontSystem& font_system, GlyphCache& glyph_cache) {
  // An empty optional in a successful Outcome means that no footer is wanted, which the caller can
  // tell apart from a failed render.
  if (section_hidden(receipt, "poweredBy")) return std::optional<MonoBitmap>{};
  PrintDocument footer = {TextBlock{{centred(std::string(powered_by_text), size_small),
                                     centred(std::string(footer_web_address), size_small)}},
                          Space{}};
  auto bitmap = render_document(std::move(footer), config.paperWidth, font_system, glyph_cache);
  if (!bitmap) return bitmap.error();
  return std::optional<MonoBitmap>(std::move(bitmap).value());
}

}  // namespace tivra::printing
