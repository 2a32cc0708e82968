/*
 * Gets hold of a till installer for a given version and vouches for it with a minisign signature.
 * Lookups of a backup's installer try the copy saved in the backup and then the cache, where the
 * recorded digest and the signature must both hold. A fetch tries the cache, then the newest
 * backup, then the network: the release index names the installer's address and carries its
 * signature, and the installer is verified in memory before it is stored. Signature and installer
 * are written in that order, which the cache check relies on.
 */
#include "recovery/flow/installer.h"

#include <sodium.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "backup/src/copy.h"
#include "backup/src/layout.h"
#include "core/utf8.h"
#include "net/http_get.h"
#include "net/minisign.h"
#include "net/update_key.h"

namespace tivra::recovery {
namespace {

namespace fs = std::filesystem;

// None when the file cannot be opened or reading breaks off; an empty file gives an empty string,
// so callers can tell the two apart.
std::optional<std::string> read_whole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), {});
  if (in.bad()) return std::nullopt;
  return text;
}

// The error_code form turns a missing or unreachable path into false instead of an exception.
// Links are followed, so a link to a regular file counts as one.
bool is_plain_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// Strips the '\r' that a signature file with Windows line ends leaves once the line is cut at
// '\n'.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The algorithm of a signature file's signature line ("ED" or "Ed"), or
// empty when the file has no readable second line.
std::string signature_algorithm(std::string_view file_text) {
  const std::size_t first = file_text.find('\n');
  if (first == std::string_view::npos) return {};
  std::string_view line = file_text.substr(first + 1);
  // With no second '\n', find gives npos and substr takes all that remains, so a file that ends
  // right after its signature line is still read.
  line = trimmed(line.substr(0, line.find('\n')));
  // A minisign signature line decodes to 74 bytes: 2 of algorithm, 8 of key id and 64 of
  // signature. A line too long for the buffer, or with any character outside base64, fails to
  // decode and gives the empty result.
  unsigned char bytes[128];
  std::size_t length = 0;
  if (sodium_init() < 0 ||
      sodium_base642bin(bytes, sizeof bytes, line.data(), line.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length < 2)
    return {};
  return std::string(reinterpret_cast<const char*>(bytes), 2);
}

// Writes through the name with its extension replaced by "part" and a
// rename, so a cut write never leaves a file under the name that is trusted.
bool write_through_part(const fs::path& target, std::span<const std::uint8_t> bytes) {
  // Only the last extension changes: a.exe goes through a.part, and its signature a.exe.minisig
  // through a.exe.part.
  fs::path part = target;
  part.replace_extension("part");
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing before the test brings out a full disk here, while the old target is still
    // untouched. The scope then closes the stream before the rename.
    out.flush();
    if (!out) return false;
  }
  std::error_code ec;
  fs::rename(part, target, ec);
  return !ec;
}

// A view into `text`, which must outlive it.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Steps 4 to 6 of a fetch: the release index and the installer it names.
struct Release {
  std::vector<std::uint8_t> installer;
  std::string signature_file;
};

// Nothing here checks the installer against its signature; the caller must do so before using or
// storing it.
std::optional<Release> download_release(const std::string& version, const FetchSettings& settings) {
  auto index = download_capped(fmt::format("{}/{}/update.json", settings.base_url, version), settings.limits);
  if (!index.ok()) return std::nullopt;
  // With exceptions turned off, malformed JSON gives a discarded value, which the is_object test
  // below refuses. The contains test has to come before the lookup, because operator[] on a const
  // object must not be given a missing key.
  const auto doc = nlohmann::json::parse(index->begin(), index->end(), nullptr, false);
  if (!doc.is_object() || !doc.contains("platforms") || !doc["platforms"].is_object()) return std::nullopt;
  const auto& platforms = doc["platforms"];
  const auto entry = platforms.find("windows-x86_64");
  if (entry == platforms.end() || !entry->is_object()) return std::nullopt;
  const auto url = entry->find("url");
  const auto signature = entry->find("signature");
  if (url == entry->end() || signature == entry->end() || !url->is_string() || !signature->is_string())
    return std::nullopt;
  // The index holds the whole signature file as base64, so it is decoded back to the text that the
  // verifier reads and the cache keeps.
  auto signature_file = safe_update::decode_base64_text(signature->get<std::string>());
  if (!signature_file.ok()) return std::nullopt;
  const std::string label = fmt::format("Downloading Tivra {}", version);
  auto installer = download_capped(url->get<std::string>(), settings.limits,
                                   settings.progress ? settings.progress(label) : ProgressCallback{});
  if (!installer.ok()) return std::nullopt;
  return Release{std::move(*installer), std::move(*signature_file)};
}

}  // namespace

std::string updater_key() { return safe_update::trusted_update_key(TIVRA_UPDATER_PUBKEY); }

std::string release_base_url() {
  const char* value = std::getenv("TIVRA_RELEASES_URL");
  if (value != nullptr && utf8::is_valid(value)) return value;
  return TIVRA_RELEASES_BASE;
}

