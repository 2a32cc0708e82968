/*
 * Checks how user_language() chooses between the LocaleName value in a registry kept under APPDATA
 * and the LANG variable. The table loop sets up both sources again for each row before asking, so
 * no row inherits a value from the one before it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "platform/registry_values.h"
#include "recovery/window/window.h"

namespace tivra::recovery::window {
namespace {

namespace fs = std::filesystem;

TEST(WindowLanguage, TheRegistryLocaleComesFirstThenLangThenEnglish) {
  const fs::path home = fs::temp_directory_path() / ("tivra-window-lang-" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home);
  ::setenv("APPDATA", home.c_str(), 1);
  // A locale that is present settles the choice even when the window lacks that language: de-DE
  // gives English although LANG says French. AR_EG shows that case does not matter, and "f" that
  // one letter is no match.
  const struct {
    const char* locale;  // none: no registry value
    const char* lang;    // none: LANG unset
    Lang expected;
  } cases[] = {
      {"fr-FR", "en_GB.UTF-8", Lang::French}, {"ar-SA", nullptr, Lang::Arabic}, {"de-DE", "fr_FR.UTF-8", Lang::English},
      {nullptr, "fr_FR.UTF-8", Lang::French}, {nullptr, "AR_EG", Lang::Arabic}, {nullptr, nullptr, Lang::English},
      {nullptr, "f", Lang::English},
  };
  for (const auto& c : cases) {
    fs::remove_all(home / "registry");
    if (c.locale) {
      // Opened after APPDATA is set, so the value lands in the temporary folder.
      platform::registry::Store store(*platform::registry::default_root());
      ASSERT_TRUE(store
                      .set("Control Panel\\International", "LocaleName",
                           {platform::registry::ValueType::sz, platform::registry::utf16le_string_bytes(c.locale)})
                      .ok());
    }
    if (c.lang) ::setenv("LANG", c.lang, 1);
    else ::unsetenv("LANG");
    EXPECT_EQ(user_language(), c.expected) << (c.locale ? c.locale : "-") << " / " << (c.lang ? c.lang : "-");
  }
  ::unsetenv("APPDATA");
  fs::remove_all(home);
}

}  // namespace
}  // namespace tivra::recovery::window
