// The installers of the till on this machine and the one way one is fetched:
// the installer saved in a backup, the recovery tool's installer cache
// (recovery/installers), and the download from the release server, verified
// against the maker's minisign key before anything of it is written.
//
// A cached installer is trusted only with its signature file beside it
// ("<installer>.minisig", kept from the download) verifying against the
// maker's key, and, where a backup's manifest records the installer's
// SHA-256, with that digest: a file dropped into the cache by anyone else is
// neither copied into a backup nor run.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "backup/src/listing.h"
#include "backup/src/state_doc.h"
#include "core/result.h"
#include "recovery/flow/context.h"

namespace tivra::recovery {

// The maker's minisign public key (base64 of its file), which only a build
// for tests lets TIVRA_UPDATER_PUBKEY replace (net/update_key.h), and
// the release area: TIVRA_RELEASES_URL when set and valid UTF-8, else the
// build's.
std::string updater_key();
std::string release_base_url();

// Only the prehashed form ("ED") is accepted; a legacy "Ed" signature of the
// raw file is refused.
Result<void> verify_installer_signature(const std::string& public_key_b64, const std::string& signature_file_text,
                                        std::span<const std::uint8_t> installer);

// The cached installer of `version` when its signature (and the digest, when
// one is given) holds.
std::optional<std::filesystem::path> trusted_cached_installer(const std::filesystem::path& data_dir,
                                                              const std::string& version,
                                                              const std::string& public_key_b64,
                                                              const std::optional<std::string>& sha256);

// The installer for a backup's version: the one saved in the backup, else a
// trusted cached one.
std::optional<std::filesystem::path> find_installer(AppContext& context, const backup::SavedBackup& b);

struct DownloadLimits {
  std::chrono::seconds stall{30};
  std::chrono::seconds overall{900};
};
inline constexpr std::uint64_t download_size_cap = 419'430'400;

using ProgressCallback = std::function<void(std::uint64_t received, bool total_known, std::uint64_t total)>;

// The whole body, or why not. https only; plain http only to loopback; every
// redirect (at most 5) held to the same rule.
Result<std::vector<std::uint8_t>> download_capped(const std::string& url, const DownloadLimits& limits,
                                                  const ProgressCallback& progress = {});

struct FetchSettings {
  std::string base_url = release_base_url();
  std::string public_key_b64 = updater_key();
  DownloadLimits limits;
  // The notice line before a download; empty: standard output.
  std::function<void(const std::string& line)> notice;
  // Given the label "Downloading Tivra <version>" for the installer's progress.
  std::function<ProgressCallback(const std::string& label)> progress;
};

// The installer of `version`: from the cache or the newest backup (source
// cache), or downloaded, verified and cached now (source download). None on
// any failure; nothing of an unverified download is written.
std::optional<std::pair<std::filesystem::path, backup::InstallerSource>> fetch_installer(
    const std::filesystem::path& data_dir, const std::string& version, const FetchSettings& settings = {});

}  // namespace tivra::recovery
