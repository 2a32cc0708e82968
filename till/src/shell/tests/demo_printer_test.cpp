#include <gtest/gtest.h>

#include "shell/demo_printer.h"

namespace tivra::till::shell {
namespace {

TEST(DemoPrinter, KeepsOnlyANetworkPrintersHostAndPort) {
  const struct {
    std::string_view text;
    std::string_view kept;
  } cases[] = {
      {"127.0.0.1:9100", "127.0.0.1:9100"},
      {"printer.shop.lan:9100", "printer.shop.lan:9100"},
      {"localhost:1", "localhost:1"},
      {"127.0.0.1", ""},        // no port
      {":9100", ""},            // no host
      {"127.0.0.1:", ""},       // an empty port
      {"127.0.0.1:0", ""},      // no port at all
      {"127.0.0.1:65536", ""},  // past the last port
      {"127.0.0.1:91a0", ""},   // not a number
      {"127.0.0.1:+9100", ""},  // a sign is no digit
      {"host name:9100", ""},   // a space
      {"host\";alert(1);\":9100", ""},
      {"usb:/dev/usb/lp0", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(demo_printer_address(c.text), c.kept) << c.text;
}

}  // namespace
}  // namespace tivra::till::shell
