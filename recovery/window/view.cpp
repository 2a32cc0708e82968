/*
 * Turns the current restore screen state into a list of laid-out elements and a row of buttons.
 * build_screen visits the Screen variant with Builder, whose overload for the active state picks
 * texts by key, fills their placeholders, has them shaped through the context's cache and returns
 * a ScreenView. Gaps are explicit Spacer elements, so element_height and elements_height can
 * measure a page by plain addition. The builders keep no state between calls: language, scale and
 * cache come in through ViewContext, and the width is handed down and reduced wherever an icon,
 * marker or card takes room. Version comparison, placeholder filling and upper-casing are helpers
 * for the same screens.
 */
#include "recovery/window/view.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <ctime>
#include <cwctype>
#include <locale.h>

#include "core/utf8.h"

namespace tivra::recovery::window {

namespace {

using K = TextKey;
using namespace elements;

constexpr std::string_view em_dash = "\u2014";

// Takes the value by copy or move and moves it on, so a Card passed with std::move hands over its
// children without copying them.
Element el(auto value) { return Element{std::move(value)}; }

// Right-to-left text is set one size larger, so a style of 15 is shaped at 16. number_text skips
// this step, which keeps badge and key digits the same size in every language.
TextStyle for_language(const ViewContext& c, TextStyle style) {
  if (c.right_to_left()) style.size += 1;
  return style;
}

std::string_view entry(const ViewContext& c, TextKey key) { return text(c.lang, key); }

// The width must already have the room for insets, icons and markers taken off, because the text
// is shaped to it as given.
TextHandle body_text(const ViewContext& c, std::string_view t, TextStyle style, float width) {
  return c.cache.shape({t, for_language(c, style), width, TextAlign::Start, c.right_to_left(), c.scale});
}

// Numbers in badges and keys read left to right in every language.
TextHandle number_text(const ViewContext& c, std::string_view t, TextStyle style) {
  return c.cache.shape({t, style, std::nullopt, TextAlign::Natural, false, c.scale});
}

std::string count_text(std::uint64_t n) { return std::to_string(n); }

// A path or a message keeps its own direction inside right-to-left text.
std::string isolate_text(const ViewContext& c, std::string_view value) {
  // U+2068 opens an isolate whose direction comes from the first strong character inside it, and
  // U+2069 closes it. Without the pair, the slashes and dots of a path could be reordered by the
  // Arabic sentence around them.
  if (!c.right_to_left()) return std::string{value};
  return fmt::format("\u2068{}\u2069", value);
}

// Adds the offset to the UTC seconds first and then breaks the sum down with gmtime_r, so the
// machine's own time zone plays no part. For example, 23:30 UTC with an offset of 3600 gives 00:30
// on the next day. Using localtime_r here would apply a second offset.
std::string format_local(const LocalTime& t, const char* pattern) {
  const std::time_t seconds = static_cast<std::time_t>(t.utc.seconds + t.offset_seconds);
  std::tm tm{};
  // gmtime_r fails when the year does not fit in tm; the caller then gets an empty string in place
  // of a date.
  if (::gmtime_r(&seconds, &tm) == nullptr) return {};
  char out[64];
  // strftime returns 0 when the result does not fit, and the buffer's contents are then
  // unspecified. Building the string from n instead of from a terminator makes that case an empty
  // string.
  const std::size_t n = std::strftime(out, sizeof out, pattern, &tm);
  return std::string(out, n);
}

struct Summary {
  std::string version, date, installed;
};

// With no current version the installed text becomes an em dash, so done_screen can fill {new}
// without a check of its own. ready_screen tests current_version itself and leaves out the lines
// that would name it.
Summary summary_texts(const BackupSummary& b) {
  return {b.version, format_local(b.saved_at, "%d/%m/%Y %H:%M"),
          b.current_version ? *b.current_version : std::string{em_dash}};
}

// Arabic script has no capitals, so right-to-left labels skip upper_case and are shaped as they
// stand in the table.
Element section_label(const ViewContext& c, TextKey key, float width) {
  const std::string label = c.right_to_left() ? std::string{entry(c, key)} : upper_case(entry(c, key));
  return el(Text{body_text(c, label, styles::section, width), palette::text_muted});
}

// Appends exactly two elements, the header and a spacer. confirm_screen removes them again by that
// count, so an element added here must also be counted there.
void header_block(const ViewContext& c, std::vector<Element>& out) {
  const std::string title = c.right_to_left() ? std::string{entry(c, K::title)} : upper_case(entry(c, K::title));
  out.push_back(el(Header{title_text(c, title, styles::header_title)}));
  out.push_back(el(Spacer{30}));
}

std::vector<Element> page_block(const ViewContext& c, HeadingIcon icon, std::string_view heading, std::string_view body,
                                float width) {
  std::vector<Element> out;
  header_block(c, out);
  // An icon takes 44 off the heading's width, so the heading wraps earlier; the body below it
  // keeps the full width.
  const float heading_width = icon == HeadingIcon::Plain ? width : width - 44;
  out.push_back(el(IconHeading{body_text(c, heading, styles::heading, heading_width), icon}));
  out.push_back(el(Spacer{12}));
  out.push_back(el(Text{body_text(c, body, styles::body, width), palette::text_body}));
  return out;
}

Element list_item(const ViewContext& c, ListMarker marker, std::string_view label, TextStyle style, Rgba colour,
                  float width) {
  // The marker's room of 34 comes off here, so callers pass the width of the whole row. In a card
  // on a page 400 wide with 20 on each side, the row is 360 and the label wraps at 326.
  return el(ListItem{body_text(c, label, style, width - 34), std::move(marker), colour});
}

// An empty label means the table entry is used as it is. A key whose text has placeholders needs
// its filled text passed in, or the button would show the braces.
Button make_button(const ViewContext& c, TextKey key, ButtonStyle style, Action::Kind action, bool enabled = true,
                   std::string label = {}) {
  if (label.empty()) label = std::string{entry(c, key)};
  return Button{std::move(label), Action{action, 0}, enabled, style};
}

Button close_button(const ViewContext& c, ButtonStyle style = ButtonStyle::Secondary) {
  return make_button(c, K::close, style, Action::Kind::Close);
}

ScreenView warning_page(const ViewContext& c, std::string heading, std::string_view body, float width,
                        std::vector<Button> buttons) {
  return {page_block(c, HeadingIcon::Warning, heading, body, width), std::move(buttons)};
}

// The restored version below 0.4.0 asks the user to press the till's skip
// button; later ones (and versions that do not parse) skip by themselves.
bool asks_to_press_skip(const std::string& version) {
  const auto order = compare_versions(version, "0.4.0");
  // No order means one of the versions did not parse, and that counts as not asking. "0.3.9" gives
  // true; "0.4.0-rc1" gives false, because the suffix is cut off and the rest equals 0.4.0.
  return order && *order == std::strong_ordering::less;
}

ScreenView ready_screen(const ViewContext& c, const screens::Ready& s, float w) {
  const Summary sum = summary_texts(s.backup);
  // Indexed by the numeric value of the reason, so the order here must follow that enum, and a new
  // reason needs its own entry at the matching place.
  static constexpr TextKey intros[] = {K::intro_user, K::intro_shift_at_launch, K::intro_failed_start,
                                       K::intro_failed_install, K::intro_revert};
  std::vector<Element> out;
  header_block(c, out);
  out.push_back(el(
      IconHeading{body_text(c, entry(c, intros[static_cast<int>(s.reason)]), styles::heading, w), HeadingIcon::Plain}));
  out.push_back(el(Spacer{20}));

  // Texts inside use w - 40, which is 20 for each side and matches the 20 given to the card.
  // Changing one means changing the other, or the lines wrap at the wrong width.
  Card saved{{}, 20, 14};
  const std::string saved_line =
      fill_placeholders(entry(c, K::saved_line), {{"version", sum.version}, {"date", sum.date}});
  saved.children.push_back(el(Text{body_text(c, saved_line, styles::card_line, w - 40), palette::text_strong}));
  if (s.backup.current_version) {
    const std::string installed = fill_placeholders(entry(c, K::installed_now), {{"new", *s.backup.current_version}});
    saved.children.push_back(el(Spacer{4}));
    saved.children.push_back(el(Text{body_text(c, installed, styles::small, w - 40), palette::text_muted}));
  }
  out.push_back(el(std::move(saved)));

  out.push_back(el(Spacer{28}));
  out.push_back(section_label(c, K::what_restore_does, w));
  out.push_back(el(Spacer{14}));
  const std::string does[] = {fill_placeholders(entry(c, K::does_close), {{"version", sum.version}}),
                              fill_placeholders(entry(c, K::does_data), {{"date", sum.date}}),
                              std::string{entry(c, K::does_start)}};
  // The badge shows i + 1, so the three lines are numbered 1 to 3 in the order of the array.
  for (int i = 0; i < 3; ++i) {
    if (i > 0) out.push_back(el(Spacer{12}));
    ListMarker number{ListMarker::Kind::Number, number_text(c, count_text(i + 1), styles::badge_number)};
    out.push_back(list_item(c, std::move(number), does[i], styles::list, palette::text_list, w));
  }
  out.push_back(el(Spacer{24}));
  out.push_back(el(Divider{}));
  out.push_back(el(Spacer{18}));

  std::vector<std::string> hints;
  // The skip hint names the installed version through {new}, so it is left out when there is none.
  // The two hints after it are added in either case, and the loop puts a gap between hints but not
  // before the first.
  if (s.backup.current_version) {
    const TextKey key = asks_to_press_skip(s.backup.version) ? K::skip_hint_press : K::skip_hint_auto;
    hints.push_back(fill_placeholders(entry(c, key), {{"new", *s.backup.current_version}}));
  }
  hints.emplace_back(entry(c, K::only_one_kept));
  hints.emplace_back(entry(c, K::data_goes_back));
  for (std::size_t i = 0; i < hints.size(); ++i) {
    if (i > 0) out.push_back(el(Spacer{8}));
    out.push_back(el(Text{body_text(c, hints[i], styles::small, w), palette::text_muted}));
  }

  if (s.detail) {
    out.push_back(el(Spacer{24}));
    out.push_back(section_label(c, K::what_went_wrong, w));
    out.push_back(el(Spacer{10}));
    // Shaped directly instead of through body_text, so the detail keeps its own size in Arabic
    // too, and its alignment is Natural instead of Start. The w - 28 is 14 for each side of the
    // card below.
    const TextHandle detail =
        c.cache.shape({*s.detail, styles::detail, w - 28, TextAlign::Natural, c.right_to_left(), c.scale, 4});
    out.push_back(el(Card{{el(Text{detail, palette::text_body})}, 14, 10}));
  }

  // The label is filled in advance because the restore text carries {version}. The key is still
  // passed, but make_button looks it up only for an empty label.
  std::vector<Button> buttons{make_button(c, K::restore_button, ButtonStyle::Primary, Action::Kind::Restore, true,
                                          fill_placeholders(entry(c, K::restore_button), {{"version", sum.version}})),
                              close_button(c)};
  return {std::move(out), std::move(buttons)};
}

std::string wrong_pin_line(const ViewContext& c, const std::optional<PinError>& error) {
  // A space stands in when there is no error, so the message line is part of the page whether or
  // not a PIN was refused.
  if (!error) return " ";
  if (const auto* wrong = std::get_if<PinWrong>(&*error))
    return fill_placeholders(entry(c, K::pin_wrong_count), {{"count", count_text(wrong->attempts_before_wait)}});
  // Whatever is not PinWrong is taken to be PinWaitUntil. If the variant gains another
  // alternative, std::get throws here until that case is handled.
  const auto& wait = std::get<PinWaitUntil>(*error);
  return fill_placeholders(entry(c, K::pin_wrong_wait), {{"time", format_local(wait.until, "%H:%M")}});
}

ScreenView confirm_screen(const ViewContext& c, const screens::Confirm& s, float w) {
  const std::string title = fill_placeholders(entry(c, K::confirm_title), {{"version", s.backup.version}});
  std::vector<Element> out = page_block(c, HeadingIcon::Plain, title, entry(c, K::confirm_body), w);
  // Without a PIN field the restore button is enabled from the start; the block below replaces
  // this value when a PIN is asked for.
  bool can_restore = true;
  if (s.pin) {
    const PinField& pin = *s.pin;
    // Drops the header and its spacer that page_block put first, which frees 52 + 30 = 82 of
    // height on the page that also carries the keypad. This must run before anything is inserted
    // at the front.
    out.erase(out.begin(), out.begin() + 2);
    out.push_back(el(Spacer{14}));
    out.push_back(el(Text{body_text(c, entry(c, K::pin_prompt), styles::body, w), palette::text_body}));
    out.push_back(el(Spacer{18}));
    out.push_back(el(PinDots{pin.checking, pin.length, pin.filled}));
    out.push_back(el(Spacer{10}));
    // This line is centred and so bypasses body_text; the 14 against 13 repeats the one-size step
    // that for_language would have made.
    const TextStyle message{c.right_to_left() ? 14.0f : 13.0f, 1.5f, false};
    const TextHandle line =
        c.cache.shape({wrong_pin_line(c, pin.error), message, w, TextAlign::Center, c.right_to_left(), c.scale});
    out.push_back(el(Text{line, palette::amber}));
    out.push_back(el(Spacer{14}));
    Keypad keypad;
    // The label's index is the digit itself, so labels[0] is "0"; the order on the pad is not
    // decided here.
    for (int d = 0; d < 10; ++d) keypad.labels[d] = number_text(c, count_text(d), styles::key_digit);
    keypad.enabled = !pin.checking;
    out.push_back(el(std::move(keypad)));
    // With a length of 4, three filled digits keep the button off and the fourth turns it on.
    // While the PIN is being checked, both this button and the keypad are off, so the entry cannot
    // be sent twice from this page.
    can_restore = pin.filled >= pin.length && !pin.checking;
  }
  std::vector<Button> buttons{
      make_button(c, K::restore_now, ButtonStyle::Primary, Action::Kind::RestoreNow, can_restore),
      make_button(c, K::back, ButtonStyle::Secondary, Action::Kind::Back)};
  return {std::move(out), std::move(buttons)};
}

ScreenView unsent_screen(const ViewContext& c, const screens::Unsent& s, float w) {
  // One sale has its own sentence, since the general one is worded for a number. A count of 0
  // would take the general text.
  const std::string title = s.count == 1
                                ? std::string(entry(c, K::unsent_title_one))
                                : fill_placeholders(entry(c, K::unsent_title), {{"count", count_text(s.count)}});
  std::vector<Element> out = page_block(c, HeadingIcon::Warning, title, entry(c, K::unsent_body), w);
  if (s.exported_to) {
    const std::string saved = fill_placeholders(entry(c, K::saved_to), {{"path", isolate_text(c, *s.exported_to)}});
    out.push_back(el(Spacer{20}));
    // The row gets w - 32 for the card's two sides of 16, and list_item takes off 34 more, so at a
    // width of 400 the path wraps at 334.
    out.push_back(el(
        Card{{list_item(c, {ListMarker::Kind::Check, {}}, saved, styles::small, palette::text_body, w - 32)}, 16, 12}));
  }
  // The same three buttons stay after an export, so the user can export again or retry; a
  // successful export only adds the card above.
  std::vector<Button> buttons{make_button(c, K::export_unsent, ButtonStyle::Primary, Action::Kind::ExportUnsent),
                              make_button(c, K::try_again, ButtonStyle::Secondary, Action::Kind::TryAgain),
                              make_button(c, K::back, ButtonStyle::Subtle, Action::Kind::Back)};
  return {std::move(out), std::move(buttons)};
}

ScreenView working_screen(const ViewContext& c, const screens::Working& s, float w) {
  std::vector<Element> out;
  header_block(c, out);
  const std::string title = fill_placeholders(entry(c, K::working_title), {{"version", s.backup.version}});
  out.push_back(el(IconHeading{body_text(c, title, styles::heading, w), HeadingIcon::Plain}));
  out.push_back(el(Spacer{24}));
  const std::string steps[] = {std::string{entry(c, K::step_closing)}, std::string{entry(c, K::step_restoring)},
                               fill_placeholders(entry(c, K::step_installing), {{"version", s.backup.version}}),
                               std::string{entry(c, K::step_starting)}};
  // The step's number is compared with the row index. At 2, rows 0 and 1 are checked, row 2 has
  // the spinner and bold text, and row 3 keeps the muted ring set as the default.
  const int current = static_cast<int>(s.step);
  Card card{{}, 20, 14};
  for (int i = 0; i < 4; ++i) {
    if (i > 0) card.children.push_back(el(Spacer{14}));
    TextStyle style = styles::list;
    ListMarker::Kind marker = ListMarker::Kind::Ring;
    Rgba colour = palette::text_muted;
    if (i < current) marker = ListMarker::Kind::Check, colour = palette::text_body;
    if (i == current) marker = ListMarker::Kind::Spinner, colour = palette::text_strong, style.bold = true;
    card.children.push_back(list_item(c, {marker, {}}, steps[i], style, colour, w - 40));
  }
  out.push_back(el(std::move(card)));
  // The empty button list means this page offers no action while the restore is under way.
  return {std::move(out), {}};
}

ScreenView done_screen(const ViewContext& c, const screens::Done& s, float w) {
  const Summary sum = summary_texts(s.backup);
  // The version that was restored decides the hint, since that is the program now asking about the
  // update; {new} is filled with the version it would skip.
  const TextKey hint = asks_to_press_skip(s.backup.version) ? K::done_skip_press : K::done_skip_auto;
  return {page_block(c, HeadingIcon::Success, fill_placeholders(entry(c, K::done_title), {{"version", sum.version}}),
                     fill_placeholders(entry(c, hint), {{"new", sum.installed}}), w),
          {close_button(c, ButtonStyle::Primary)}};
}

// std::visit needs an overload for every alternative of Screen, so a new screen state fails to
// compile until it is handled here. The context is held by reference, which is enough because a
// Builder lives only for the one visit in build_screen.
struct Builder {
  const ViewContext& c;
  float w;

