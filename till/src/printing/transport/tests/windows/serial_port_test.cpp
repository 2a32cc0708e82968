// COM ports on Windows: a receipt written to one end of a pair of ports
// (two pseudo-terminals joined by socat, which scripts/windows.sh names to
// Wine as COM5 and COM6) arrives whole at the other, a read waits no longer
// than its limit, and addresses that are no COM port never reach the system.
#include "printing/transport/serial_port.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>

namespace tivra::printing {
namespace {

using namespace std::chrono_literals;

class WindowsSerialPort : public ::testing::Test {
 protected:
  void SetUp() override {
    char pair[64];
    const DWORD n = ::GetEnvironmentVariableA("TIVRA_WINE_COM_PAIR", pair, sizeof pair);
    if (n > 0 && n < sizeof pair) {
      const std::string text(pair, n);
      const auto space = text.find(' ');
      if (space != std::string::npos) {
        near_ = text.substr(0, space);
        far_ = text.substr(space + 1);
        return;
      }
    }
    if (std::getenv("TIVRA_REQUIRE_TEST_TOOLS") != nullptr) FAIL() << "no pair of COM ports";
    GTEST_SKIP() << "no pair of COM ports (scripts/windows.sh joins COM5 and COM6)";
  }
  std::string near_, far_;
};

TEST_F(WindowsSerialPort, AReceiptArrivesWholeAtTheOtherEndAndAQuietLineTimesOut) {
  auto sender = SerialPort::open(near_, 115200);
  ASSERT_TRUE(sender.ok()) << sender.error().payload();
  auto receiver = SerialPort::open("\\\\.\\" + far_, 115200);
  ASSERT_TRUE(receiver.ok()) << receiver.error().payload();
  std::vector<std::uint8_t> receipt = {0x1b, 0x40};
  std::mt19937 random(::GetCurrentProcessId());
  for (int i = 0; i < 3000; ++i) receipt.push_back(static_cast<std::uint8_t>(random()));
  receipt.insert(receipt.end(), {0x00, 0xff, 0x1d, 0x56, 0x00});
  auto written = sender->write_all(receipt);
  ASSERT_TRUE(written.ok()) << written.error().payload();
  std::vector<std::uint8_t> got;
  while (got.size() < receipt.size()) {
    auto byte = receiver->read_byte(3000);
    ASSERT_TRUE(byte.ok()) << "after " << got.size() << " bytes: " << byte.error().message();
    got.push_back(*byte);
  }
  EXPECT_EQ(got, receipt);

  // With the line quiet, a read waits its limit and no longer. (One case
  // holds the pair of ports: two at once would read each other's bytes.)
  const auto began = std::chrono::steady_clock::now();
  auto none = receiver->read_byte(300);
  const auto waited = std::chrono::steady_clock::now() - began;
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().kind(), PrinterErrorKind::Timeout);
  EXPECT_GE(waited, 250ms);
  EXPECT_LT(waited, 3s);
}

TEST(WindowsSerialPortAddress, OnlyACOMPortIsOpened) {
  struct Case {
    const char* address;
    std::uint32_t baud;
    const char* text;
  };
  const Case cases[] = {
      {"C:\\windows\\win.ini", 9600, "C:\\windows\\win.ini is not a serial port"},
      {"\\\\.\\PhysicalDrive0", 9600, "\\\\.\\PhysicalDrive0 is not a serial port"},
      {"COM0", 9600, "COM0 is not a serial port"},
      {"COM257", 9600, "COM257 is not a serial port"},
      {"COM1x", 9600, "COM1x is not a serial port"},
      {"COM5", 12345, "unsupported baud rate 12345"},
  };
  for (const auto& c : cases) {
    auto port = SerialPort::open(c.address, c.baud);
    ASSERT_FALSE(port.ok()) << c.address;
    EXPECT_EQ(port.error().kind(), PrinterErrorKind::Serial) << c.address;
    EXPECT_EQ(port.error().payload(), c.text);
  }
  auto missing = SerialPort::open("COM200", 9600);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().payload().rfind("COM200: ", 0), 0u) << missing.error().payload();
}

}  // namespace
}  // namespace tivra::printing
