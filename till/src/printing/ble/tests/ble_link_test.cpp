// The adapter and the printer link against the BlueZ stand-in: finding the
// adapter, connecting and its failures, acknowledged pieces, answers by
// notification, and links that share one device.
#include <gtest/gtest.h>

#include "printing/ble/ble_link.h"
#include "printing/ble/tests/ble_fixture.h"

namespace tivra::printing {
namespace {

using namespace testing;
using Link = std::shared_ptr<BleTransport>;

std::string text_of(const Outcome<Link>& r) { return r ? "a link" : r.error().message(); }

std::string printers_with(const std::string& gatt) {
  return R"({"adapters":["hci0"],"printers":[{"address":")" + printer_a + R"(","name":"SPP-R310","uuids":[")" +
         print_service + R"("],"gatt":")" + gatt + R"("}]})";
}

struct LinkFixture : BleFixture {
  explicit LinkFixture(const std::string& gatt = "notify") : BleFixture(printers_with(gatt)) {}
  // Links made here share the fixture's one adapter state, as the tests with several links to a
  // device need.
  Outcome<Link> connect(const std::string& id, const BleProfile& profile = ble_profiles()[0]) {
    return run(BleTransport::connect(*adapter, id, profile));
  }
  // For tests that need a link to begin with: a failed connect throws its message and so ends the
  // test there.
  Link link(const BleProfile& profile = ble_profiles()[0]) {
    auto made = connect(printer_a, profile);
    if (!made) throw std::runtime_error(made.error().message());
    return *made;
  }
};

TEST(BleAdapter, TheFirstAdapterIsFoundOnceAndKept) {
  BleFixture f(R"({"adapters":[]})");
  // A failed search is not kept: once an adapter is added, the next call finds it.
  auto none = f.run(get_ble_adapter(*f.adapter));
  EXPECT_EQ(none.error().message(), "BLE error: No BLE adapter found");
  f.bluez.add_adapter("hci0");
  auto first = f.run(get_ble_adapter(*f.adapter));
  ASSERT_TRUE(first.ok()) << first.error().message();
  EXPECT_EQ((*first)->path(), "/org/bluez/hci0");
  f.bluez.add_adapter("hci1");
  auto again = f.run(get_ble_adapter(*f.adapter));
  // Equal pointers: the second call gives the kept adapter and does not search again, though hci1
  // has come meanwhile.
  EXPECT_EQ(*again, *first);

  BleAdapterState unreachable("unix:path=/nonexistent/bus", f.clock);
  auto failed = f.run(get_ble_adapter(unreachable));
  // Just the beginning is compared, as the rest depends on the reason given for the failed
  // connection.
  EXPECT_TRUE(failed.error().message().starts_with("BLE error: Failed to list BLE adapters: "))
      << failed.error().message();
}

TEST(BleLink, ConnectTakesTheExactIdAndFindsTheCharacteristics) {
  LinkFixture f;
  EXPECT_EQ(text_of(f.connect("00:11:22:aa:bb:01")), "Printer not found: BLE device not found: 00:11:22:aa:bb:01");
  Link link = f.link();
  EXPECT_TRUE(f.run(link->is_connected()));
  EXPECT_TRUE(link->has_notify());
  EXPECT_EQ(link->mtu(), 200u);
  Link generic = f.link(generic_ble_profile());
  EXPECT_FALSE(generic->has_notify());  // the profile names none
  EXPECT_EQ(generic->mtu(), 100u);
  BleProfile tiny = generic_ble_profile();
  // Pairs of the size a profile asks for and the size used: 20 is the floor, so 0 becomes 20,
  // while 20 and 21 stay as they are.
  for (auto [asked, used] : {std::pair<std::size_t, std::size_t>{0, 20}, {20, 20}, {21, 21}}) {
    tiny.mtu = asked;
    EXPECT_EQ(f.link(tiny)->mtu(), used);
  }
}

TEST(BleLink, AWriteCharacteristicUnderAnotherServiceIsUsed) {
  LinkFixture f("elsewhere");
  Link link = f.link();
  const std::vector<std::uint8_t> bytes{1, 2, 3};
  EXPECT_TRUE(f.run(link->write(bytes)).ok());
  EXPECT_EQ(f.bluez.received_bytes(printer_a), bytes);
}

