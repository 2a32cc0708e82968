/*
 * Reads, writes and removes one account's text in the credential store. Each operation first
 * builds the account's entry with credential_entry, which settles the target name and type the
 * store is asked for, then calls the store and turns its failure into a sentence through
 * store_error. Text is converted to UTF-16 on the way in and back to UTF-8 on the way out. Buffers
 * holding the encoded text are wiped once they have been used.
 */
#include "pin_store/credential_account.h"

#include <fmt/format.h>

#include "core/utf8.h"

namespace tivra::offline_unlock {

namespace {

constexpr std::string_view comment_text = "Tivra offline unlock: a PIN verifier, never the PIN itself";
constexpr std::string_view not_utf8_text = "Data is not UTF-8 encoded";

std::string limit_text(const platform::CredentialLimitBreach& breach) {
  if (breach.empty) return fmt::format("Attribute {} is invalid: {}", breach.attribute, "cannot be empty");
  return fmt::format("Attribute '{}' is longer than platform limit of {} chars", breach.attribute, breach.limit);
}

// The store's failure as the sentence the page shows.
Error store_error(const platform::CredentialError& e) {
  switch (e.kind) {
    case platform::CredentialFailure::not_found:
      // Reading and removing handle a missing entry themselves, so this sentence can come only
      // from a failed write.
      return error("No matching entry found in secure storage");
    case platform::CredentialFailure::no_session:
      return error(fmt::format("Couldn't access platform secure storage: {}", e.detail));
    default:
      return error(fmt::format("Platform secure storage failure: {}", e.detail));
  }
}

// UTF-8 text as UTF-16 code units, little-endian; none when not UTF-8.
std::optional<std::vector<std::uint8_t>> utf16le_of(std::string_view text) {
  std::vector<std::uint8_t> out;
  // Two bytes out for each byte in is the most needed: an ASCII byte gives one unit, a four-byte
  // sequence two. The vector therefore does not reallocate while it fills, which would leave
  // unwiped copies of the text behind.
  out.reserve(text.size() * 2);
  auto unit = [&out](char32_t u) {
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
  };
  while (!text.empty()) {
    const std::size_t n = utf8::sequence_length(text);
    if (n == 0) {
      platform::wipe(out);
      return std::nullopt;
    }
    const char32_t cp = utf8::decode(text, n);
    if (cp >= 0x10000) {
      // Beyond 0xFFFF a code point takes a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose
      // upper bits 0x3D give 0xD83D and lower ten bits 0x200 give 0xDE00.
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
    text.remove_prefix(n);
  }
  return out;
}

// UTF-16 code units, little-endian, as UTF-8; none for an odd byte count or
// an unpaired surrogate.
std::optional<std::string> text_of_utf16le(const std::vector<std::uint8_t>& blob) {
  if (blob.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(blob.size());
  for (std::size_t i = 0; i < blob.size(); i += 2) {
    char32_t u = blob[i] | static_cast<char32_t>(blob[i + 1]) << 8;
    // A low surrogate met here has no high one before it, since a proper pair is consumed whole
    // below.
    if (u >= 0xDC00 && u <= 0xDFFF) {
      platform::wipe(out);
      return std::nullopt;
    }
    if (u >= 0xD800 && u <= 0xDBFF) {
      // A high surrogate at the very end gets 0 as its partner, which the next test refuses, so
      // nothing is read past the blob.
      const char32_t low = i + 3 < blob.size() ? (blob[i + 2] | static_cast<char32_t>(blob[i + 3]) << 8) : 0;
      if (low < 0xDC00 || low > 0xDFFF) {
        platform::wipe(out);
        return std::nullopt;
      }
      u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
      // Steps over the low half; the loop's own step covers the high half.
      i += 2;
    }
    utf8::append(out, u);
  }
  return out;
}

}  // namespace

// The entry has no blob yet, so set_credential must check the size of the blob itself.
Result<platform::Credential> credential_entry(std::string_view account) {
  platform::Credential entry;
  entry.type = platform::credential_type_generic;
  entry.flags = 0;
  entry.target_name = fmt::format("{}.{}", account, service_name);
  entry.user_name = std::string(account);
  entry.persist = platform::credential_persist_enterprise;
  entry.comment = std::string(comment_text);
  if (auto breach =
          platform::check_credential_limits(entry.target_name, entry.user_name, entry.target_alias, entry.comment, 0))
    return error(limit_text(*breach));
  return entry;
}

Result<std::optional<std::string>> get_credential(const platform::CredentialStore& store, std::string_view account) {
  auto entry = credential_entry(account);
  if (!entry) return std::move(entry).take_error();
  auto read = store.read(entry->target_name, entry->type);
  if (!read) {
    // An absent entry is a success without a value, distinct from an empty blob, which yields an
    // empty string.
    if (read.error().kind == platform::CredentialFailure::not_found) return std::optional<std::string>();
    return store_error(read.error());
  }
  auto& credential = *read;
  auto text = text_of_utf16le(credential.blob);
  // Wiped before the conversion is checked, so a blob that is not valid text is cleared too.
  platform::wipe(credential.blob);
  if (!text) return error(std::string(not_utf8_text));
  return std::optional<std::string>(std::move(*text));
}

Result<void> set_credential(const platform::CredentialStore& store, std::string_view account, std::string_view text) {
  auto entry = credential_entry(account);
  if (!entry) return std::move(entry).take_error();
  auto blob = utf16le_of(text);
  if (!blob) return error(std::string(not_utf8_text));
  // The limit is compared with encoded bytes, so an ASCII text uses two for each character.
  if (blob->size() > platform::credential_max_blob) {
    platform::wipe(*blob);
    return error(fmt::format("Attribute '{}' is longer than platform limit of {} chars", "password encoded as UTF-16",
                             platform::credential_max_blob));
  }
  entry->blob = std::move(*blob);
  auto written = store.write(*entry);
  // Wiped before the result is looked at, so a failed write clears the buffer as well.
  platform::wipe(entry->blob);
  if (!written) return store_error(written.error());
  return {};
}

// Only the entry's target name and type are used here, but an account that breaks the limits fails
// before the store is asked.
Result<void> delete_credential(const platform::CredentialStore& store, std::string_view account) {
  auto entry = credential_entry(account);
  if (!entry) return std::move(entry).take_error();
  auto removed = store.remove(entry->target_name, entry->type);
  if (!removed && removed.error().kind != platform::CredentialFailure::not_found) return store_error(removed.error());
  return {};
}

}  // namespace tivra::offline_unlock
