/*
 * Pins the results and exact messages of the address helpers, using literal inputs and hand-made
 * device lists. The tables turn each result into one string, with errors marked ERR, so a single
 * comparison covers success and failure. USB addresses are parsed and matched against attached
 * units; network addresses are brought to HOST:PORT form and split again.
 */
#include "printing/transport/address.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace tivra::printing {
namespace {

std::string text_of(const Outcome<std::string>& r) { return r ? *r : "ERR " + r.error().message(); }

TEST(UsbAddress, ParseTable) {
  struct Case {
    const char* in;
    const char* out;
  };
  // A dash stands for no serial and '' for one that is present but empty, so a trailing colon
  // makes a difference. Colons after the second belong to the serial, as in AB:CD. IDs are read as
  // hex values: +4B8 and 00E15 give 04B8 and 0E15, while 10000 does not fit in 16 bits. Blanks are
  // not trimmed.
  const Case cases[] = {
      {"04b8:0e15", "04B8:0E15 -"},
      {"+4B8:00E15", "04B8:0E15 -"},
      {"04B8:0E15:AB:CD", "04B8:0E15 'AB:CD'"},
      {"04B8:0E15:", "04B8:0E15 ''"},
      {"usb:04B8:0E15", "ERR Configuration error: Invalid vendor ID: usb"},
      {"04B8", "ERR Configuration error: Invalid USB address format '04B8', expected 'VID:PID'"},
      {"04B8:10000", "ERR Configuration error: Invalid product ID: 10000"},
      {":0E15", "ERR Configuration error: Invalid vendor ID: "},
      {"-4B8:0E15", "ERR Configuration error: Invalid vendor ID: -4B8"},
      {"+:0E15", "ERR Configuration error: Invalid vendor ID: +"},
      {" 04B8:0E15", "ERR Configuration error: Invalid vendor ID:  04B8"},
  };
  for (const auto& c : cases) {
    auto r = parse_usb_address(c.in);
    std::string got;
    if (r) got = fmt::format("{:04X}:{:04X} {}", r->vendor_id, r->product_id, r->serial ? "'" + *r->serial + "'" : "-");
    else got = "ERR " + r.error().message();
    EXPECT_EQ(got, c.out) << c.in;
  }
}

TEST(UsbAddress, SelectionAndNotFoundTexts) {
  const std::vector<AttachedUsbDevice> two = {{"TM-T20", "A1", 0x04B8, 0x0E15},
                                              {std::nullopt, std::nullopt, 0x04B8, 0x0E15}};
  // Without a configured serial the first unit is taken as Exact, although the second has the same
  // IDs.
  auto exact = select_usb_device(0x04B8, 0x0E15, std::nullopt, two);
  EXPECT_EQ(exact.kind, UsbSelection::Kind::Exact);
  EXPECT_EQ(exact.index, 0u);
  EXPECT_EQ(select_usb_device(0x04B8, 0x0E15, std::string("A1"), two).index, 0u);
  // With two candidates an unknown serial selects neither, and the message lists what each unit
  // reports.
  auto none = select_usb_device(0x04B8, 0x0E15, std::string("ZZ"), two);
  EXPECT_EQ(none.kind, UsbSelection::Kind::NotFound);
  EXPECT_EQ(none.message,
            "USB device 04B8:0E15 is attached, but none of the 2 unit(s) has serial ZZ (attached serial(s): A1, (no "
            "serial)). Re-pair the printer to store the serial it reports now.");
  // A single candidate with another serial gives SoleMismatch instead of NotFound. The empty
  // configured serial counts as a value that differs from A1, not as a missing one.
  auto sole = select_usb_device(0x04B8, 0x0E15, std::string(""), {two[0]});
  EXPECT_EQ(sole.kind, UsbSelection::Kind::SoleMismatch);
  EXPECT_EQ(sole.configured_serial, "");
  EXPECT_EQ(select_usb_device(1, 2, std::nullopt, {}).message,
            "USB device 0001:0002 is not attached, and this machine is enumerating NO USB devices at all — which "
            "usually means the app was denied USB access rather than that the printer is off.");
  // None of the fifteen has the wanted IDs, and the message names only twelve of them, 0000 to
  // 000B, leaving 15 - 12 = 3 to be counted. Only the first has a product name, so only it gets
  // parentheses.
  std::vector<AttachedUsbDevice> fifteen;
  for (int i = 0; i < 15; ++i)
    fifteen.push_back({i == 0 ? std::optional<std::string>("Hub") : std::nullopt, std::nullopt, 0x1D6B,
                       static_cast<std::uint16_t>(i)});
  const std::string many = select_usb_device(0x04B8, 0x0E15, std::nullopt, fifteen).message;
  EXPECT_TRUE(many.starts_with(
      "USB device 04B8:0E15 is not attached. 15 USB device(s) enumerated: 1D6B:0000 (Hub), 1D6B:0001, "))
      << many;
  EXPECT_NE(many.find("1D6B:000B, and 3 more. If the printer is powered on"), std::string::npos) << many;
}

TEST(NetworkAddress, NormalizeTable) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Port 9100 is filled in where none is given, and a bare IPv6 address gains brackets. The port
  // text is not checked for digits, so host:abc passes through, and letter case is kept. Stray
  // text after a closing bracket is dropped, as in [fe80::1]x. Malformed address errors quote the
  // input with its blanks.
  const Case cases[] = {
      {"  printer.local ", "printer.local:9100"},
      {"printer.local:9100", "printer.local:9100"},
      {"10.0.0.5:9101", "10.0.0.5:9101"},
      {"fe80::1", "[fe80::1]:9100"},
      {"[fe80::1]:9101", "[fe80::1]:9101"},
      {"[fe80::1]", "[fe80::1]:9100"},
      {"[fe80::1]:", "[fe80::1]:9100"},
      {"[fe80::1]x", "[fe80::1]:9100"},
      {"host:abc", "host:abc"},
      {"Printer.LOCAL", "Printer.LOCAL:9100"},
      {"", "ERR Configuration error: Network address is empty"},
      {"   ", "ERR Configuration error: Network address is empty"},
      {"[fe80::1", "ERR Configuration error: Malformed IPv6 address '[fe80::1': missing the closing bracket"},
      {"[]", "ERR Configuration error: Malformed IPv6 address '[]': nothing between the brackets"},
      {":9100", "ERR Configuration error: Malformed network address ':9100': expected HOST or HOST:PORT"},
      {" host: ", "ERR Configuration error: Malformed network address ' host: ': expected HOST or HOST:PORT"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(normalize_network_address(c.in)), c.out) << c.in;
  std::string host, port;
  // The brackets come off but the zone %eth0 stays, because a link-local address needs its
  // interface to be reachable.
  split_host_port("[fe80::1%eth0]:9100", host, port);
  EXPECT_EQ(host, "fe80::1%eth0");
  EXPECT_EQ(port, "9100");
}

}  // namespace
}  // namespace tivra::printing