// A failed connect leaves the device disconnected: also one whose connect
// was abandoned at its limit, which BlueZ would otherwise go on trying.
TEST(BleLink, AFailedConnectLeavesTheDeviceDisconnected) {
  {
    LinkFixture f("none");
    EXPECT_EQ(text_of(f.connect(printer_a)),
              "BLE error: Write characteristic 0000ff02-0000-1000-8000-00805f9b34fb not found on device");
    EXPECT_FALSE(f.bluez.connected(printer_a));
    // The device was connected before the characteristic was missed, so the failing connect has to
    // disconnect it itself, and does so once.
    EXPECT_EQ(f.bluez.counts(printer_a)["disconnect"], 1u);
  }
  {
    LinkFixture f;
    f.clock->set_limit(BleLimit::connect, std::chrono::milliseconds(200));
    // With 0 the connect gets no answer, so the limit of 200 ms set above ends it; -1 below lifts
    // the stall before the device's state is read.
    f.bluez.stall_after(printer_a, 0);
    EXPECT_EQ(text_of(f.connect(printer_a)), "Timeout waiting for printer response");
    EXPECT_EQ(f.bluez.counts(printer_a)["disconnect"], 1u);
    f.bluez.stall_after(printer_a, -1);
    EXPECT_FALSE(f.bluez.connected(printer_a));
  }
  {
    LinkFixture f;
    f.bluez.set_reachable(printer_a, false);
    EXPECT_EQ(text_of(f.connect(printer_a)), "BLE error: Failed to connect: Page Timeout (org.bluez.Error.Failed)");
  }
}

TEST(BleLink, AJobOf20000BytesArrivesInAcknowledgedPiecesInOrder) {
  LinkFixture f;
  std::vector<std::uint8_t> job(20'000);
  // The i / 256 term shifts the pattern in each block of 256 bytes (byte 0 is 0, byte 256 is 1),
  // so pieces lost or swapped cannot go unnoticed.
  for (std::size_t i = 0; i < job.size(); ++i) job[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  // A piece is the link's size less the 3 bytes an ATT write spends on its header: 200 gives 197
  // and 100 gives 97.
  for (const auto& [profile, piece] : {std::pair{ble_profiles()[0], 197u}, std::pair{generic_ble_profile(), 97u}}) {
    Link link = f.link(profile);
    const auto before = f.bluez.received(printer_a).size();
    const auto gaps = f.clock->asked(BlePause::piece_gap).size();
    EXPECT_TRUE(f.run(link->write(job)).ok());
    auto pieces = f.bluez.received(printer_a);
    pieces.erase(pieces.begin(), pieces.begin() + static_cast<long>(before));
    // Rounded up: 20000 bytes make 102 pieces of 197, the last of 103 bytes, or 207 pieces of 97,
    // the last of 18.
    const std::size_t count = (job.size() + piece - 1) / piece;
    ASSERT_EQ(pieces.size(), count);
    std::vector<std::uint8_t> joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_EQ(pieces[i].size(), i + 1 < count ? piece : job.size() - piece * (count - 1));
      joined.insert(joined.end(), pieces[i].begin(), pieces[i].end());
    }
    EXPECT_EQ(joined, job);
    const auto spacing = f.clock->asked(BlePause::piece_gap);
    EXPECT_EQ(spacing.size() - gaps, count - 1);  // between pieces, not after the last
    EXPECT_EQ(spacing.back(), std::chrono::milliseconds(10));
  }
  Link link = f.link();
  const auto before = f.bluez.received(printer_a).size();
  // An empty job succeeds without sending even an empty piece.
  EXPECT_TRUE(f.run(link->write({})).ok());
  EXPECT_EQ(f.bluez.received(printer_a).size(), before);
}

TEST(BleLink, APieceThatIsNotAcknowledgedEndsTheWrite) {
  LinkFixture f;
  f.clock->set_limit(BleLimit::piece_ack, std::chrono::milliseconds(200));
  Link link = f.link();
  f.bluez.stall_after(printer_a, 3);
  // 2000 bytes would make 11 pieces; three are acknowledged, and the fourth runs into the limit of
  // 200 ms.
  auto failed = f.run(link->write(std::vector<std::uint8_t>(2000, 0x55)));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().kind(), PrinterErrorKind::Timeout);
  f.bluez.stall_after(printer_a, -1);
  EXPECT_EQ(f.bluez.received(printer_a).size(), 3u);  // the later pieces were not sent
}

