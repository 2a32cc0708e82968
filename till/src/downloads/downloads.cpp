#include "downloads/downloads.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <fmt/format.h>
#include <system_error>
#include <unistd.h>

#include "core/utf8.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"

namespace tivra::downloads {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view fallback_name = "download";
constexpr std::size_t max_extension_bytes = 16;

// Characters that would leave the folder, that a file system refuses, or
// that reorder how the name is shown (so "txt.exe" cannot pass for a text).
bool refused(char32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return true;
  if ((cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200E || cp == 0x200F) return true;
  constexpr std::u32string_view forbidden = U"/\\<>:\"|?*";
  return forbidden.find(cp) != std::u32string_view::npos;
}

std::string replaced(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t length = utf8::sequence_length(name.substr(i));
    if (length == 0) {  // not reached for valid text; kept safe all the same
      out += '-';
      ++i;
      continue;
    }
    const char32_t cp = utf8::decode(name.substr(i), length);
    if (refused(cp)) out += '-';
    else out.append(name.substr(i, length));
    i += length;
  }
  return out;
}

// Windows drops trailing dots and blanks, and a leading dot hides a file.
std::string trimmed(std::string name) {
  const auto first = name.find_first_not_of(". \t");
  if (first == std::string::npos) return {};
  const auto last = name.find_last_not_of(". \t");
  return name.substr(first, last - first + 1);
}

bool reserved_device(std::string_view name) {
  const std::string_view stem = name.substr(0, name.find('.'));
  std::string upper(stem);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
         upper[3] <= '9';
}

// The byte length of the longest prefix of `s` that ends on a code point and
// fits in `max`.
std::size_t fitting_prefix(std::string_view s, std::size_t max) {
  std::size_t end = 0;
  while (end < s.size()) {
    const std::size_t length = std::max<std::size_t>(1, utf8::sequence_length(s.substr(end)));
    if (end + length > max) break;
    end += length;
  }
  return end;
}

std::string capped(const std::string& name) {
  if (name.size() <= max_name_bytes) return name;
  const auto dot = name.rfind('.');
  const bool keeps_extension = dot != std::string::npos && dot > 0 && name.size() - dot <= max_extension_bytes;
  const std::string extension = keeps_extension ? name.substr(dot) : std::string();
  const std::string_view stem = std::string_view(name).substr(0, keeps_extension ? dot : name.size());
  return std::string(stem.substr(0, fitting_prefix(stem, max_name_bytes - extension.size()))) + extension;
}

// A name of the folder's own for the bytes while they are written, which no
// export's name can take (it begins with a dot).
fs::path temporary_in(const fs::path& folder) {
  static std::atomic<unsigned> counter{0};
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return folder / fmt::format(".tivra-download-{}-{}-{}.tmp", ::getpid(), counter++, now);
}

Error write_error(const fs::path& folder, const std::string& why) {
  return error(fmt::format("The file could not be saved in {}: {}", folder.string(), why), download_code::failed);
}

// Gives the written file the first free name: a link fails when the name is
// taken, so two saves at once never share one; where the file system has no
// links, a rename onto a name seen free.
Result<std::string> place(const fs::path& folder, const fs::path& temporary, const std::string& name) {
  for (int n = 0; n <= max_name_tries; ++n) {
    const std::string candidate = n == 0 ? name : numbered_name(name, n);
    const fs::path target = folder / fs::u8path(candidate);
    std::error_code ec;
    fs::create_hard_link(temporary, target, ec);
    if (!ec) return candidate;
    if (ec == std::errc::file_exists) continue;
    if (fs::exists(target)) continue;
    fs::rename(temporary, target, ec);
    if (!ec) return candidate;
    return write_error(folder, ec.message());
  }
  return write_error(folder, "every name of the form " + numbered_name(name, max_name_tries) + " is taken");
}

}  // namespace

std::optional<fs::path> downloads_folder() {
  auto profile = platform::user_profile();
  if (!profile) return std::nullopt;
  return *profile / "Downloads";
}

std::string safe_file_name(std::string_view name) {
  std::string safe = trimmed(replaced(name));
  if (reserved_device(safe)) safe = "_" + safe;
  safe = capped(safe);
  return safe.empty() ? std::string(fallback_name) : safe;
}

std::string numbered_name(std::string_view name, int n) {
  const auto dot = name.rfind('.');
  const bool has_extension = dot != std::string_view::npos && dot > 0;
  const std::string_view stem = has_extension ? name.substr(0, dot) : name;
  const std::string_view extension = has_extension ? name.substr(dot) : std::string_view();
  return fmt::format("{} ({}){}", stem, n, extension);
}

Result<std::string> save_download(const fs::path& folder, std::string_view name, std::string_view bytes) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return write_error(folder, ec.message());
  const fs::path temporary = temporary_in(folder);
  if (auto written = platform::write_file_atomic(temporary, bytes); !written)
    return write_error(folder, written.error().message());
  auto placed = place(folder, temporary, safe_file_name(name));
  fs::remove(temporary, ec);
  return placed;
}

std::optional<std::string> decode_base64(std::string_view text) {
  static const std::array<int, 256> values = [] {
    std::array<int, 256> table{};
    table.fill(-1);
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i) table[static_cast<unsigned char>(alphabet[i])] = int(i);
    return table;
  }();
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const int v = k >= 4 - std::size_t(pad) ? 0 : values[static_cast<unsigned char>(text[i + k])];
      if (v < 0) return std::nullopt;
      group = group << 6 | std::uint32_t(v);
    }
    out += char(group >> 16 & 0xFF);
    if (pad < 2) out += char(group >> 8 & 0xFF);
    if (pad < 1) out += char(group & 0xFF);
  }
  return out;
}

}  // namespace tivra::downloads
