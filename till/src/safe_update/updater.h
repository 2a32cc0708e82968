// The till's updater: built from the update endpoint and the maker's public
// key, it asks the endpoint for a newer version, downloads its package with
// progress and verifies the package's minisign signature, and installs a
// verified package by starting it as the installer.
//
// On Windows the package is the installer "Tivra_<version>_x64-setup.exe" and
// the platform entry of the update document is "windows-x86_64". On Linux the
// installer is a program or script named by the release (the last part of
// its package address) under the entry "linux-x86_64"; it is written to the
// installers folder, made executable and started detached, in a session of
// its own, with the silent switch and a time limit.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/expected.h"
#include "core/result.h"
#include "net/http_get.h"

namespace tivra::safe_update {

inline constexpr std::string_view windows_platform_key = "windows-x86_64";
inline constexpr std::string_view windows_installer_pattern = "Tivra_{}_x64-setup.exe";
inline constexpr std::string_view linux_platform_key = "linux-x86_64";
inline constexpr std::string_view installer_silent_switch = "/S";
// Where the release area's update document lies below its base address.
inline constexpr std::string_view update_document_path = "/latest/update.json";

struct UpdaterSettings {
  std::string endpoint;    // the update document's address
  std::string public_key;  // base64 of the text of a minisign public-key file
  std::string platform{linux_platform_key};
  HttpLimits check_limits{
      .max_bytes = 1024 * 1024, .stall = std::chrono::seconds(30), .overall = std::chrono::seconds(60)};
  HttpLimits download_limits{
      .max_bytes = 419'430'400, .stall = std::chrono::seconds(30), .overall = std::chrono::seconds(900)};
  std::chrono::seconds installer_time_limit{30 * 60};
};

// The built-in endpoint and key of this build: TIVRA_RELEASES_URL, when set,
// names the release area's base instead (the endpoint is that base with
// "/latest/update.json"); the key is replaced only in a build for tests
// (update_key.h).
UpdaterSettings updater_settings(std::string built_in_endpoint, std::string built_in_key);

// What a check found: the offered version, its release notes, and where its
// package and signature are.
struct UpdateRecord {
  std::string version;
  std::optional<std::string> body;
  std::string url;
  std::string signature;  // base64 of the text of a minisign signature file
};

struct UpdateError {
  enum class Kind { config, check, download, signature, install };
  Kind kind = Kind::check;
  std::string text;
  const std::string& message() const { return text; }
};

class Updater {
 public:
  // Fails when the endpoint is not one the updater may ask.
  static Expected<Updater, UpdateError> build(UpdaterSettings settings);

  // None when the endpoint answers 204 or offers no version newer than
  // `current`.
  Expected<std::optional<UpdateRecord>, UpdateError> check(std::string_view current) const;

  // The whole package, verified against the record's signature.
  Expected<std::vector<std::uint8_t>, UpdateError> download(const UpdateRecord& record, const OnChunk& on_chunk) const;

 private:
  explicit Updater(UpdaterSettings settings) : settings_(std::move(settings)) {}
  UpdaterSettings settings_;
};

// The installer's file name on this system (see above).
std::string installer_file_name(const UpdateRecord& record);

// Writes a verified package into `installers_dir` and starts it as the
// installer; answers once it started, without waiting for it.
Result<void> install_update(const std::filesystem::path& installers_dir, const UpdateRecord& record,
                            std::span<const std::uint8_t> package, std::chrono::seconds time_limit);

}  // namespace tivra::safe_update
