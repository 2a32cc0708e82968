/*
 * Turns Bluetooth device names and UUID texts into printer profiles. Device names and profile
 * names both pass through unicode_lower before they are compared, so the matching is a plain
 * substring search. UUIDs are compared as 16 bytes, which makes the letter case of their text
 * irrelevant. The profile table is built on first use, and its order matters both to the matching
 * and to the index of the generic row.
 */
#include "printing/ble/ble_profiles.h"

#include <fmt/format.h>
#include <glib.h>

#include "core/utf8.h"
#include "glib_owned/g_owned.h"

namespace tivra::printing {

namespace {

constexpr std::string_view print_service = "0000ff00-0000-1000-8000-00805f9b34fb";
constexpr std::string_view print_write = "0000ff02-0000-1000-8000-00805f9b34fb";
constexpr std::string_view print_notify = "0000ff01-0000-1000-8000-00805f9b34fb";

// The words printers are named with, in the order they are tested.
constexpr std::string_view printer_words[] = {"bixolon", "spp-r", "star-",   "sm-l", "tsp",
                                              "epson",   "tm-",   "printer", "pos",  "receipt"};

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

// The length check keeps text[i + 1] in range: the digit groups have 8, 4, 4, 4 and 12 characters,
// so a pair never straddles a hyphen or the end. The 32 digits fill exactly 16 bytes; "ff" gives
// 15 * 16 + 15 = 255.
std::optional<Uuid> Uuid::parse(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  Uuid uuid;
  std::size_t byte = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    const int high = hex_value(text[i]), low = hex_value(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    uuid.bytes_[byte++] = static_cast<std::uint8_t>(high * 16 + low);
    i += 2;
  }
  return uuid;
}

std::string Uuid::text() const {
  const auto& b = bytes_;
  return fmt::format(
      "{:02x}{:02x}{:02x}{:02x}-{:02x}{:02x}-{:02x}{:02x}-{:02x}{:02x}-{:02x}{:02x}{:02x}{:02x}{:02x}{:02x}", b[0],
      b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
}

const std::vector<BleProfile>& ble_profiles() {
  static const std::vector<BleProfile> profiles{
      {"Bixolon SPP-R310", Uuid::known(print_service), Uuid::known(print_write), Uuid::known(print_notify), 200},
      {"Bixolon SPP-R210", Uuid::known(print_service), Uuid::known(print_write), Uuid::known(print_notify), 200},
      {"Generic ESC/POS BLE", Uuid::known(print_service), Uuid::known(print_write), std::nullopt, 100},
  };
  return profiles;
}

// The index is tied to the table order above: inserting a row before the generic one means
// changing it here.
const BleProfile& generic_ble_profile() { return ble_profiles()[2]; }

std::string unicode_lower(std::string_view text) {
  // g_utf8_strdown needs valid UTF-8, and a device name may hold arbitrary bytes, so the text is
  // repaired first.
  const std::string valid = utf8::repaired(text);
  const glib::Owned<gchar> lowered(g_utf8_strdown(valid.data(), static_cast<gssize>(valid.size())));
  return std::string(lowered.get());
}

BleProfile select_ble_profile(std::string_view device_name) {
  const std::string name = unicode_lower(device_name);
  for (const auto& profile : ble_profiles()) {
    const std::string row = unicode_lower(profile.name);
    // Both ways: a short name such as "SPP" picks the profile it is part of.
    if (contains(name, row) || contains(row, name)) return profile;
  }
  return generic_ble_profile();
}

// The words are matched anywhere in the lower-cased name, so the table must stay lower case:
// "TM-m30" becomes "tm-m30" and matches "tm-".
bool looks_like_ble_printer(std::string_view device_name) {
  const std::string name = unicode_lower(device_name);
  for (auto word : printer_words)
    if (contains(name, word)) return true;
  return false;
}

}  // namespace tivra::printing
