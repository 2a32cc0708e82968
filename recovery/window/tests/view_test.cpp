/*
 * Checks build_screen(), which turns a Screen into elements and buttons, without drawing anything.
 * Most tests build a view through build() and read it back: shows() searches the texts that
 * collect() gathers, while other checks look at buttons and at elements by position. The texts
 * come out of the handles' cache keys, so these helpers depend on the layout of those keys. The
 * last tests call the version, placeholder and upper-case functions directly.
 */
#include "recovery/window/view.h"

#include <gtest/gtest.h>

#include "sample_screens.h"
#include "test_text.h"

namespace tivra::recovery::window {
namespace {

using namespace elements;
using testing::backup_of;
using testing::pin_field;

// Scale 1 and a fixed width keep the wrapping and heights the same from test to test.
ScreenView build(const Screen& s, Lang lang = Lang::English, float width = 404) {
  return build_screen(ViewContext{testing::test_text_cache(), 1.0f, lang}, s, width);
}

// The text of a handle: its key's last field.
std::string text_of(const TextHandle& h) {
  // Steps past eight separators and takes all that follows, so a '|' inside the text itself
  // survives. A field added to or removed from the key means changing the 8.
  std::size_t at = 0;
  for (int i = 0; i < 8; ++i) at = h.key.find('|', at) + 1;
  return h.key.substr(at);
}

// Every text of the view, top-down, children of cards included.
void collect(const std::vector<Element>& list, std::vector<std::string>& out) {
  // Button labels are held in ScreenView::buttons and are not gathered, so shows() cannot find
  // them; tests read them from there.
  for (const Element& e : list) {
    if (auto* t = std::get_if<Text>(&e.value)) out.push_back(text_of(t->text));
    if (auto* h = std::get_if<IconHeading>(&e.value)) out.push_back(text_of(h->text));
    if (auto* h = std::get_if<Header>(&e.value)) out.push_back(text_of(h->title));
    if (auto* i = std::get_if<ListItem>(&e.value)) out.push_back(text_of(i->label));
    if (auto* c = std::get_if<Card>(&e.value)) collect(c->children, out);
  }
}
std::vector<std::string> texts(const ScreenView& v) {
  std::vector<std::string> out;
  collect(v.elements, out);
  return out;
}
// The needle must lie within a single text, and case counts, which is how the upper-cased section
// titles are checked.
bool shows(const ScreenView& v, std::string_view needle) {
  for (const std::string& t : texts(v))
    if (t.find(needle) != std::string::npos) return true;
  return false;
}

TEST(ScreenBuilder, CheckingHasNothingAndEveryOtherScreenHasAHeadingAndButtons) {
  const ScreenView checking = build(screens::Checking{});
  EXPECT_TRUE(checking.elements.empty());
  EXPECT_TRUE(checking.buttons.empty());
  for (const auto& [name, screen] : testing::every_screen()) {
    if (name == "checking") continue;
    const ScreenView v = build(screen);
    EXPECT_FALSE(v.elements.empty()) << name;
    // The equality works both ways: "working" must have no buttons, and the other screens here
    // must have some.
    EXPECT_EQ(v.buttons.empty(), name == "working") << name;
  }
}

TEST(ScreenBuilder, ReadyShowsTheSavedLineListAndOnlyTheHintsThatApply) {
  const ScreenView with = build(screens::Ready{backup_of("0.4.8"), OpenReason::User, std::nullopt});
  EXPECT_TRUE(shows(with, "Tivra 0.4.8 · saved 03/12/2026 14:05"));
  EXPECT_TRUE(shows(with, "Installed now: Tivra 0.4.9"));
  EXPECT_TRUE(shows(with, "WHAT RESTORE DOES"));
  EXPECT_TRUE(shows(with, "Puts this till's data back as it was on 03/12/2026 14:05."));
  EXPECT_TRUE(shows(with, "Tivra won't offer 0.4.9 again on this till"));
  EXPECT_FALSE(shows(with, "WHAT WENT WRONG"));
  ASSERT_EQ(with.buttons.size(), 2u);
  EXPECT_EQ(with.buttons[0].label, "Restore 0.4.8");
  EXPECT_EQ(with.buttons[0].style, ButtonStyle::Primary);
  EXPECT_EQ(with.buttons[1].action.kind, Action::Kind::Close);

  // Without a current version, Ready drops both the installed line and the skip hint. Done keeps
  // its hint in that case and shows a dash for the version.
  const ScreenView without = build(screens::Ready{backup_of("0.3.9", std::nullopt), OpenReason::User, std::nullopt});
  EXPECT_FALSE(shows(without, "Installed now"));
  EXPECT_FALSE(shows(without, "offer"));  // neither skip hint
  EXPECT_TRUE(shows(without, "Only this one earlier version is kept."));
}

TEST(ScreenBuilder, AReadyDetailIsCutToFourLinesEndingInAnEllipsis) {
  std::string detail;
  for (int i = 0; i < 10; ++i) detail += "step " + std::to_string(i) + " failed\n";
  const ScreenView v = build(screens::Ready{backup_of("0.4.8"), OpenReason::FailedStart, detail});
  EXPECT_TRUE(shows(v, "WHAT WENT WRONG"));
  // The detail card is the last element; the null check must stop the test before the pointer is
  // used.
  const auto* card = std::get_if<Card>(&v.elements.back().value);
  ASSERT_NE(card, nullptr);
  const auto& text = std::get<Text>(card->children.front().value).text;
  EXPECT_EQ(text.height, 18 * 4);  // detail style: 12 x 1.5
  // The card adds 14 above and below its text: 28 + 72 = 100.
  EXPECT_EQ(element_height(v.elements.back()), 2 * 14 + 18 * 4);
}

TEST(ScreenBuilder, TheSkipHintAsksToPressSkipOnlyBelowZeroFourZero) {
  // Only a version that orders below 0.4.0 asks for the press. The limit itself does not, nor does
  // its beta, whose suffix is not counted, nor "latest", which cannot be ordered at all. In the
  // last row a dash stands in for the missing current version.
  const struct {
    std::string version;
    std::optional<std::string> current;
    std::string expected;
  } cases[] = {
      {"0.3.9", "0.4.9", "Tivra is starting. When it offers 0.4.9, press “Skip this version”."},
      {"0.4.0", "0.4.9", "It won't offer 0.4.9 again"},
      {"0.4.0-beta.2", "0.4.9", "It won't offer 0.4.9 again"},
      {"latest", "0.4.9", "It won't offer 0.4.9 again"},
      {"0.3.9", std::nullopt, "When it offers —, press"},
  };
  for (const auto& c : cases) {
    const ScreenView v = build(screens::Done{backup_of(c.version, c.current)});
    EXPECT_TRUE(shows(v, c.expected)) << c.version;
    EXPECT_TRUE(shows(v, "Tivra " + c.version + " is back")) << c.version;
  }
}

TEST(ScreenBuilder, ConfirmWithAPinEnablesRestoreOnlyWhenEveryDigitIsInAndNotChecking) {
  // With 5 of 6 digits in, the keypad works but Restore waits. During the check both are off, so
  // the PIN cannot change and a second request cannot start. With 6 digits and no check running,
  // both are on.
  const struct {
    PinField pin;
    bool restore, keypad;
  } cases[] = {
      {pin_field(6, 5), false, true},
      {pin_field(6, 6, true), false, false},
      {pin_field(6, 6), true, true},
  };
  for (const auto& c : cases) {
    const ScreenView v = build(screens::Confirm{backup_of("0.4.8"), c.pin});
    EXPECT_EQ(v.buttons.at(0).enabled, c.restore);
    EXPECT_EQ(v.buttons.at(1).action.kind, Action::Kind::Back);
    EXPECT_EQ(std::get<Keypad>(v.elements.back().value).enabled, c.keypad);
    // The header goes when the PIN is asked.
    EXPECT_TRUE(std::holds_alternative<IconHeading>(v.elements.front().value));
  }
  // Without a PIN field there is nothing to wait for, so Restore is enabled at once.
  const ScreenView plain = build(screens::Confirm{backup_of("0.4.8"), std::nullopt});
  EXPECT_TRUE(plain.buttons.at(0).enabled);
  EXPECT_TRUE(std::holds_alternative<Header>(plain.elements.front().value));
}

TEST(ScreenBuilder, TheWrongPinLineKeepsItsPlaceAndNamesTriesOrTheTime) {
  const auto line = [](std::optional<PinError> error) {
    const ScreenView v = build(screens::Confirm{backup_of("0.4.8"), pin_field(4, 0, false, std::move(error))});
    // Keypad, spacer, then the amber line.
    return text_of(std::get<Text>(v.elements[v.elements.size() - 3].value).text);
  };
  // With no error the line is a single space, not left out, so the elements around it do not move
  // when a message appears.
  EXPECT_EQ(line(std::nullopt), " ");
  EXPECT_EQ(line(PinWrong{3}), "Wrong PIN. 3 more tries before a wait.");
  // 15:42 UTC shown at +01:00.
  EXPECT_EQ(line(PinWaitUntil{LocalTime{backup::UtcTime{1796312520, 0}, 3600}}), "Wrong PIN. Try again at 16:42.");
}

TEST(ScreenBuilder, WorkingMarksDoneStepsTheCurrentOneAndThoseStillToCome) {
  const ScreenView v = build(screens::Working{backup_of("0.4.8"), Step::Installing});
  const auto& card = std::get<Card>(v.elements.back().value);
  std::vector<std::pair<ListMarker::Kind, Rgba>> got;
  for (const Element& e : card.children)
    if (auto* item = std::get_if<ListItem>(&e.value)) got.emplace_back(item->marker.kind, item->colour);
  // Installing is the third of four steps, so two checks come before the spinner and one ring
  // after it.
  const std::vector<std::pair<ListMarker::Kind, Rgba>> expected{{ListMarker::Kind::Check, palette::text_body},
                                                                {ListMarker::Kind::Check, palette::text_body},
                                                                {ListMarker::Kind::Spinner, palette::text_strong},
                                                                {ListMarker::Kind::Ring, palette::text_muted}};
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(shows(v, "Installing Tivra 0.4.8"));
  // Index 4 is the third item because two children that are not list items stand before it, which
  // is also why the loop above filters by type.
  EXPECT_NE(std::get<ListItem>(card.children[4].value).label.key.find("|true|"), std::string::npos)
      << "the current step is bold";
}

TEST(ScreenBuilder, ArabicKeepsCaseIsolatesPathsAndMessagesAndSetsOnePointLarger) {
  const ScreenView unsent = build(screens::Unsent{backup_of("0.4.8"), 3, "/home/till/Documents/x"}, Lang::Arabic);
  // U+2068 and U+2069 isolate the path, so its slashes and Latin letters are not reordered by the
  // right-to-left sentence around them.
  EXPECT_TRUE(shows(unsent, "حُفظت في \u2068/home/till/Documents/x\u2069"));
  EXPECT_TRUE(shows(unsent, "استعادة تيفرا"));  // the title, not upper-cased
  const ScreenView failed = build(screens::Failed{std::nullopt, "disk full"}, Lang::Arabic);
  EXPECT_TRUE(shows(failed, "\u2068disk full\u2069"));
  const auto& heading = std::get<IconHeading>(failed.elements[2].value);
  // The key opens with the font size, and 23 includes the extra point given to Arabic.
  EXPECT_EQ(heading.text.key.substr(0, 3), "23|");

  // English takes the message bare: isolate marks around "disk full" would break this match.
  const ScreenView english = build(screens::Failed{std::nullopt, "disk full"});
  EXPECT_TRUE(shows(english, "The restore did not finish. disk full If"));
  const ScreenView french = build(screens::Ready{backup_of("0.4.8"), OpenReason::User, "x"}, Lang::French);
  EXPECT_TRUE(shows(french, "RÉCUPÉRATION TIVRA"));
  EXPECT_TRUE(shows(french, "CE QUI S'EST PASSÉ"));
}

TEST(ScreenBuilder, OneUnsentSaleIsCountedInTheSingular) {
  // The singular is a sentence of its own with the number as a word, while 2 appears as a digit.
  const struct {
    Lang lang;
    int count;
    const char* title;
  } cases[] = {
      {Lang::English, 1, "One sale has not reached the server"},
      {Lang::French, 1, "Une vente n'est pas encore parvenue au serveur"},
      {Lang::Arabic, 1, "عملية بيع واحدة لم تصل إلى الخادم بعد"},
      {Lang::English, 2, "2 sales have not reached the server"},
      {Lang::French, 2, "2 ventes ne sont pas encore parvenues au serveur"},
  };
  for (const auto& c : cases) {
    const ScreenView v =
        build(screens::Unsent{backup_of("0.4.8"), static_cast<std::uint32_t>(c.count), std::nullopt}, c.lang);
    EXPECT_TRUE(shows(v, c.title)) << c.title;
  }
}

TEST(ScreenBuilder, VersionsCompareByNumbersWithShorterPrefixesLess) {
  using std::strong_ordering;
  // Parts compare as numbers, so 10 beats 9 although it sorts lower as text. Everything from the
  // first '-' or '+' is ignored, which makes a beta equal to its release, where semantic
  // versioning ranks it lower. An empty part, a non-digit or a number too large for 64 bits, such
  // as 2^64 in the last row, gives no order at all.
  const struct {
    const char* a;
    const char* b;
    std::optional<strong_ordering> expected;
  } cases[] = {
      {"1.10.0", "1.9.9", strong_ordering::greater},
      {"1.2", "1.2.0", strong_ordering::less},
      {"0.4.0-beta.2", "0.4.0", strong_ordering::equal},
      {"0.4.0+build.7", "0.4.0", strong_ordering::equal},
      {"+1.2", "1.2", std::nullopt},  // everything before the first '+' is empty
      {"1..2", "1.2", std::nullopt},
      {"", "1", std::nullopt},
      {"1.x", "1", std::nullopt},
      {"18446744073709551616", "1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(compare_versions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(ScreenBuilder, PlaceholdersAreFilledInOrderAndUnknownOnesStay) {
  // The pairs are applied one after the other: {a} first becomes {b}, then the second pair turns
  // both into B. {c} has no value and stays as it is.
  EXPECT_EQ(fill_placeholders("{a} and {b} and {c}", {{"a", "{b}"}, {"b", "B"}}), "B and B and {c}");
  // Inserted text is not searched again for the same name; otherwise a value that contains its own
  // placeholder would never finish.
  EXPECT_EQ(fill_placeholders("{v}{v}", {{"v", "{v}"}}), "{v}{v}");
  // Accented letters and the œ ligature take several bytes in UTF-8, so changing ASCII letters
  // alone would not pass.
  EXPECT_EQ(upper_case("ce qui s'est passé à l'œil"), "CE QUI S'EST PASSÉ À L'ŒIL");
}

}  // namespace
}  // namespace tivra::recovery::window
