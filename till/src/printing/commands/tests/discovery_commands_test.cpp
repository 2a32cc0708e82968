// The discovery commands through the dispatcher, against a fixture sysfs
// tree with one USB printer and a private spooler with one raw queue.
#include "printing/commands/discovery_commands.h"

#include <gtest/gtest.h>

#include "kernel/tests/fake_shell.h"
#include "printing/transport/tests/fake_usb_tree.h"
#include "tests/support/private_cupsd.h"

namespace tivra::printing {
namespace {

// Covers both discovery commands, and how an optional flag is read: null passes as if it were left
// out, while a string is refused with the argument's name and the type expected.
TEST(DiscoveryCommands, ListTheFakeUsbPrinterAndTheSpoolerQueue) {
  FakeUsbTree tree;
  testing::PrivateCupsd cupsd;
  // A machine where the private spooler cannot start skips the test instead of failing it.
  if (!cupsd.ready()) GTEST_SKIP() << cupsd.why_not();
  ASSERT_TRUE(cupsd.add_raw_queue("Receipts", "socket://127.0.0.1:9"));
  till::testing::TestApp t;
  till::CommandTable table;
  register_discovery_commands(table);
  const auto found = t.call(table, "discover_printers", R"({"includeAllSerial":null})");
  ASSERT_TRUE(found.ok) << found.text;
  // Compares just the beginning, so further devices found after the USB printer do not matter.
  EXPECT_TRUE(found.text.starts_with(
      R"([{"id":"usb:04B8:0E15:X1","name":"TM-T20II","connectionType":"usb","isOnline":true,"isVirtual":false})"))
      << found.text;
  const auto refused = t.call(table, "discover_printers", R"({"includeAllSerial":"yes"})");
  EXPECT_EQ(refused.text,
            "invalid args `includeAllSerial` for command `discover_printers`: invalid type: string \"yes\", expected a "
            "boolean");
  const auto system = t.call(table, "discover_system_printers");
  // An exact match: the private spooler has the one queue added above and no other may appear.
  EXPECT_EQ(
      system.text,
      R"([{"id":"system:Receipts","name":"Receipts","connectionType":"system","isOnline":true,"isVirtual":false}])");
}

}  // namespace
}  // namespace tivra::printing
