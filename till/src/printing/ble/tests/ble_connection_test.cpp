// The scan command and the connection manager through the dispatcher,
// against the BlueZ stand-in: alerts, status, one link per device, the
// keep-alive, reconnects after 1, 2 and 4 s, and an older keep-alive that
// stands back for a newer link.
#include <gtest/gtest.h>

#include "core/json_read.h"
#include "printing/ble/ble_connection.h"
#include "printing/ble/tests/ble_fixture.h"

namespace tivra::printing {
namespace {

using namespace testing;
using std::chrono::milliseconds;
using Strings = std::vector<std::string>;

std::string two_printers() {
  return R"({"adapters":["hci0"],"printers":[{"address":")" + printer_a + R"(","name":"SPP-R310","uuids":[")" +
         print_service + R"("]},{"address":")" + printer_b + R"(","name":"Kitchen TM-m30","uuids":[]}]})";
}

struct ManagerFixture : BleAppFixture {
  explicit ManagerFixture(const std::string& parameters = two_printers()) : BleAppFixture(parameters) {}

  // Asks through the command, as the application would; any answer but "true", an error's text
  // included, counts as down.
  bool up() { return call("get_ble_connection_status").text == "true"; }
  // The alert types in the order they were raised, from the start of the test; other events are
  // skipped.
  Strings alerts() const {
    Strings out;
    for (const auto& e : t.shell->events())
      if (e.name == "printer-alert") out.push_back(json::parse(e.payload).value()["alertType"]);
    return out;
  }
  // Compares the whole list, so an alert too many or out of order fails it as surely as a missing
  // one.
  bool alerts_become(const Strings& expected) {
    return eventually([&] { return alerts() == expected; });
  }
  BleConnectionManager& manager() { return *connections; }
  // Null when no link is held. The lock is needed because a keep-alive task may replace the link
  // meanwhile. The returned pointer keeps that link object alive, so a test that wants it gone
  // must reset its copy.
  std::shared_ptr<BleTransport> link() {
    std::lock_guard lock(manager().lend_mutex);
    return manager().lendable;
  }
  // The lengths of the pauses asked for so far, in order; the list grows over the whole test.
  std::vector<milliseconds> asked(BlePause pause) const { return clock->asked(pause); }
};

TEST(DiscoverBlePrinters, FindsTheProfileDevicesAndSkipsOthers) {
  // Four cases: 01 matches a profile; 02 has neither a known name nor the service and is skipped;
  // 03 is kept for its name alone, though no profile matches it; 04 offers the print service but
  // has no name and is skipped.
  ManagerFixture f(R"({"adapters":["hci0"],"printers":[)"
                   R"({"address":"00:11:22:AA:BB:01","name":"SPP-R310","uuids":[")" +
                   print_service +
                   R"("],"rssi":-60},)"
                   R"({"address":"00:11:22:AA:BB:02","name":"MyPhone","uuids":[],"rssi":-40},)"
                   R"({"address":"00:11:22:AA:BB:03","name":"TM-m30II","uuids":[]},)"
                   R"({"address":"00:11:22:AA:BB:04","name":"","uuids":[")" +
                   print_service + R"("],"rssi":-50}]})");
  auto found = f.call("discover_ble_printers");
  // The exact text also fixes the order of the keys and that a missing signal strength is sent as
  // null, not left out.
  EXPECT_EQ(found.text,
            R"([{"id":"00:11:22:AA:BB:01","name":"SPP-R310","rssi":-60,"serviceUuids":[")" + print_service +
                R"("],"matchedProfile":"Bixolon SPP-R310"},)"
                R"({"id":"00:11:22:AA:BB:03","name":"TM-m30II","rssi":null,"serviceUuids":[],"matchedProfile":null}])");
  f.call("discover_ble_printers", R"({"scanDurationMs":0})");
  f.call("discover_ble_printers", R"({"scanDurationMs":null})");
  f.call("discover_ble_printers", R"({"scanDurationMs":1000000000000})");
  // One entry for each of the four calls so far: no argument gives 5000 ms, 0 stays 0, null counts
  // as absent and gives 5000 again, and 1000000000000 is cut to 60000.
  EXPECT_EQ(f.asked(BlePause::scan),
            (std::vector<milliseconds>{milliseconds(5000), milliseconds(0), milliseconds(5000), milliseconds(60000)}));
  EXPECT_EQ(
      f.call("discover_ble_printers", R"({"scanDurationMs":"5"})").text,
      R"(invalid args `scanDurationMs` for command `discover_ble_printers`: invalid type: string "5", expected u64)");
}

