// Printer profiles, the printer-name test and the scan's choice and JSON
// form of found printers: plain functions, no bus.
#include <gtest/gtest.h>

#include "printing/ble/ble_profiles.h"
#include "printing/ble/ble_scan.h"

namespace tivra::printing {
namespace {

constexpr const char* print_service = "0000ff00-0000-1000-8000-00805f9b34fb";

// The uuids come back as lowercase text in the full 36-character form.
TEST(BleProfiles, TheTableAndItsUuidsAsText) {
  const auto& rows = ble_profiles();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, "Bixolon SPP-R310");
  EXPECT_EQ(rows[0].service_uuid.text(), print_service);
  EXPECT_EQ(rows[0].write_uuid.text(), "0000ff02-0000-1000-8000-00805f9b34fb");
  // The notify uuid is optional and is dereferenced here, so the second row has to have one; the
  // generic profile has none.
  EXPECT_EQ(rows[1].notify_uuid->text(), "0000ff01-0000-1000-8000-00805f9b34fb");
  EXPECT_EQ(rows[0].mtu, 200u);
  EXPECT_EQ(generic_ble_profile().name, "Generic ESC/POS BLE");
  EXPECT_FALSE(generic_ble_profile().notify_uuid);
  EXPECT_EQ(generic_ble_profile().mtu, 100u);
  // Parsing ignores the case of the hex digits, so both spellings compare equal.
  EXPECT_EQ(Uuid::parse("0000FF00-0000-1000-8000-00805F9B34FB"), rows[0].service_uuid);
  // In turn: nothing, the short form alone, a last digit that is not hex, and an x where the first
  // dash belongs.
  for (const char* bad :
       {"", "0000ff00", "0000ff00-0000-1000-8000-00805f9b34fg", "0000ff00x0000-1000-8000-00805f9b34fb"})
    EXPECT_FALSE(Uuid::parse(bad)) << bad;
}

// A profile matches when its name contains the device's name or the other way round. "Bixolon
// SPP-R310 II" contains a profile name, while "SPP" is contained in one. "SPP" fits both Bixolon
// names and gets the first row; the empty name, contained in any name, gets it too. "Star
// mC-Print3" matches neither way and falls back to the generic profile.
TEST(BleProfiles, SelectMatchesBothWaysIgnoringCase) {
  struct Case {
    const char* device;
    const char* profile;
  };
  for (const Case& c : {Case{"Bixolon SPP-R310 II", "Bixolon SPP-R310"}, Case{"SPP", "Bixolon SPP-R310"},
                        Case{"spp-r210", "Bixolon SPP-R210"}, Case{"BLE", "Generic ESC/POS BLE"},
                        Case{"POS", "Generic ESC/POS BLE"}, Case{"Star mC-Print3", "Generic ESC/POS BLE"},
                        Case{"", "Bixolon SPP-R310"}, Case{"BIXOLON SPP-R310", "Bixolon SPP-R310"}})
    EXPECT_EQ(select_ble_profile(c.device).name, c.profile) << c.device;
}

TEST(BleProfiles, NamesThatLookLikePrinters) {
  // "Compose" passes because it contains "pos", and "İPOS" has a letter outside ASCII in front of
  // the match.
  for (const char* yes : {"TM-m30II", "Star-L", "my printer", "Compose", "RECEIPT 1", "EPSON", "İPOS"})
    EXPECT_TRUE(looks_like_ble_printer(yes)) << yes;
  for (const char* no : {"MyPhone", "Headset", ""}) EXPECT_FALSE(looks_like_ble_printer(no)) << no;
}

// A device needs a name: /f and /g are dropped although they offer the print service. "Kitchen"
// does not look like a printer but stays for its service uuid, which matches in capitals and is
// printed as it was received. The order is that of the input, not of signal strength: -70 comes
// before -20.
TEST(BleScan, KeepsPrinterDevicesInTheirOrderWithTheirProfile) {
  std::vector<BluezDevice> devices{
      {"/a", "AA:00:00:00:00:01", "MyPhone", -40, {}},
      {"/b", "AA:00:00:00:00:02", "TM-m30II", std::nullopt, {}},
      {"/c", "AA:00:00:00:00:03", "SPP-R310", -70, {print_service}},
      {"/d", "AA:00:00:00:00:04", "SPP-R210", -20, {}},
      {"/e", "AA:00:00:00:00:05", "Generic Printer 58", -50, {}},
      {"/f", "AA:00:00:00:00:06", std::nullopt, -30, {print_service}},
      {"/g", "AA:00:00:00:00:07", "", -30, {print_service}},
      {"/h", "AA:00:00:00:00:08", "Kitchen", -30, {"0000FF00-0000-1000-8000-00805F9B34FB"}},
  };
  const auto found = ble_printers_among(devices);
  EXPECT_EQ(
      serialize_ble_printers(found),
      R"([{"id":"AA:00:00:00:00:02","name":"TM-m30II","rssi":null,"serviceUuids":[],"matchedProfile":null},)"
      R"({"id":"AA:00:00:00:00:03","name":"SPP-R310","rssi":-70,"serviceUuids":["0000ff00-0000-1000-8000-00805f9b34fb"],"matchedProfile":"Bixolon SPP-R310"},)"
      R"({"id":"AA:00:00:00:00:04","name":"SPP-R210","rssi":-20,"serviceUuids":[],"matchedProfile":"Bixolon SPP-R210"},)"
      R"({"id":"AA:00:00:00:00:05","name":"Generic Printer 58","rssi":-50,"serviceUuids":[],"matchedProfile":null},)"
      R"({"id":"AA:00:00:00:00:08","name":"Kitchen","rssi":-30,"serviceUuids":["0000FF00-0000-1000-8000-00805F9B34FB"],"matchedProfile":"Bixolon SPP-R310"}])");
  EXPECT_EQ(serialize_ble_printers({}), "[]");
}

}  // namespace
}  // namespace tivra::printing
