// Bluetooth LE printer profiles: which GATT service and characteristics carry
// a kind of printer's data, and the packet size assumed for its link; the
// choice of a profile for a device name, and the test of whether a device
// name looks like a printer's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tivra::printing {

// A 128-bit UUID. Its text is the hyphenated lower-case form of 36 characters.
class Uuid {
 public:
  constexpr Uuid() = default;
  // Reads the 36-character hyphenated form, in either letter case.
  static std::optional<Uuid> parse(std::string_view text);
  // For the built-in tables; `text` must be well-formed.
  static Uuid known(std::string_view text) { return *parse(text); }
  std::string text() const;
  friend bool operator==(const Uuid&, const Uuid&) = default;

 private:
  std::array<std::uint8_t, 16> bytes_{};
};

struct BleProfile {
  std::string name;
  Uuid service_uuid;                // the service that carries print data
  Uuid write_uuid;                  // where print data is written
  std::optional<Uuid> notify_uuid;  // whose notifications carry the printer's answers
  std::size_t mtu = 0;              // the ATT MTU assumed for the link
};

// The built-in profiles, in the order they are matched.
const std::vector<BleProfile>& ble_profiles();
// The profile of a printer that no built-in row names.
const BleProfile& generic_ble_profile();

// The first profile whose name contains the device name or is contained in
// it (ignoring case), else the generic profile.
BleProfile select_ble_profile(std::string_view device_name);

// Whether the name holds one of the words printers are named with.
bool looks_like_ble_printer(std::string_view device_name);

// `text` lower-cased by the full Unicode rules.
std::string unicode_lower(std::string_view text);

}  // namespace tivra::printing
