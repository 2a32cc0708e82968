/*
 * Reads minisign key and signature texts and verifies a package against them with libsodium. Both
 * readers split the text into lines, decode the base64 ones and check their exact lengths, so that
 * later code can use fixed offsets. verify_minisign then checks algorithm, key id, the signature
 * over the data and last the global signature; the first failure ends it with an error. The base64
 * decoder also serves decode_base64_text, which accepts the result only as UTF-8.
 */
#include "net/minisign.h"

#include <sodium.h>

#include <cstring>
#include <vector>

#include "core/utf8.h"

namespace tivra::safe_update {

namespace {

// Algorithm, key id and key: 42 bytes, which is 56 base64 characters.
constexpr std::size_t key_line_bytes = 2 + 8 + 32;
constexpr std::size_t signature_line_bytes = 2 + 8 + 64;
constexpr std::string_view trusted_prefix = "trusted comment: ";

bool sodium_ready() {
  // sodium_init returns a negative number on failure and 1 when it had already run. The static
  // keeps the first outcome, so a failure is not retried.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::string_view trimmed(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<std::vector<std::uint8_t>> base64_bytes(std::string_view text) {
  if (!sodium_ready()) return std::nullopt;
  // Room for the largest result: 56 characters give a buffer of 45 bytes for the 42 decoded.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium stops at a foreign character without failing, so the end is
  // compared as well. Nothing is ignored inside the text, not even a space.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(length);
  return out;
}

// The views point into the given text, which must outlive them. A final newline adds no empty
// line, but empty lines in between are kept: "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

struct SignatureFile {
  std::vector<std::uint8_t> line;  // algorithm, key id, signature
  std::string trusted_comment;
  std::vector<std::uint8_t> global;
};

Result<SignatureFile> read_signature_file(std::string_view text) {
  const auto lines = lines_of(text);
  if (lines.size() < 4 || !lines[0].starts_with("untrusted comment:") || !lines[2].starts_with(trusted_prefix))
    return error("the signature is not a minisign signature file");
  auto line = base64_bytes(trimmed(lines[1]));
  auto global = base64_bytes(trimmed(lines[3]));
  // verify_minisign reads at fixed offsets and relies on these lengths.
  if (!line || line->size() != signature_line_bytes || !global || global->size() != crypto_sign_BYTES)
    return error("the signature is not a minisign signature file");
  // The comment is not trimmed, because its exact bytes are covered by the global signature.
  return SignatureFile{std::move(*line), std::string(lines[2].substr(trusted_prefix.size())), std::move(*global)};
}

}  // namespace

Result<std::string> decode_base64_text(std::string_view text) {
  auto bytes = base64_bytes(trimmed(text));
  if (!bytes) return error("not base64 text");
  std::string out(bytes->begin(), bytes->end());
  if (!utf8::is_valid(out)) return error("the decoded text is not UTF-8");
  return out;
}

Result<MinisignKey> read_minisign_key(std::string_view key_file_text) {
  for (std::string_view line : lines_of(key_file_text)) {
    if (line.starts_with("untrusted comment")) continue;
    auto bytes = base64_bytes(trimmed(line));
    // The first line that is no comment decides, so a blank line ahead of the key is an error too.
    // The key is marked "Ed" even when it verifies prehashed "ED" signatures.
    if (!bytes || bytes->size() != key_line_bytes || (*bytes)[0] != 'E' || (*bytes)[1] != 'd')
      return error("the signing key is not a minisign public key");
    MinisignKey key;
    std::memcpy(key.key_id.data(), bytes->data() + 2, key.key_id.size());
    std::memcpy(key.public_key.data(), bytes->data() + 10, key.public_key.size());
    return key;
  }
  return error("the signing key file holds no key");
}

Result<void> verify_minisign(const MinisignKey& key, std::string_view signature_file_text,
                             std::span<const std::uint8_t> data) {
  if (!sodium_ready()) return error("the signature cannot be checked: libsodium did not start");
  auto file = read_signature_file(signature_file_text);
  if (!file.ok()) return std::move(file).take_error();
  const std::uint8_t* line = file->line.data();
  const bool prehashed = line[0] == 'E' && line[1] == 'D';
  const bool legacy = line[0] == 'E' && line[1] == 'd';
  if (!prehashed && !legacy) return error("the signature uses an algorithm this till does not know");
  // The id is no proof, but comparing it first tells a wrong key apart from a changed package.
  if (std::memcmp(line + 2, key.key_id.data(), key.key_id.size()) != 0)
    return error("the signature was made with another key than the till's");
  const std::uint8_t* signature = line + 10;
  int verified;
  if (prehashed) {
    // The full 64-byte unkeyed hash is what a prehashed signature covers; a shorter one would not
    // verify.
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash(hash.data(), hash.size(), data.data(), data.size(), nullptr, 0);
    verified = crypto_sign_verify_detached(signature, hash.data(), hash.size(), key.public_key.data());
  } else {
    verified = crypto_sign_verify_detached(signature, data.data(), data.size(), key.public_key.data());
  }
  if (verified != 0) return error("the signature does not match the downloaded package");
  // The signed message is the 64 signature bytes followed directly by the comment without its
  // prefix, so a comment of 20 bytes makes 84.
  std::vector<std::uint8_t> global_message(signature, signature + crypto_sign_BYTES);
  global_message.insert(global_message.end(), file->trusted_comment.begin(), file->trusted_comment.end());
  if (crypto_sign_verify_detached(file->global.data(), global_message.data(), global_message.size(),
                                  key.public_key.data()) != 0)
    return error("the signature's trusted comment does not match its global signature");
  return {};
}

}  // namespace tivra::safe_update
