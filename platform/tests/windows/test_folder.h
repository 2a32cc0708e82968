// A fresh folder per test under the temporary folder, named with Arabic
// letters and spaces, so every Windows test also proves that wide paths
// reach the system whole. Removed with its contents at the end.
#pragma once

#include <filesystem>
#include <string_view>

namespace tivra::platform::testing {

class TestFolder {
 public:
  explicit TestFolder(std::string_view purpose);
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

// The words used in every folder's name: "دفتر المبيعات" ("sales book").
inline constexpr std::u8string_view arabic_words =
    u8"\u062f\u0641\u062a\u0631 \u0627\u0644\u0645\u0628\u064a\u0639\u0627\u062a";

}  // namespace tivra::platform::testing
