/*
 * Carries an update from a JSON document to a started installer. The endpoint is checked once, in
 * build; check then fetches the document and turns the entry for the configured platform into an
 * UpdateRecord. That record links the later steps: download takes the package address and
 * signature from it, and install_update derives the file name from it. The package is held in
 * memory until its signature has been checked, and install_update then writes it to disk. Failures
 * come back as values, and those of the Updater carry a Kind telling which step failed.
 */
#include "safe_update/updater.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cstdlib>

#include "core/json_read.h"
#include "net/minisign.h"
#include "net/update_key.h"
#include "platform/atomic_file.h"
#include "platform/process.h"
#include "safe_update/update_phase.h"

namespace tivra::safe_update {

namespace {

UpdateError check_error(std::string text) { return {UpdateError::Kind::check, std::move(text)}; }

// An empty variable counts as unset, so exporting a blank value keeps the built-in setting.
std::optional<std::string> env_text(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return std::nullopt;
  return std::string(v);
}

std::string without_trailing_slashes(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

// Null covers both an absent member and one of another type. The pointer refers into obj, so the
// parsed document must outlive it.
const json::Value* string_member(const json::Value& obj, const char* key) {
  auto it = obj.find(key);
  return it != obj.end() && it->is_string() ? &*it : nullptr;
}

// Reports a malformed document, a missing version or a missing platform entry as a check error,
// never as an empty optional. The strings are copied into the record, because the parsed document
// ends with this call.
Expected<std::optional<UpdateRecord>, UpdateError> read_update_document(const std::vector<std::uint8_t>& body,
                                                                        std::string_view platform) {
  auto doc = json::parse(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
  if (!doc.ok()) return check_error("the update document is not JSON: " + doc.error().message());
  if (!doc->is_object()) return check_error("the update document is not a JSON object");
  const json::Value* version = string_member(*doc, "version");
  if (version == nullptr) return check_error("the update document names no version");
  UpdateRecord record;
  record.version = version->get<std::string>();
  // Notes are optional: when they are absent or not a string, the body stays unset and the record
  // is still valid.
  if (const json::Value* notes = string_member(*doc, "notes")) record.body = notes->get<std::string>();
  auto platforms = doc->find("platforms");
  const std::string key(platform);
  // The tests run left to right, so the entry is indexed only once platforms is known to be an
  // object that holds the key.
  if (platforms == doc->end() || !platforms->is_object() || !platforms->contains(key) || !(*platforms)[key].is_object())
    return check_error(fmt::format("the update document offers nothing for {}", platform));
  const json::Value& entry = (*platforms)[key];
  const json::Value* url = string_member(entry, "url");
  const json::Value* signature = string_member(entry, "signature");
  if (url == nullptr || signature == nullptr)
    return check_error(fmt::format("the update document's {} entry lacks its url or signature", platform));
  record.url = url->get<std::string>();
  record.signature = signature->get<std::string>();
  return std::optional<UpdateRecord>(std::move(record));
}

// Key and signature each arrive as base64 around the text of a whole minisign file, so both are
// decoded before minisign parsing starts. The key is read first; if it is unusable, the signature
// is not looked at.
Result<void> verify_package(const std::string& public_key_b64, const std::string& signature_b64,
                            std::span<const std::uint8_t> package) {
  auto key_text = decode_base64_text(public_key_b64);
  if (!key_text.ok()) return error("the till's signing key cannot be read: " + key_text.error().message());
  auto key = read_minisign_key(*key_text);
  if (!key.ok()) return std::move(key).take_error();
  auto signature_text = decode_base64_text(signature_b64);
  if (!signature_text.ok()) return error("the signature cannot be read: " + signature_text.error().message());
  return verify_minisign(*key, *signature_text, package);
}

}  // namespace

UpdaterSettings updater_settings(std::string built_in_endpoint, std::string built_in_key) {
  UpdaterSettings s;
  s.endpoint = std::move(built_in_endpoint);
  s.public_key = std::move(built_in_key);
  // The document path begins with a slash, so slashes ending the base are dropped first: a base
  // ending in "/releases//" gives "/releases/latest/update.json".
  if (auto base = env_text("TIVRA_RELEASES_URL"))
    s.endpoint = without_trailing_slashes(*base) + std::string(update_document_path);
  s.public_key = trusted_update_key(std::move(s.public_key));
  return s;
}

// The constructor is private, so this is how callers obtain an Updater, and check can rely on an
// endpoint that passed the address check.
Expected<Updater, UpdateError> Updater::build(UpdaterSettings settings) {
  if (auto allowed = check_update_address(settings.endpoint); !allowed)
    return UpdateError{UpdateError::Kind::config, "the update endpoint cannot be used: " + allowed.error().message()};
  return Updater(std::move(settings));
}

Expected<std::optional<UpdateRecord>, UpdateError> Updater::check(std::string_view current) const {
  auto answer = http_get(settings_.endpoint, {"Accept: application/json"}, settings_.check_limits);
  if (!answer) return check_error(answer.error().message());
  // Must come before the range test: 204 lies within 200 to 299, and its empty body would
  // otherwise be reported as invalid JSON.
  if (answer->status == 204) return std::optional<UpdateRecord>();
  if (answer->status < 200 || answer->status > 299)
    return check_error(fmt::format("the update endpoint answered {} {}", answer->status, answer->reason));
  auto record = read_update_document(answer->body, settings_.platform);
  if (!record) return record;
  // An offer that is not newer gives the same empty optional as a 204, not an error.
  if (!*record || !is_older_version(current, (*record)->version)) return std::optional<UpdateRecord>();
  return record;
}

// The signature covers the whole body, so it is checked after the transfer ends. Whatever on_chunk
// is given therefore precedes verification and suits progress display, not use of the data.
Expected<std::vector<std::uint8_t>, UpdateError> Updater::download(const UpdateRecord& record,
                                                                   const OnChunk& on_chunk) const {
  auto answer = http_get(record.url, {"Accept: application/octet-stream"}, settings_.download_limits, on_chunk);
  if (!answer) return UpdateError{UpdateError::Kind::download, answer.error().message()};
  if (answer->status < 200 || answer->status > 299)
    return UpdateError{UpdateError::Kind::download,
                       fmt::format("Download request failed with status: {} {}", answer->status, answer->reason)};
  if (auto verified = verify_package(settings_.public_key, record.signature, answer->body); !verified)
    return UpdateError{UpdateError::Kind::signature, verified.error().message()};
  // The explicit move matters because body is a member, which a plain return would copy, and a
  // package may be hundreds of megabytes.
  return std::move(answer->body);
}

namespace {

// Letters, digits, '.', '-', '_' and '+' stay; anything else becomes '_';
// leading dots go, so the name never climbs out of its folder.
std::string plain_file_name(std::string_view text) {
  std::string name;
  for (char c : text) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '-' || c == '_' || c == '+';
    name.push_back(plain ? c : '_');
  }
  while (!name.empty() && name.front() == '.') name.erase(name.begin());
  // The result can be empty, as for "..", so callers need a fallback.
  return name;
}

}  // namespace

std::string installer_file_name(const UpdateRecord& record) {
  std::string_view path = record.url;
  // Query and fragment go before the last slash is sought, since they may contain slashes
  // themselves. "/v2/Till%20Setup.run?from=a/b" becomes "/v2/Till%20Setup.run" and then
  // "Till_20Setup.run".
  path = path.substr(0, path.find_first_of("?#"));
  const std::size_t slash = path.rfind('/');
  std::string name = plain_file_name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  // Reached when the path ends in a slash or its last part is only dots; the version goes through
  // the same character filter.
  return name.empty() ? "Tivra_" + plain_file_name(record.version) + "_x64-setup" : name;
}

// Checks no signature itself: package must be the bytes download returned for this same record.
// Each step returns early on failure, so the installer starts only after it was written and made
// executable.
Result<void> install_update(const std::filesystem::path& installers_dir, const UpdateRecord& record,
                            std::span<const std::uint8_t> package, std::chrono::seconds time_limit) {
  std::error_code ec;
  // A folder that already exists is not an error here, so repeated updates can share it.
  std::filesystem::create_directories(installers_dir, ec);
  if (ec) return error(fmt::format("could not create {}: {}", installers_dir.string(), ec.message()));
  const auto installer = installers_dir / installer_file_name(record);
  const std::string_view bytes(reinterpret_cast<const char*>(package.data()), package.size());
  if (auto written = platform::write_file_atomic(installer, bytes, {.sibling_suffix = ".part", .mode = 0700}); !written)
    return error(fmt::format("could not write the installer {}: {}", installer.string(), written.error().message()));
  // The mode of a new file is cut by the umask; the installer must run.
  if (::chmod(installer.c_str(), 0700) != 0)
    return error(fmt::format("could not make the installer {} executable", installer.string()));
  auto started = platform::start_detached({.program = installer,
                                           .args = {std::string(installer_silent_switch)},
                                           .working_dir = installers_dir,
                                           .time_limit = time_limit});
  if (!started.ok()) return std::move(started).take_error();
  return {};
}

}  // namespace tivra::safe_update
