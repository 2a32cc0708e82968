/*
 * Turns kitchen ticket, report and label records into lists of print elements: text blocks, pair
 * rows, separators and spaces. Short helpers fix the size, weight and alignment of each style of
 * line, and the append functions add one item or row with them. The three builders own the
 * document and pass it down by reference, together with the little state that must outlive one
 * item: the category last named on a ticket, or the direction of the last table header in a report
 * section. Both depend on items and rows being visited in the order they print.
 */
#include "printing/layouts/ticket_layouts.h"

#include <optional>
#include <string>

#include "printing/layouts/number_text.h"

namespace tivra::printing {

namespace {

TextRun centred(std::string text, float size, bool bold) {
  return TextRun{std::move(text), size, bold, TextAlign::Center};
}
// The alignment is worked out before the text is moved into the run; reading it afterwards would
// test an emptied string. One right-to-left letter anywhere is enough for Right, and an empty text
// goes Left.
TextRun by_direction(std::string text, float size, bool bold) {
  const TextAlign align = has_rtl_char(text) ? TextAlign::Right : TextAlign::Left;
  return TextRun{std::move(text), size, bold, align};
}

// The styles below differ in whether they centre a line whatever its script or set it left or
// right by its letters. Changing one changes that style on kitchen tickets and reports alike,
// wherever both use it.
TextRun banner(std::string t) { return centred(std::move(t), 40, true); }
TextRun big(std::string t) { return centred(std::move(t), 32, true); }
TextRun item(std::string t) { return by_direction(std::move(t), 32, true); }
TextRun heading(std::string t) { return centred(std::move(t), 24, true); }
TextRun strong(std::string t) { return by_direction(std::move(t), 24, true); }
TextRun plain(std::string t) { return by_direction(std::move(t), 24, false); }
TextRun line(std::string t) { return centred(std::move(t), 24, false); }
TextRun small(std::string t) { return centred(std::move(t), 18, false); }
TextRun table_header(std::string t) { return by_direction(std::move(t), 18, true); }
TextRun table_row(std::string t) { return by_direction(std::move(t), 18, false); }

// Empty parts keep their glue, so columns do not shift: "a", "" and "c" still give two separators.
// An empty list gives an empty string.
std::string joined(const std::vector<std::string>& parts, std::string_view glue) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += glue;
    out += parts[i];
  }
  return out;
}

// Adds one item and its separator. `category` is the heading last printed; it is read to decide
// whether a new one is needed and updated for the next item, so one variable must be passed
// through the whole ticket.
void append_kitchen_item(PrintDocument& doc, const KitchenTicketItem& it, bool cancelled,
                         std::optional<std::string>& category) {
  // The brackets are needed: without them a cancelled item would get the "-" alone and lose its
  // number.
  const std::string quantity = (cancelled ? "-" : "") + number_text(it.quantity);
  TextBlock block{{item(quantity + " x " + it.name)}};
  // A deal is told by the presence of the list, even an empty one. This branch returns early, so a
  // deal prints neither its category nor its modifiers.
  if (it.dealGroups) {
    for (const KitchenDealGroup& group : *it.dealGroups) {
      if (!group.category.empty()) block.runs.push_back(strong("  " + group.category));
      for (const std::string& l : group.lines) block.runs.push_back(plain("    " + l));
    }
    if (it.note) block.runs.push_back(strong("   ** " + *it.note));
    doc.push_back(std::move(block));
    doc.push_back(Separator{});
    category.reset();  // the next plain item names its category again
    return;
  }
  // Whether a category is remembered is tested before it is dereferenced. The heading goes into
  // the document now, while the item's block is still held back, and so lands above it. An item
  // with no category leaves the remembered one alone.
  if (it.category && (!category || *category != *it.category)) {
    doc.push_back(TextBlock{{heading("\u2014 " + *it.category + " \u2014")}});
    category = it.category;
  }
  if (it.modifiers)
    for (const std::string& m : *it.modifiers) block.runs.push_back(plain("   " + m));
  if (it.note) block.runs.push_back(strong("   ** " + *it.note));
  doc.push_back(std::move(block));
  doc.push_back(Separator{});
}

