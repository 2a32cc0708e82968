/*
 * Gives each test an empty folder of its own and deletes it with its contents when the object
 * goes; the process id and a counter in the name keep folders of different processes and of one
 * process apart.
 */
#include "platform/tests/windows/test_folder.h"

#include <windows.h>

#include <atomic>
#include <string>

namespace tivra::platform::testing {

namespace {
std::atomic<int> next_folder{0};
}

TestFolder::TestFolder(std::string_view purpose) {
  std::u8string name(arabic_words);
  name += u8" ";
  name += std::u8string(purpose.begin(), purpose.end());
  name += u8" " + std::u8string(reinterpret_cast<const char8_t*>(std::to_string(::GetCurrentProcessId()).c_str()));
  name += u8"-" + std::u8string(reinterpret_cast<const char8_t*>(std::to_string(next_folder++).c_str()));
  path_ = std::filesystem::temp_directory_path() / std::filesystem::path(name);
  // Process ids are used again, so a run that was cut short may have left a folder of this name.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TestFolder::~TestFolder() {
  // With an error code remove_all reports failure without throwing; an exception leaving a
  // destructor would end the test program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// Takes the name as UTF-8; a path made from plain char would be read in the system's code page.
std::filesystem::path TestFolder::operator/(std::string_view name) const {
  return path_ / std::filesystem::path(std::u8string(name.begin(), name.end()));
}

}  // namespace tivra::platform::testing