Result<void> verify_installer_signature(const std::string& public_key_b64, const std::string& signature_file_text,
                                        std::span<const std::uint8_t> installer) {
  auto key_text = safe_update::decode_base64_text(public_key_b64);
  if (!key_text.ok()) return error("the updater key is not base64 text");
  auto key = safe_update::read_minisign_key(*key_text);
  if (!key.ok()) return std::move(key).take_error();
  // An unreadable signature line gives an empty algorithm and is refused here too.
  if (signature_algorithm(signature_file_text) != "ED")
    return error("the signature is not a prehashed minisign signature");
  return safe_update::verify_minisign(*key, signature_file_text, installer);
}

std::optional<fs::path> trusted_cached_installer(const fs::path& data_dir, const std::string& version,
                                                 const std::string& public_key_b64,
                                                 const std::optional<std::string>& sha256) {
  const fs::path file = backup::installer_cache_path(data_dir, version);
  if (!is_plain_file(file)) return std::nullopt;
  // Without a digest, as when fetch_installer asks, the signature alone decides.
  if (sha256) {
    auto hash = backup::hash_file(file);
    if (!hash.ok() || hash->sha256 != *sha256) return std::nullopt;
  }
  const auto signature = read_whole(backup::cached_signature_path(file));
  const auto bytes = read_whole(file);
  if (!signature || !bytes) return std::nullopt;
  if (!verify_installer_signature(public_key_b64, *signature, bytes_of(*bytes)).ok()) return std::nullopt;
  return file;
}

std::optional<fs::path> find_installer(AppContext& context, const backup::SavedBackup& b) {
  if (auto saved = backup::backup_file_path(b); saved && is_plain_file(*saved)) return saved;
  // Without a recorded digest the cache could hand any signed installer to
  // this backup; the digest ties it to the version the backup saved.
  if (!b.manifest.installer.sha256) return std::nullopt;
  const std::string key = context.updater_public_key.empty() ? updater_key() : context.updater_public_key;
  return trusted_cached_installer(context.data_dir(), b.manifest.version, key, b.manifest.installer.sha256);
}

Result<std::vector<std::uint8_t>> download_capped(const std::string& url, const DownloadLimits& limits,
                                                  const ProgressCallback& progress) {
  safe_update::HttpLimits http;
  http.max_bytes = download_size_cap;
  http.stall = std::chrono::duration_cast<std::chrono::milliseconds>(limits.stall);
  http.overall = limits.overall;
  http.max_redirects = 5;
  std::uint64_t received = 0;
  auto on_chunk = [&](std::size_t length, std::optional<std::uint64_t> total) {
    received += length;
    // The count is the running sum, not the chunk. Chunks of 4096 and 1000 bytes with no announced
    // size report (4096, false, 0) and (5096, false, 0), so a callback must test the flag before
    // dividing by the total.
    if (progress) progress(received, total.has_value(), total.value_or(0));
  };
  auto answer = safe_update::http_get(url, {}, http, on_chunk);
  if (!answer.ok()) return error(answer.error().message());
  // A finished exchange is not yet a success: a 404 page would otherwise be handed on as the body.
  if (answer->status < 200 || answer->status >= 300)
    return error(fmt::format("{} answered {} {}", url, answer->status, answer->reason));
  return std::move(answer->body);
}

std::optional<std::pair<fs::path, backup::InstallerSource>> fetch_installer(const fs::path& data_dir,
                                                                            const std::string& version,
                                                                            const FetchSettings& settings) {
  using Source = backup::InstallerSource;
  if (auto cached = trusted_cached_installer(data_dir, version, settings.public_key_b64, std::nullopt))
    return std::pair{*cached, Source::Cache};
  // A listing that fails or is empty is no error here; the fetch goes on to the download.
  if (auto listed = backup::list_backups(data_dir); listed.ok() && listed->has_value()) {
    const backup::SavedBackup& b = **listed;
    if (b.manifest.version == version)
      if (auto saved = backup::backup_file_path(b); saved && is_plain_file(*saved))
        return std::pair{*saved, Source::Cache};
  }
  const std::string notice =
      fmt::format("Tivra {}'s installer is not on this till: downloading it so this update can be undone.", version);
  if (settings.notice) settings.notice(notice);
  else fmt::print("{}\n", notice);
  auto release = download_release(version, settings);
  if (!release) return std::nullopt;
  if (!verify_installer_signature(settings.public_key_b64, release->signature_file, release->installer).ok())
    return std::nullopt;

  const fs::path target = backup::installer_cache_path(data_dir, version);
  std::error_code ec;
  // The return value is false for a directory that already exists, so only `ec` tells a failure.
  fs::create_directories(target.parent_path(), ec);
  if (ec) return std::nullopt;
  // The signature first: an installer in the cache is trusted only with it.
  if (!write_through_part(backup::cached_signature_path(target), bytes_of(release->signature_file)))
    return std::nullopt;
  // If this write fails, the new signature stays behind alone or beside an older installer. The
  // cache check refuses either unless the signature fits, and the next fetch replaces both.
  if (!write_through_part(target, release->installer)) return std::nullopt;
  if (!is_plain_file(target)) return std::nullopt;
  // Download is reported only by the call that fetched it; a later call that finds the file still
  // valid reports Cache.
  return std::pair{target, Source::Download};
}

}  // namespace tivra::recovery