// A table row in the reading direction of its table's header. A row takes
// its direction from its first letter, so a Latin driver's name under an
// Arabic header (or an Arabic product under an English one) would run its
// cells the other way and put each figure under another column's heading.
// Where right-to-left text is involved the row starts with a mark of the
// header's direction and each cell is isolated, so a figure such as
// "-$3.00" keeps its own order; a Latin row under a Latin header is left as
// it is.
TextRun table_row_in(const std::vector<TableCell>& cells, std::optional<bool> header_rtl) {
  std::vector<std::string> texts;
  for (const TableCell& cell : cells) texts.push_back(cell.text);
  std::string text = joined(texts, " | ");
  // With no header yet, the row falls back to the direction of its own letters. The header's value
  // is read only once it is known to exist.
  if (!header_rtl || (!*header_rtl && !has_rtl_char(text))) return table_row(std::move(text));
  // U+2068 opens an isolate that takes its direction from the cell's own first strong letter, and
  // U+2069 closes it. The glue stays outside, so the order of the cells follows the mark in front
  // of the row.
  for (std::string& t : texts) t = "\u2068" + t + "\u2069";
  const bool rtl = *header_rtl;
  // The alignment comes from the header too, since table_row would set "Samir | -$3.00" left even
  // under an Arabic header.
  return TextRun{(rtl ? "\u200F" : "\u200E") + joined(texts, " | "), 18, false,
                 rtl ? TextAlign::Right : TextAlign::Left};
}

// `header_rtl` is the direction of the section's last table header, if any.
void append_report_row(PrintDocument& doc, const ReportRow& row, std::optional<bool>& header_rtl) {
  // The final branch takes whatever is not named above it, which is the table row. A further kind
  // of row needs its own branch before that one.
  std::visit(
      [&](const auto& r) {
        using T = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<T, ReportRow::LabelValue>) {
          doc.push_back(pair_row(r.label, r.value, 24, r.bold));
        } else if constexpr (std::is_same_v<T, ReportRow::Separator>) {
          doc.push_back(Separator{});
        } else if constexpr (std::is_same_v<T, ReportRow::Subtotal>) {
          doc.push_back(pair_row(r.label, r.value, 24, true));
        } else if constexpr (std::is_same_v<T, ReportRow::TableHeader>) {
          TextRun header = table_header(joined(r.columns, " | "));
          // Read before the header is moved into the document on the next step. One right-to-left
          // column title is enough: a header of "السائق" and "COD" makes the rows below it run
          // right to left.
          header_rtl = header.align == TextAlign::Right;
          doc.push_back(TextBlock{{std::move(header)}});
          doc.push_back(Separator{});
        } else {
          doc.push_back(TextBlock{{table_row_in(r.cells, header_rtl)}});
        }
      },
      row.row);
}

}  // namespace

PrintDocument build_kitchen_document(const KitchenTicketPayload& ticket) {
  PrintDocument doc;
  if (ticket.cancelled) {
    doc.push_back(Separator{});
    doc.push_back(TextBlock{{banner("*** CANCELLED ***"), heading("DO NOT MAKE")}});
    doc.push_back(Separator{});
  }
  TextBlock header{{banner(ticket.orderReference)}};
  if (ticket.orderType) header.runs.push_back(heading(*ticket.orderType));
  header.runs.push_back(small(ticket.firedAt));
  doc.push_back(std::move(header));
  doc.push_back(Separator{});
  // Starts empty for each ticket, so the first plain item with a category always gets its heading.
  std::optional<std::string> category;
  for (const KitchenTicketItem& it : ticket.items) append_kitchen_item(doc, it, ticket.cancelled, category);
  if (ticket.note) doc.push_back(TextBlock{{strong("** " + *ticket.note)}});
  doc.push_back(Space{});
  return doc;
}

PrintDocument build_report_document(const ReportPayload& report) {
  PrintDocument doc;
  TextBlock head{{big(report.title)}};
  for (const std::string& l : report.headerLines) head.runs.push_back(line(l));
  doc.push_back(std::move(head));
  doc.push_back(Separator{});
  for (const ReportSection& section : report.sections) {
    doc.push_back(TextBlock{{strong(section.title)}});
    doc.push_back(Separator{});
    // Declared inside the loop so that a header's direction does not carry over into the next
    // section.
    std::optional<bool> header_rtl;
    for (const ReportRow& row : section.rows) append_report_row(doc, row, header_rtl);
    doc.push_back(Space{});
  }
  // The separator belongs to the footer and is left out with it.
  if (!report.footerLines.empty()) {
    doc.push_back(Separator{});
    TextBlock footer;
    for (const std::string& l : report.footerLines) footer.runs.push_back(line(l));
    doc.push_back(std::move(footer));
  }
  doc.push_back(Space{});
  return doc;
}

PrintDocument build_label_document(const LabelPayload& label) {
  // Centred whatever the script of the name, unlike the lines that are set by direction.
  TextBlock block{{TextRun{label.name, 24, true, TextAlign::Center}}};
  if (label.price) block.runs.push_back(banner(*label.price));
  return {std::move(block)};
}

}  // namespace tivra::printing