  // An empty view: no elements and no buttons, not even the header.
  ScreenView operator()(const screens::Checking&) const { return {}; }
  ScreenView operator()(const screens::NoBackup&) const {
    return {page_block(c, HeadingIcon::Plain, entry(c, K::no_backup_title), entry(c, K::no_backup_body), w),
            {close_button(c)}};
  }
  ScreenView operator()(const screens::Ready& s) const { return ready_screen(c, s, w); }
  ScreenView operator()(const screens::NeedsSignIn&) const {
    return warning_page(c, std::string{entry(c, K::pin_needed_title)}, entry(c, K::pin_needed_body), w,
                        {close_button(c)});
  }
  ScreenView operator()(const screens::Confirm& s) const { return confirm_screen(c, s, w); }
  ScreenView operator()(const screens::Unsent& s) const { return unsent_screen(c, s, w); }
  ScreenView operator()(const screens::TooOld& s) const {
    const std::string& v = s.backup.version;
    return warning_page(c, fill_placeholders(entry(c, K::too_old_title), {{"version", v}}),
                        fill_placeholders(entry(c, K::too_old_body), {{"minimum", s.minimum}, {"version", v}}), w,
                        {close_button(c)});
  }
  ScreenView operator()(const screens::StillRunning&) const {
    return warning_page(c, std::string{entry(c, K::still_open_title)}, entry(c, K::still_open_body), w,
                        {make_button(c, K::try_again, ButtonStyle::Primary, Action::Kind::TryAgain),
                         make_button(c, K::back, ButtonStyle::Secondary, Action::Kind::Back)});
  }
  ScreenView operator()(const screens::AlreadyInstalled& s) const {
    return warning_page(c, fill_placeholders(entry(c, K::same_version_title), {{"version", s.backup.version}}),
                        entry(c, K::same_version_body), w, {close_button(c)});
  }
  ScreenView operator()(const screens::InstallerMissing& s) const {
    return warning_page(c, std::string{entry(c, K::cannot_title)},
                        fill_placeholders(entry(c, K::installer_missing_body), {{"version", s.backup.version}}), w,
                        {close_button(c)});
  }
  ScreenView operator()(const screens::Working& s) const { return working_screen(c, s, w); }
  ScreenView operator()(const screens::RestoreRunning&) const {
    return warning_page(c, std::string{entry(c, K::restore_running_title)}, entry(c, K::restore_running_body), w,
                        {make_button(c, K::try_again, ButtonStyle::Primary, Action::Kind::TryAgain), close_button(c)});
  }
  ScreenView operator()(const screens::Done& s) const { return done_screen(c, s, w); }
  ScreenView operator()(const screens::Failed& s) const {
    return warning_page(c, std::string{entry(c, K::failed_title)},
                        fill_placeholders(entry(c, K::failed_body), {{"message", isolate_text(c, s.message)}}), w,
                        {make_button(c, K::try_again, ButtonStyle::Primary, Action::Kind::TryAgain), close_button(c)});
  }
};

// Returns the dot-separated numbers, or nothing if any piece is not a plain number. "1.12.3-beta"
// gives 1, 12, 3; "1..2", "1." and the empty string give nothing because a piece is empty.
std::optional<std::vector<std::uint64_t>> parse_version(std::string_view text) {
  // Everything from the first '-' or '+' is cut before splitting, so dots inside a suffix are not
  // read as further parts. With neither sign present, find_first_of returns npos and the whole
  // text is kept.
  text = text.substr(0, text.find_first_of("-+"));
  std::vector<std::uint64_t> parts;
  while (true) {
    const std::size_t dot = text.find('.');
    std::string_view piece = text.substr(0, dot);
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // The end check refuses pieces such as "3a", where from_chars stops early without an error; a
    // number too large for 64 bits is refused through ec.
    if (piece.empty() || ec != std::errc{} || end != piece.data() + piece.size()) return std::nullopt;
    parts.push_back(value);
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return parts;
}

}  // namespace

// Heights use the same units as the shaped texts. An icon or marker sets a minimum, so a one-line
// list item of 18 still takes 22. A card recurses into its children: an inset of 20 around 18, 4
// and 16 gives 40 + 38 = 78.
float element_height(const Element& e) {
  struct Height {
    float operator()(const Spacer& s) const { return s.height; }
    float operator()(const Header&) const { return 52; }
    float operator()(const IconHeading& h) const {
      return h.icon == HeadingIcon::Plain ? h.text.height : std::max(h.text.height, 30.0f);
    }
    float operator()(const Text& t) const { return t.text.height; }
    float operator()(const ListItem& i) const { return std::max(i.label.height, 22.0f); }
    float operator()(const Card& c) const { return 2 * c.inset + elements_height(c.children); }
    float operator()(const Divider&) const { return 1; }
    float operator()(const PinDots&) const { return 20; }
    float operator()(const Keypad&) const { return 232; }
  };
  return std::visit(Height{}, e.value);
}

// Adds no gaps of its own, so the space between elements has to be in the list as Spacer elements.
// An empty list gives 0.
float elements_height(const std::vector<Element>& list) {
  float sum = 0;
  for (const Element& e : list) sum += element_height(e);
  return sum;
}

ScreenView build_screen(const ViewContext& context, const Screen& screen, float width) {
  return std::visit(Builder{context, width}, screen);
}

// Shaped without a width, unlike body_text, so the title is given no limit to wrap at.
TextHandle title_text(const ViewContext& c, std::string_view t, TextStyle style) {
  return c.cache.shape({t, for_language(c, style), std::nullopt, TextAlign::Natural, c.right_to_left(), c.scale});
}

// Two absent actions are equal, and an absent one never equals a present one. The payload counts
// only for digits: the keys 3 and 4 differ, while two Close actions match whatever their payloads
// hold.
bool same_action(const std::optional<Action>& a, const std::optional<Action>& b) {
  if (!a || !b) return !a && !b;
  if (a->kind != b->kind) return false;
  return a->kind != Action::Kind::Digit || a->payload == b->payload;
}

// Compares number by number, so 0.10.0 is greater than 0.9.0, which a comparison of the strings
// would get wrong. When one list is the start of the other, the shorter is less: 0.4 comes before
// 0.4.0. If either side does not parse there is no order, and callers must check for that before
// using the result.
std::optional<std::strong_ordering> compare_versions(std::string_view a, std::string_view b) {
  const auto left = parse_version(a);
  const auto right = parse_version(b);
  if (!left || !right) return std::nullopt;
  return std::lexicographical_compare_three_way(left->begin(), left->end(), right->begin(), right->end());
}

std::string fill_placeholders(std::string_view entry,
                              std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
  std::string out{entry};
  for (const auto& [name, value] : pairs) {
    // The doubled braces are fmt's escape for literal ones, so the name "version" gives
    // "{version}".
    const std::string placeholder = fmt::format("{{{}}}", name);
    // Each search resumes after the inserted value, so a value that contains its own placeholder
    // cannot make the loop run forever. Every occurrence is replaced, and a name the entry does
    // not hold changes nothing.
    for (std::size_t at = out.find(placeholder); at != std::string::npos; at = out.find(placeholder, at + value.size()))
      out.replace(at, placeholder.size(), value);
  }
  return out;
}

std::string upper_case(std::string_view text) {
  // Created once, on the first call, and kept for the life of the process. Naming the locale here
  // makes the result independent of the one the process has set.
  static const locale_t utf8_locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // A length of 0 means no character could be read at this place; the byte is copied unchanged
    // and the scan moves on by one, so the loop always advances.
    const std::size_t n = utf8::sequence_length(text.substr(i));
    if (n == 0) {
      out.push_back(text[i++]);
      continue;
    }
    char32_t cp = utf8::decode(text.substr(i), n);
    // The mapping is one character to one character, so French "é" becomes "É" while "ß" has no
    // single capital here and stays. If the locale could not be created, only a to z are raised,
    // by subtracting 32.
    if (utf8_locale != nullptr) cp = static_cast<char32_t>(::towupper_l(static_cast<wint_t>(cp), utf8_locale));
    else if (cp >= U'a' && cp <= U'z') cp -= 32;
    utf8::append(out, cp);
    i += n;
  }
  return out;
}

}  // namespace tivra::recovery::window
