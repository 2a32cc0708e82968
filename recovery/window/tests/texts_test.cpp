/*
 * Checks the wording that text() returns for each key and language. Two sweeps cast every index
 * below text_key_count to a TextKey, so a new key is covered without being named here. A few exact
 * strings then catch swapped tables and damaged characters.
 */
#include "recovery/window/texts.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace tivra::recovery::window {
namespace {

constexpr Lang languages[] = {Lang::English, Lang::Arabic, Lang::French};

// Being a set, the result ignores order and repeats, so a translation may move {version} or use it
// twice. Names with capitals, digits or underscores do not match the pattern and go unnoticed.
std::set<std::string> placeholders(std::string_view text) {
  std::set<std::string> out;
  // The iterator keeps pointing into this copy and at the regex, so both must outlive the loop.
  const std::string s{text};
  const std::regex brace(R"(\{[a-z]+\})");
  for (auto it = std::sregex_iterator(s.begin(), s.end(), brace); it != std::sregex_iterator(); ++it)
    out.insert(it->str());
  return out;
}

TEST(ScreenTexts, EveryKeyHasTextAndTheSamePlaceholdersInEveryLanguage) {
  for (std::size_t k = 0; k < text_key_count; ++k) {
    const auto key = static_cast<TextKey>(k);
    const auto english = placeholders(text(Lang::English, key));
    for (Lang lang : languages) {
      EXPECT_FALSE(text(lang, key).empty()) << "key " << k;
      EXPECT_EQ(placeholders(text(lang, key)), english) << "key " << k << " language " << int(lang);
    }
  }
  // The comparison above would also pass if the pattern matched nothing in any language; one known
  // set rules that out.
  EXPECT_EQ(placeholders(text(Lang::French, TextKey::too_old_body)), (std::set<std::string>{"{minimum}", "{version}"}));
}

// French elides only before a vowel sound: "de Tivra" and "que Tivra",
// never "d'Tivra" or "qu'Tivra".
TEST(ScreenTexts, FrenchNeverElidesBeforeTivra) {
  for (std::size_t k = 0; k < text_key_count; ++k) {
    const std::string_view french = text(Lang::French, static_cast<TextKey>(k));
    EXPECT_EQ(french.find("'Tivra"), std::string_view::npos) << french;
    EXPECT_EQ(french.find("\u2019Tivra"), std::string_view::npos) << french;
  }
}

TEST(ScreenTexts, KeysPickTheirLanguagesTable) {
  EXPECT_EQ(text(Lang::English, TextKey::back), "Back");
  EXPECT_EQ(text(Lang::French, TextKey::back), "Retour");
  EXPECT_EQ(text(Lang::Arabic, TextKey::back), "رجوع");
  EXPECT_EQ(text(Lang::English, TextKey::close), "Close");
  EXPECT_EQ(text(Lang::French, TextKey::close), "Fermer");
  EXPECT_EQ(text(Lang::Arabic, TextKey::close), "إغلاق");
  // Typographic characters survive as written.
  EXPECT_NE(text(Lang::English, TextKey::checking).find("\u2026"), std::string_view::npos);
  EXPECT_NE(text(Lang::French, TextKey::skip_hint_press).find("\u00AB Ignorer cette version \u00BB"),
            std::string_view::npos);
  EXPECT_NE(text(Lang::English, TextKey::saved_line).find("\u00B7"), std::string_view::npos);
}

}  // namespace
}  // namespace tivra::recovery::window