TEST(DiscoverBlePrinters, WithoutAnAdapterNoScanStarts) {
  ManagerFixture f(R"({"adapters":[]})");
  auto found = f.call("discover_ble_printers");
  EXPECT_FALSE(found.ok);
  EXPECT_EQ(found.text, "BLE error: No BLE adapter found");
  // The error comes before the scan's pause, so the user does not wait out a scan that cannot find
  // anything.
  EXPECT_TRUE(f.asked(BlePause::scan).empty());
}

TEST(ConnectBlePrinter, ConnectsWithTheProfileOfItsNameAndKeepsOneLinkPerDevice) {
  ManagerFixture f;
  EXPECT_FALSE(f.up());
  EXPECT_EQ(f.connect(printer_a, "SPP-R310"), "null");
  EXPECT_TRUE(f.up());
  EXPECT_TRUE(f.link()->has_notify());
  // The first keep-alive must have reached its pause before it is replaced; only then does the
  // later count of one show that it was stopped.
  ASSERT_TRUE(f.clock->wait_pending(BlePause::keep_alive));
  auto first = f.link();

  // Without a name: the generic profile, even for a name a profile matches.
  EXPECT_EQ(f.connect(printer_a), "null");
  EXPECT_NE(f.link(), first);
  EXPECT_FALSE(f.link()->has_notify());
  EXPECT_EQ(f.link()->mtu(), 100u);
  // The parameters kept for a reconnect follow the newest connect, here the generic profile's 100
  // in place of the first link's.
  EXPECT_EQ(f.manager().reconnect->mtu, 100u);
  first.reset();
  // One link: the old one was closed, the printer stayed connected.
  EXPECT_TRUE(f.up());
  EXPECT_TRUE(f.bluez.connected(printer_a));
  EXPECT_EQ(f.bluez.counts(printer_a)["disconnect"], 0u);
  // Replacing a link raises a second ble_connected and no ble_disconnected between them.
  EXPECT_EQ(f.alerts(), (Strings{"ble_connected", "ble_connected"}));
  // The first keep-alive was told to stop: one is left.
  EXPECT_TRUE(eventually([&] { return f.clock->pending(BlePause::keep_alive) == 1; }));

  // Another printer replaces the link and disconnects the first printer.
  EXPECT_EQ(f.connect(printer_b, "Kitchen TM-m30"), "null");
  EXPECT_EQ(f.link()->device_id(), printer_b);
  EXPECT_FALSE(f.bluez.connected(printer_a));
}

TEST(ConnectBlePrinter, AFailedConnectLeavesTheEarlierLinkAndItsKeepAlive) {
  ManagerFixture f;
  ASSERT_EQ(f.connect(printer_a, "SPP-R310"), "null");
  ASSERT_TRUE(f.clock->wait_pending(BlePause::keep_alive));
  auto kept = f.link();
  // The same address as the first printer but in lower case: ids are compared letter by letter, so
  // this fails at the lookup, while the next connect fails at the device itself.
  EXPECT_EQ(f.connect("00:11:22:aa:bb:01"), "failed: Printer not found: BLE device not found: 00:11:22:aa:bb:01");
  f.bluez.set_reachable(printer_b, false);
  EXPECT_EQ(f.connect(printer_b), "failed: BLE error: Failed to connect: Page Timeout (org.bluez.Error.Failed)");
  EXPECT_EQ(f.link(), kept);
  EXPECT_TRUE(f.up());
  // Still the first link's task: a failed connect neither stops it nor starts another.
  EXPECT_EQ(f.clock->pending(BlePause::keep_alive), 1u);
  EXPECT_EQ(f.alerts(), (Strings{"ble_connected"}));
  EXPECT_EQ(
      f.call("connect_ble_printer", "{}").text,
      "invalid args `deviceId` for command `connect_ble_printer`: command connect_ble_printer missing required key "
      "deviceId");
}

