// The screen builder: one Screen of the flow turned into a ScreenView, the
// elements top-down with their texts already shaped and the buttons below
// them. Which texts each screen shows, with which placeholders, styles,
// colours and spacing, is decided here; the painter draws the elements and
// the frame places the buttons. Pure: it keeps no state of its own.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "recovery/flow/screen.h"
#include "recovery/window/colour.h"
#include "recovery/window/text_cache.h"
#include "recovery/window/texts.h"

namespace tivra::recovery::window {

struct ViewContext {
  TextCache& cache;
  float scale = 1.0f;
  Lang lang = Lang::English;
  bool right_to_left() const { return lang == Lang::Arabic; }
};

namespace styles {
inline constexpr TextStyle heading{22, 1.32f, true};
inline constexpr TextStyle body{15, 1.55f, false};
inline constexpr TextStyle header_title{12.5f, 1.2f, true};
inline constexpr TextStyle section{11.5f, 1.4f, true};
inline constexpr TextStyle card_line{16, 1.4f, true};
inline constexpr TextStyle small{13, 1.5f, false};
inline constexpr TextStyle list{15, 1.5f, false};
inline constexpr TextStyle badge_number{11.5f, 1.0f, true};
inline constexpr TextStyle key_digit{22, 1.0f, true};
inline constexpr TextStyle detail{12, 1.5f, false};
inline constexpr TextStyle button{15, 1.2f, true};
}  // namespace styles

enum class HeadingIcon : std::uint8_t { Warning = 0, Success = 1, Plain = 2 };

struct ListMarker {
  enum class Kind : std::uint8_t { Number, Check, Spinner, Ring };
  Kind kind = Kind::Ring;
  TextHandle number;  // Number only
};

struct Element;

namespace elements {
struct Spacer {
  float height = 0;
};
struct Header {
  TextHandle title;
};
struct IconHeading {
  TextHandle text;
  HeadingIcon icon = HeadingIcon::Plain;
};
struct Text {
  TextHandle text;
  Rgba colour = palette::text_body;
};
struct ListItem {
  TextHandle label;
  ListMarker marker;
  Rgba colour = palette::text_list;
};
struct Card {
  std::vector<Element> children;
  float inset = 0;
  float radius = 0;
};
struct Divider {};
struct PinDots {
  bool checking = false;
  std::uint8_t length = 0;
  std::uint8_t filled = 0;
};
struct Keypad {
  std::array<TextHandle, 10> labels;  // the digits 0 to 9 by index
  bool enabled = true;
};
}  // namespace elements

struct Element {
  std::variant<elements::Spacer, elements::Header, elements::IconHeading, elements::Text, elements::ListItem,
               elements::Card, elements::Divider, elements::PinDots, elements::Keypad>
      value;
};

// The height an element takes in the column.
float element_height(const Element& e);
float elements_height(const std::vector<Element>& list);

enum class ButtonStyle : std::uint8_t { Primary = 0, Secondary = 1, Subtle = 2 };

struct Button {
  std::string label;
  Action action;
  bool enabled = true;
  ButtonStyle style = ButtonStyle::Secondary;
};

struct ScreenView {
  std::vector<Element> elements;
  std::vector<Button> buttons;
};

ScreenView build_screen(const ViewContext& context, const Screen& screen, float width);

// Button labels and the header title: one line, natural alignment, one
// point larger in Arabic.
TextHandle title_text(const ViewContext& context, std::string_view text, TextStyle style);

// Two actions are the same when their kinds match and, for Digit, their
// digits too. No action (none) matches only no action.
bool same_action(const std::optional<Action>& a, const std::optional<Action>& b);

// Dotted unsigned numbers before any '-' or '+'; none when either is not a
// version. A shorter list that is a prefix of the other is less.
std::optional<std::strong_ordering> compare_versions(std::string_view a, std::string_view b);

// Every "{name}" of each pair replaced in order; others stay.
std::string fill_placeholders(std::string_view entry,
                              std::initializer_list<std::pair<std::string_view, std::string_view>> pairs);

// Full upper case of UTF-8 text, accented letters included.
std::string upper_case(std::string_view text);

}  // namespace tivra::recovery::window
