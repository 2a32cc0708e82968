/*
 * Checks the test page's bytes directly, and the test print and drawer commands as a page would
 * call them, through the command table of a fake app. The successful calls go over a network
 * address to a virtual printer, whose job record then gives the byte and pulse counts to compare.
 * Failing calls need no printer: they compare the exact error texts a page would get.
 */
#include "printing/commands/device_commands.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "kernel/tests/fake_shell.h"
#include "printing/jobs/tests/virtual_printer_run.h"

namespace tivra::printing {
namespace {

using testing::VirtualPrinterRun;
using till::testing::TestApp;

// Takes just the address from the config; the paper width is fixed at 80mm, so byte counts
// measured through it are those of the wide page.
std::string printer_json(const PrinterConfig& c, std::string_view type = "network") {
  return fmt::format(R"({{"printer":{{"connectionType":"{}","address":"{}","paperWidth":"80mm"}}}})", type, c.address);
}

TEST(TestPage, LinesForEachPaperWidth) {
  PrinterConfig wide;
  wide.connectionType = ConnectionType::network;
  wide.paperWidth = PaperWidth::mm80;
  PrinterConfig narrow;
  narrow.connectionType = ConnectionType::usb;
  narrow.paperWidth = PaperWidth::mm58;
  const auto w = build_test_page(wide), n = build_test_page(narrow);
  EXPECT_EQ(w.size(), 291u);
  EXPECT_EQ(n.size(), 227u);
  const std::string wt(w.begin(), w.end()), nt(n.begin(), n.end());
  // Label, spaces and value fill the line exactly: 11 + 30 + 7 = 48 columns here, and 11 + 18 + 3
  // = 32 for "Usb" on the narrow paper. A changed label or value must change the padding with it.
  EXPECT_NE(wt.find("Connection:" + std::string(30, ' ') + "Network\n"), std::string::npos);
  EXPECT_NE(wt.find("Paper Width:" + std::string(23, ' ') + "80mm (48 col)\n"), std::string::npos);
  EXPECT_NE(nt.find("Connection:" + std::string(18, ' ') + "Usb\n"), std::string::npos);
  EXPECT_NE(nt.find("Paper Width:" + std::string(7, ' ') + "58mm (32 col)\n"), std::string::npos);
  EXPECT_EQ(wt.substr(0, 2), "\x1b@");
  // The page must end by feeding four lines (ESC d 4) and then cutting with a further feed (GS V
  // 66 3), so that the last text line is past the blade.
  EXPECT_EQ(wt.substr(wt.size() - 7), std::string("\x1b\x64\x04\x1d\x56\x42\x03", 7));
}

// The virtual printer always answers, but on a loaded machine not always
// within the real half second: the answering one is given a minute, and the
// call the minute and more.
TEST(TestPrint, TellsWhetherThePrinterAnswers) {
  struct Case {
    const char* status;
    const char* answer;
    std::chrono::milliseconds reply_limit;
  };
  // Silence is an answer, not a failure: both cases expect ok and differ in the text alone. The
  // silent printer keeps the short limit because that wait is sat out in full.
  for (auto [status, answer, reply_limit] : {Case{"ok", "\"answered\"", std::chrono::seconds(60)},
                                             Case{"no-answer", "\"noAnswer\"", std::chrono::milliseconds(500)}}) {
    TestApp t;
    till::CommandTable table;
    auto timing = std::make_shared<PrintTiming>();
    timing->status_reply_limit = reply_limit;
    register_device_commands(table, timing, t.services());
    VirtualPrinterRun printer(status);
    auto reply = t.call(table, "test_print", printer_json(printer.config()), "main", std::chrono::seconds(90));
    EXPECT_TRUE(reply.ok) << reply.text;
    EXPECT_EQ(reply.text, answer);
    // Equal in both cases, since the status request goes out whether or not a reply follows.
    EXPECT_EQ(printer.job(1)["bytes"], 2029 + 3);  // the page job, then DLE EOT 1
  }
}

TEST(OpenCashDrawer, SendsThePulseBehindTheJobPrefix) {
  TestApp t;
  till::CommandTable table;
  register_device_commands(table, real_print_timing(), t.services());
  VirtualPrinterRun printer("ok");
  // The harness's usual 10 s are not always enough for a loaded machine.
  auto reply = t.call(table, "open_cash_drawer", printer_json(printer.config()), "main", std::chrono::seconds(60));
  EXPECT_TRUE(reply.ok) << reply.text;
  EXPECT_EQ(reply.text, "null");
  auto job = printer.job(1);
  EXPECT_EQ(job["bytes"], 1745);
  // Of the 1745 bytes 1736 are leading zeros, which leaves 9 from the first nonzero byte on, the
  // drawer pulse among them.
  EXPECT_EQ(job["leadingZeros"], 1736);
  EXPECT_EQ(job["drawerKicks"], 1);
}

TEST(DeviceCommands, FailWithThePrinterErrorAndBadArguments) {
  TestApp t;
  till::CommandTable table;
  register_device_commands(table, real_print_timing(), t.services());
  for (const char* command : {"test_print", "open_cash_drawer"}) {
    // Nothing has connected this Bluetooth printer, so the command fails with the printer error's
    // own text.
    auto ble =
        t.call(table, command, R"({"printer":{"connectionType":"bluetoothLe","address":"AA","paperWidth":"80mm"}})");
    EXPECT_FALSE(ble.ok);
    EXPECT_EQ(ble.text, "BLE error: BLE printer AA is not connected; connect it first");
    auto missing = t.call(table, command, "{}");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.text, std::string("invalid args `printer` for command `") + command + "`: command " + command +
                                " missing required key printer");
  }
}

}  // namespace
}  // namespace tivra::printing