TEST(DisconnectBlePrinter, EndsTheLinkAndTheKeepAliveAndAlertsAlways) {
  ManagerFixture f;
  // With no link there is nothing to end, yet the command succeeds and raises its alert.
  EXPECT_EQ(f.call("disconnect_ble_printer").text, "null");
  EXPECT_EQ(f.alerts(), (Strings{"ble_disconnected"}));
  ASSERT_EQ(f.connect(printer_a, "SPP-R310"), "null");
  ASSERT_TRUE(f.clock->wait_pending(BlePause::keep_alive));
  EXPECT_EQ(f.call("disconnect_ble_printer").text, "null");
  EXPECT_EQ(f.alerts(), (Strings{"ble_disconnected", "ble_connected", "ble_disconnected"}));
  EXPECT_FALSE(f.up());
  EXPECT_FALSE(f.bluez.connected(printer_a));
  // The command may answer before the stopped task has left its pause, hence the polling.
  EXPECT_TRUE(eventually([&] { return f.clock->pending(BlePause::keep_alive) == 0; }));
  EXPECT_EQ(f.asked(BlePause::keep_alive).size(), 1u);  // the task ended at its wait
  EXPECT_TRUE(f.manager().reconnect);                   // the parameters stay
}

TEST(BleKeepAlive, ChecksEvery30sAndLeavesALiveLinkAlone) {
  ManagerFixture f;
  ASSERT_EQ(f.connect(printer_a, "SPP-R310"), "null");
  auto link = f.link();
  for (int pass = 0; pass < 3; ++pass) ASSERT_TRUE(f.clock->pass(BlePause::keep_alive));
  // Waits for the fourth pause, so the count below is settled: three passed and one pending make
  // four of 30000 ms.
  ASSERT_TRUE(f.clock->wait_pending(BlePause::keep_alive));
  EXPECT_EQ(f.asked(BlePause::keep_alive), std::vector<milliseconds>(4, milliseconds(30000)));
  EXPECT_TRUE(f.asked(BlePause::reconnect).empty());
  // The same object, not merely another link to the same printer: a live link is not rebuilt.
  EXPECT_EQ(f.link(), link);
  EXPECT_EQ(f.alerts(), (Strings{"ble_connected"}));
}

TEST(BleKeepAlive, APrinterThatStaysAwayIsTriedAfter1_2And4sThenGivenUp) {
  ManagerFixture f;
  ASSERT_EQ(f.connect(printer_a, "SPP-R310"), "null");
  f.bluez.set_reachable(printer_a, false);
  EXPECT_FALSE(f.up());  // lost: the link is still held, its device is gone
  // One check is enough to find the loss; the reconnect pauses are not held here, so the three
  // attempts follow without further help.
  ASSERT_TRUE(f.clock->pass(BlePause::keep_alive));
  // The alert that ends the attempts is awaited first, so the checks below see their final state.
  // The full list also shows that a failed attempt raises no alert of its own.
  ASSERT_TRUE(f.alerts_become({"ble_connected", "ble_disconnect_permanent"}));
  EXPECT_EQ(f.asked(BlePause::reconnect),
            (std::vector<milliseconds>{milliseconds(1000), milliseconds(2000), milliseconds(4000)}));
  EXPECT_FALSE(f.up());
  EXPECT_FALSE(f.link());
  EXPECT_TRUE(eventually([&] { return f.clock->pending(BlePause::keep_alive) == 0; }));
  EXPECT_EQ(f.bluez.counts(printer_a)["connect"], 4u);  // the first connect and three attempts
  // Only a new connect brings it back.
  f.bluez.set_reachable(printer_a, true);
  EXPECT_EQ(f.connect(printer_a, "SPP-R310"), "null");
  EXPECT_TRUE(f.up());
}

