/*
 * Checks the documents built for kitchen tickets, reports and labels, and the has_rtl_char test
 * that decides whether a line is set left or right. Whole documents are compared through
 * dump_document, which pins order, size, weight and alignment together. Where only one rule
 * matters, such as when a category heading repeats or which way a table row runs, a test walks the
 * elements or searches the dump for the line concerned.
 */
#include "printing/layouts/ticket_layouts.h"

#include <gtest/gtest.h>

#include "document_dump.h"
#include "printing/layouts/number_text.h"

namespace tivra::printing {
namespace {

using testing::dump_document;

// Without a category the item gets no heading. Modifiers, note and deal groups stay unset for the
// test to fill in.
KitchenTicketItem kitchen_item(std::string name, double quantity, std::optional<std::string> category = {}) {
  KitchenTicketItem i;
  i.name = std::move(name);
  i.quantity = quantity;
  i.category = std::move(category);
  return i;
}

// Cancelling puts a banner between two separators at the top and a minus before each quantity; the
// rest of the ticket prints as usual.
TEST(KitchenLayout, CancelledTicketWithModifiersDealsAndNotes) {
  KitchenTicketPayload t;
  t.cancelled = true;
  t.orderReference = "#17";
  t.orderType = "Dine in";
  t.firedAt = "10:31";
  t.note = "table 4";
  KitchenTicketItem burger = kitchen_item("Burger", 2, "Grill");
  // The two modifiers show alignment chosen per line: the Latin one is set left and the Arabic one
  // right, within the same block.
  burger.modifiers = std::vector<std::string>{"no pickles", "بدون بصل"};
  burger.note = "well done";
  KitchenTicketItem deal = kitchen_item("Menu", 1, "Grill");
  // An item with deal groups prints those in place of its modifiers, so this text must not turn up
  // in the dump.
  deal.modifiers = std::vector<std::string>{"never printed"};
  // The second group has an empty category and so no heading line: "Fries" follows "Cola"
  // directly.
  deal.dealGroups = std::vector<KitchenDealGroup>{{"Drink", {"Cola"}}, {"", {"Fries"}}};
  // Same category as the burger, yet "Grill" is printed again, because the deal in between cleared
  // the remembered category.
  KitchenTicketItem wings = kitchen_item("Wings", 1.5, "Grill");
  t.items = {burger, deal, wings};
  EXPECT_EQ(
      dump_document(build_kitchen_document(t)),
      "Separator\n"
      "TextBlock\n  [40 B C] \"*** CANCELLED ***\"\n  [24 B C] \"DO NOT MAKE\"\n"
      "Separator\n"
      "TextBlock\n  [40 B C] \"#17\"\n  [24 B C] \"Dine in\"\n  [18 R C] \"10:31\"\n"
      "Separator\n"
      "TextBlock\n  [24 B C] \"\u2014 Grill \u2014\"\n"
      "TextBlock\n  [32 B L] \"-2 x Burger\"\n  [24 R L] \"   no pickles\"\n  [24 R R] \"   بدون بصل\"\n"
      "  [24 B L] \"   ** well done\"\n"
      "Separator\n"
      "TextBlock\n  [32 B L] \"-1 x Menu\"\n  [24 B L] \"  Drink\"\n  [24 R L] \"    Cola\"\n  [24 R L] \"    Fries\"\n"
      "Separator\n"
      "TextBlock\n  [24 B C] \"\u2014 Grill \u2014\"\n"
      "TextBlock\n  [32 B L] \"-1.5 x Wings\"\n"
      "Separator\n"
      "TextBlock\n  [24 B L] \"** table 4\"\n"
      "Space\n");
}

TEST(KitchenLayout, CategoryHeadingsOnlyWhenTheCategoryChanges) {
  auto headings = [](std::vector<std::optional<std::string>> categories) {
    KitchenTicketPayload t;
    for (auto& c : categories) t.items.push_back(kitchen_item("x", 1, c));
    std::string seen;
    for (const DocElement& e : build_kitchen_document(t))
      if (const auto* b = std::get_if<TextBlock>(&e); b && b->runs.size() == 1 && b->runs[0].text.starts_with("\u2014"))
        seen += b->runs[0].text.substr(4, 1);
    return seen;
  };
  // An item without a category prints no heading and does not clear the remembered one, so the
  // last "A" is not headed again.
  EXPECT_EQ(headings({"A", "A", std::nullopt, "A"}), "A");
  // Only the latest category is remembered, so "A" is named again after "B".
  EXPECT_EQ(headings({"A", "B", "A"}), "ABA");
  // Without an order type the header holds two runs.
  KitchenTicketPayload t;
  t.orderReference = "R";
  t.firedAt = "now";
  EXPECT_EQ(dump_document(build_kitchen_document(t)),
            "TextBlock\n  [40 B C] \"R\"\n  [18 R C] \"now\"\nSeparator\nSpace\n");
}

TEST(KitchenLayout, DealItemResetsTheCategory) {
  KitchenTicketPayload t;
  KitchenTicketItem deal = kitchen_item("Deal", 1, "A");
  // An empty list still makes the item a deal: what counts is that the groups are present, not
  // that there are any.
  deal.dealGroups = std::vector<KitchenDealGroup>{};
  t.items = {kitchen_item("x", 1, "A"), deal, kitchen_item("y", 1, "A")};
  // Expects one heading for "x" and one for "y". The deal prints none although its category is
  // "A", and without its reset "y" would have none either.
  int headings = 0;
  for (const DocElement& e : build_kitchen_document(t))
    if (const auto* b = std::get_if<TextBlock>(&e); b && b->runs[0].text == "\u2014 A \u2014") ++headings;
  EXPECT_EQ(headings, 2);
}

TEST(ReportLayout, SectionsRowsAndFooter) {
  ReportPayload r;
  r.title = "Z Report";
  r.headerLines = {"Till 2"};
  ReportSection sales;
  sales.title = "Sales";
  // The rows cover each kind once and some uneven tables. Three cells under two columns are all
  // printed, a row with no cells still takes an empty line, and a cell's own alignment and weight
  // do not change the row's run.
  sales.rows = {ReportRow{ReportRow::LabelValue{"Cash", "100.00", false}},
                ReportRow{ReportRow::LabelValue{"Card", "50.00", true}},
                ReportRow{ReportRow::Separator{}},
                ReportRow{ReportRow::Subtotal{"Total", "150.00"}},
                ReportRow{ReportRow::TableHeader{{"Item", "Qty"}}},
                ReportRow{ReportRow::Table{{TableCell{"a", Alignment::right, true}, TableCell{"b"}, TableCell{"c"}}}},
                ReportRow{ReportRow::Table{{}}},
                ReportRow{ReportRow::Table{{TableCell{"شاي"}}}}};
  // A section without rows keeps its title, separator and closing space.
  ReportSection empty;
  empty.title = "المرتجعات";
  r.sections = {sales, empty};
  r.footerLines = {"End"};
  EXPECT_EQ(dump_document(build_report_document(r)),
            "TextBlock\n  [32 B C] \"Z Report\"\n  [24 R C] \"Till 2\"\n"
            "Separator\n"
            "TextBlock\n  [24 B L] \"Sales\"\n"
            "Separator\n"
            "PairRow [24 R L] \"Cash\" | [24 R E] \"100.00\"\n"
            "PairRow [24 B L] \"Card\" | [24 B E] \"50.00\"\n"
            "Separator\n"
            "PairRow [24 B L] \"Total\" | [24 B E] \"150.00\"\n"
            "TextBlock\n  [18 B L] \"Item | Qty\"\n"
            "Separator\n"
            "TextBlock\n  [18 R L] \"a | b | c\"\n"
            "TextBlock\n  [18 R L] \"\"\n"
            "TextBlock\n  [18 R L] \"\u200E\u2068شاي\u2069\"\n"
            "Space\n"
            "TextBlock\n  [24 B R] \"المرتجعات\"\n"
            "Separator\n"
            "Space\n"
            "Separator\n"
            "TextBlock\n  [24 R C] \"End\"\n"
            "Space\n");
  // With no footer lines the separator before the footer goes too, leaving only the final space.
  ReportPayload bare;
  bare.title = "T";
  EXPECT_EQ(dump_document(build_report_document(bare)), "TextBlock\n  [32 B C] \"T\"\nSeparator\nSpace\n");
}

// Each figure stays under its heading whatever script a row's first cell is
// in: a row runs in its header's direction, its cells isolated.
TEST(ReportLayout, TableRowsRunInTheirHeadersDirection) {
  // Makes a section of one header followed by one row. The order matters, as a row takes its
  // direction from the header before it.
  const auto section_of = [](std::vector<std::string> header, std::vector<std::string> cells) {
    ReportSection s;
    s.title = "T";
    ReportRow::Table row;
    for (std::string& c : cells) row.cells.push_back(TableCell{std::move(c)});
    s.rows = {ReportRow{ReportRow::TableHeader{std::move(header)}}, ReportRow{std::move(row)}};
    return s;
  };
  struct Case {
    std::vector<std::string> header, cells;
    const char* row;
  };
  // In the first case "Samir" would pull the row to the left, but the Arabic header sets it right,
  // with U+200F in front and each cell between U+2068 and U+2069. The last case is Latin
  // throughout and must come out without any marks.
  const Case cases[] = {
      {{"السائق", "COD"}, {"Samir", "-$3.00"}, "  [18 R R] \"\u200F\u2068Samir\u2069 | \u2068-$3.00\u2069\"\n"},
      {{"السائق", "COD"}, {"Samir", "٣"}, "  [18 R R] \"\u200F\u2068Samir\u2069 | \u2068٣\u2069\"\n"},
      {{"السائق", "COD"}, {"سمير", "$45.00"}, "  [18 R R] \"\u200F\u2068سمير\u2069 | \u2068$45.00\u2069\"\n"},
      {{"Product", "Qty"}, {"شاي", "2"}, "  [18 R L] \"\u200E\u2068شاي\u2069 | \u20682\u2069\"\n"},
      {{"Product", "Qty"}, {"Tea", "2"}, "  [18 R L] \"Tea | 2\"\n"},
  };
  for (const Case& c : cases) {
    ReportPayload r;
    r.title = "R";
    r.sections = {section_of(c.header, c.cells)};
    const std::string dump = dump_document(build_report_document(r));
    // The separator in the searched text ties the match to the line just below a header.
    EXPECT_NE(dump.find(std::string("Separator\nTextBlock\n") + c.row), std::string::npos) << dump;
  }
}

// The second value, the label's code, must not appear in the document; without a price the name
// stands alone.
TEST(LabelLayout, NameThenPrice) {
  LabelPayload label{"Olive oil", "6291234", std::nullopt};
  EXPECT_EQ(dump_document(build_label_document(label)), "TextBlock\n  [24 B C] \"Olive oil\"\n");
  label.price = "12.00";
  EXPECT_EQ(dump_document(build_label_document(label)), "TextBlock\n  [24 B C] \"Olive oil\"\n  [40 B C] \"12.00\"\n");
}

TEST(ReadingDirection, RightToLeftLettersAnywhere) {
  struct Case {
    const char* text;
    bool rtl;
  };
  const Case cases[] = {{"Burger 2", false}, {"", false},       {"\u05D0", true},  {"x \u0628", true},
                        {"\u08FF", true},    {"\u0900", false}, {"\uFB1D", true},  {"\uFDFF", true},
                        {"\uFE70", true},    {"\uFEFF", true},  {"\uFF00", false}, {"\u058F", false}};
  for (const Case& c : cases) EXPECT_EQ(has_rtl_char(c.text), c.rtl) << c.text;
}

}  // namespace
}  // namespace tivra::printing