TEST(BleLink, AnswersComeByNotification) {
  LinkFixture f;
  Link link = f.link();
  const std::vector<std::uint8_t> ask{0x10, 0x04, 0x01};
  // Nothing was asked, so nothing comes. The read after it must still get its byte: a wait that
  // timed out may not spoil the next one.
  EXPECT_EQ(f.run(link->read_byte(20)).error().kind(), PrinterErrorKind::Timeout);
  EXPECT_TRUE(f.run(link->write(ask)).ok());
  EXPECT_EQ(f.run(link->read_byte(5000)).value(), 0x12);
  f.bluez.set_status(printer_a, "paper-out");
  EXPECT_TRUE(f.run(link->write(std::vector<std::uint8_t>{0x10, 0x04, 0x04})).ok());
  EXPECT_EQ(f.run(link->read_byte(5000)).value(), 0x7E);
  f.bluez.set_status(printer_a, "silent");
  // The write is acknowledged although no answer follows: success here says that the bytes
  // arrived, not that the printer will reply.
  EXPECT_TRUE(f.run(link->write(ask)).ok());
  EXPECT_EQ(f.run(link->read_byte(50)).error().kind(), PrinterErrorKind::Timeout);
  EXPECT_EQ(f.bluez.counts(printer_a)["start-notify"], 1u);  // switched on once, kept on

  Link generic = f.link(generic_ble_profile());
  // A profile without a notify characteristic fails with its own error rather than a timeout, so a
  // caller can tell it from a silent printer.
  EXPECT_EQ(f.run(generic->read_byte(20)).error().message(),
            "BLE error: No notify characteristic available for reading");
}

// Closing an old link to a device never ends a newer one to it; the last
// one to close disconnects it, and a link dropped unclosed tells it nothing.
TEST(BleLink, LinksToOneDeviceShareItsConnection) {
  LinkFixture f;
  Link old_link = f.link();
  Link new_link = f.link();
  EXPECT_TRUE(f.run(old_link->write(std::vector<std::uint8_t>{0x10, 0x04, 0x01})).ok());
  EXPECT_EQ(f.run(old_link->read_byte(5000)).value(), 0x12);
  EXPECT_TRUE(f.run(new_link->write(std::vector<std::uint8_t>{0x10, 0x04, 0x02})).ok());
  EXPECT_EQ(f.run(new_link->read_byte(5000)).value(), 0x12);
  // The newer link still uses the connection and the notifications, so neither may be ended here;
  // the write and read below prove that both still work.
  f.run(old_link->close());
  EXPECT_TRUE(f.bluez.connected(printer_a));
  EXPECT_TRUE(f.run(new_link->is_connected()));
  EXPECT_EQ(f.bluez.counts(printer_a)["disconnect"], 0u);
  EXPECT_EQ(f.bluez.counts(printer_a)["stop-notify"], 0u);
  EXPECT_TRUE(f.run(new_link->write(std::vector<std::uint8_t>{0x10, 0x04, 0x03})).ok());
  EXPECT_EQ(f.run(new_link->read_byte(5000)).value(), 0x12);

  Link dropped = f.link();
  // Dropped without a close, it must still give up its share; otherwise the close below would not
  // be the last one and the device would stay connected.
  dropped.reset();
  f.run(new_link->close());
  EXPECT_FALSE(f.bluez.connected(printer_a));
  EXPECT_EQ(f.bluez.counts(printer_a)["disconnect"], 1u);
  EXPECT_EQ(f.bluez.counts(printer_a)["stop-notify"], 1u);
  f.run(new_link->close());  // a second close does nothing
  EXPECT_EQ(f.bluez.counts(printer_a)["disconnect"], 1u);
  EXPECT_FALSE(f.run(new_link->is_connected()));
}

}  // namespace
}  // namespace tivra::printing