TEST(BleKeepAlive, APrinterBackBeforeTheThirdAttemptIsReconnected) {
  ManagerFixture f;
  // Held, so that each attempt waits for the test and the printer's return can be placed exactly
  // between the second and the third.
  f.clock->hold(BlePause::reconnect);
  ASSERT_EQ(f.connect(printer_a, "SPP-R310"), "null");
  auto lost = f.link();
  f.bluez.set_reachable(printer_a, false);
  ASSERT_TRUE(f.clock->pass(BlePause::keep_alive));
  ASSERT_TRUE(f.clock->pass(BlePause::reconnect));
  ASSERT_TRUE(f.clock->pass(BlePause::reconnect));
  // The third pause begins once the second attempt has failed. Making the printer reachable any
  // earlier could let that attempt succeed.
  ASSERT_TRUE(f.clock->wait_pending(BlePause::reconnect));
  f.bluez.set_reachable(printer_a, true);
  ASSERT_TRUE(f.clock->release(BlePause::reconnect));
  // A link restored by the keep-alive is announced as ble_reconnected, not as a second
  // ble_connected.
  ASSERT_TRUE(f.alerts_become({"ble_connected", "ble_reconnected"}));
  EXPECT_TRUE(f.up());
  EXPECT_NE(f.link(), lost);
  EXPECT_TRUE(f.clock->wait_pending(BlePause::keep_alive));  // and it goes on checking
}

// A keep-alive task in the middle of its reconnect when a newer connect (or
// a disconnect) comes must not put its own link in place of the newer one.
TEST(BleKeepAlive, AnOlderKeepAliveNeverOverwritesANewerLink) {
  // Runs once with a newer connect to the other printer and once with a disconnect; both must
  // overrule the waiting task.
  for (const bool then_disconnect : {false, true}) {
    ManagerFixture f;
    f.clock->hold(BlePause::reconnect);
    ASSERT_EQ(f.connect(printer_a, "SPP-R310"), "null");
    f.bluez.set_reachable(printer_a, false);
    ASSERT_TRUE(f.clock->pass(BlePause::keep_alive));
    // The older task now sits in its reconnect pause, past the check that found the loss, which is
    // where the newer command has to overtake it.
    ASSERT_TRUE(f.clock->wait_pending(BlePause::reconnect));
    if (then_disconnect) ASSERT_EQ(f.call("disconnect_ble_printer").text, "null");
    else ASSERT_EQ(f.connect(printer_b, "Kitchen TM-m30"), "null");
    // Null after a disconnect, so the comparison below then means that no link has come back.
    auto newer = f.link();
    f.bluez.set_reachable(printer_a, true);
    ASSERT_TRUE(f.clock->release(BlePause::reconnect));  // the old task's attempt now succeeds
    // The first connect and the older task's attempt make two. Without this wait the checks below
    // could pass simply because the attempt had not happened yet.
    ASSERT_TRUE(eventually([&] { return f.bluez.counts(printer_a)["connect"] == 2; }));
    // Its link to A is closed again, and nothing it did shows.
    ASSERT_TRUE(eventually([&] { return !f.bluez.connected(printer_a); }));
    EXPECT_EQ(f.link(), newer);
    EXPECT_EQ(f.up(), !then_disconnect);
    // Neither ble_reconnected nor ble_disconnect_permanent may appear: the overtaken task ends in
    // silence.
    const Strings expected =
        then_disconnect ? Strings{"ble_connected", "ble_disconnected"} : Strings{"ble_connected", "ble_connected"};
    EXPECT_EQ(f.alerts(), expected);
    EXPECT_EQ(f.clock->pending(BlePause::reconnect), 0u);
  }
}

}  // namespace
}  // namespace tivra::printing
