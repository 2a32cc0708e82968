/*
 * Asks the hives in order for one value and returns the first usable text. A hive whose value is
 * absent, not a string, not valid UTF-8 or blank after cleaning is passed over, so a later hive
 * can still answer.
 */
#include "recovery/src/platform/uninstall_entry.h"

#include "core/utf8.h"
#include "platform/registry_values.h"
#include "recovery/src/text.h"

namespace tivra::recovery {

namespace {

std::optional<std::string> registry_text(const platform::registry::Value& v) {
  using platform::registry::ValueType;
  if (v.type != ValueType::sz && v.type != ValueType::expand_sz && v.type != ValueType::multi_sz) return std::nullopt;
  // A multi-string reads as its first string, as a plain read of it does.
  return platform::registry::utf8_from_utf16le(v.data);
}

std::string without_outer_quotes(std::string_view text) {
  while (!text.empty() && text.front() == '"') text.remove_prefix(1);
  while (!text.empty() && text.back() == '"') text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

std::optional<std::string> read_uninstall_value(const std::vector<std::filesystem::path>& hives,
                                                std::string_view name) {
  for (const auto& hive : hives) {
    auto value = platform::registry::Store(hive).get(uninstall_key, name);
    // Two layers: the read may fail, or succeed and find no value. Neither ends the search.
    if (!value || !*value) continue;
    auto text = registry_text(**value);
    if (!text || !utf8::is_valid(*text)) continue;
    // Blanks go first, because quotes are stripped only at the very ends; blanks inside the quotes
    // stay.
    std::string cleaned = without_outer_quotes(trim_unicode_space(*text));
    if (!cleaned.empty()) return cleaned;
  }
  return std::nullopt;
}

}  // namespace tivra::recovery
