// Printing over the kept Bluetooth LE link, through the dispatcher and the
// job pipeline, against the BlueZ stand-in: a receipt arrives as the same
// bytes as over the network and decodes to the same paper; a printer that
// stops answering mid-job fails the job; a printer that is not linked is
// refused; and status requests are answered by notification.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "job_files.h"
#include "printing/ble/tests/ble_fixture.h"
#include "printing/commands/print_commands.h"
#include "printing/jobs/job_manager.h"
#include "printing/jobs/print_timing.h"
#include "printing/jobs/tests/virtual_printer_run.h"
#include "printing/logo/logo_cache.h"
#include "test_fonts.h"

namespace tivra::printing {
namespace {

using namespace testing;
namespace fs = std::filesystem;

const std::string receipt_args =
    R"("receipt":{"transactionNumber":"1042","date":"2026-12-15 10:30","cashierName":"رنا","registerName":"Till 2",)"
    R"("items":[{"name":"فلافل Falafel wrap","quantity":2,"price":"5.00","total":"10.00","modifiers":["بدون بصل"]},)"
    R"({"name":"Mint tea","quantity":1,"price":"2.50","total":"2.50","sku":"T-7"}],)"
    R"("subtotal":"12.50","tax":"1.25","total":"13.75","barcode":"1042",)"
    R"("payments":[{"method":"Cash","amount":"20.00","tendered":"20.00","change":"6.25"}],)"
    R"("footerLines":["شكرا لزيارتكم","Thank you!"]},)"
    R"("template":{"paperWidth":"80mm","businessName":"مقهى الأرز Cedar Cafe","showBarcode":true},"locale":"en",)";

std::string ble_printer(const std::string& id) {
  return R"("printer":{"connectionType":"bluetoothLe","address":")" + id + R"(","paperWidth":"80mm"})";
}

struct PrintFixture : BleAppFixture {
  std::shared_ptr<PrintJobManagerState> jobs = std::make_shared<PrintJobManagerState>();

  PrintFixture()
      : BleAppFixture(R"({"adapters":["hci0"],"printers":[{"address":")" + printer_a +
                      R"(","name":"SPP-R310","uuids":[")" + print_service + R"("]}]})") {
    auto timing = std::make_shared<PrintTiming>();
    timing->scale = 0.001;  // the pipeline's settle and retry waits
    jobs->timing = timing;
    jobs->emit = t.services().emit;
    auto logos = std::make_shared<LogoCache>();
    logos->folder = fs::temp_directory_path() / ("tivra-ble-logos-" + std::to_string(::getpid()));
    const PrintingState printing{std::shared_ptr<FontState>(&test_font_state(), [](FontState*) {}),
                                 std::make_shared<PrinterState>(),
                                 jobs,
                                 logos,
                                 adapter,
                                 connections,
                                 std::make_shared<PrintSurfaceSlot>(),
                                 timing,
                                 t.services()};
    register_print_commands(table, printing);
  }

  till::Answer print_receipt(const std::string& printer) {
    return call("print_receipt", "{" + receipt_args + printer + "}");
  }
};

vprinter::DecodedJob decode(const std::vector<std::uint8_t>& bytes) {
  vprinter::Decoder decoder(576);
  decoder.feed(bytes);
  return decoder.finish();
}

TEST(BlePrinting, AReceiptArrivesAsTheSameBytesAsOverTheNetwork) {
  PrintFixture f;
  ASSERT_EQ(f.connect(printer_a, "SPP-R310"), "null");
  auto printed = f.print_receipt(ble_printer(printer_a));
  ASSERT_TRUE(printed.ok) << printed.text;
  const auto over_ble = f.bluez.received_bytes(printer_a);

  VirtualPrinterRun network("ok");
  auto networked = f.print_receipt(R"("printer":{"connectionType":"network","address":")" + network.config().address +
                                   R"(","paperWidth":"80mm"})");
  ASSERT_TRUE(networked.ok) << networked.text;
  const auto summary = network.job(1);
  ASSERT_FALSE(summary.is_null());

  // The same stream: the prefix, the receipt, and the four status requests
  // of the check after sending, each answered by notification.
  const auto decoded = decode(over_ble);
  EXPECT_EQ(nlohmann::json::parse(vprinter::job_summary_json(decoded, 1)), summary);
  EXPECT_EQ(decoded.status_requests, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_GT(decoded.raster_bands, 0);
  EXPECT_TRUE(decoded.problems.empty());
  std::ifstream png(network.out() / "job-0001.png", std::ios::binary);
  const std::string network_paper((std::istreambuf_iterator<char>(png)), {});
  std::string error;
  const fs::path ble_paper = fs::temp_directory_path() / ("tivra-ble-paper-" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(vprinter::write_png(ble_paper, decoded.paper, error)) << error;
  std::ifstream ble_png(ble_paper, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(ble_png)), {}), network_paper);
  if (const char* keep = std::getenv("TIVRA_KEEP_PAPER"))
    fs::copy_file(ble_paper, fs::path(keep) / "ble-receipt.png", fs::copy_options::overwrite_existing);
  fs::remove(ble_paper);
  for (const auto& piece : f.bluez.received(printer_a)) ASSERT_LE(piece.size(), 197u);
}

// A printer that stops acknowledging pieces after taking some may have
// printed part: the job stopped partway, with the pieces it acknowledged, and
// is not sent again, also when it stalls within the pipeline's first write.
TEST(BlePrinting, APrinterThatStopsAnsweringMidJobFailsTheJob) {
  PrintFixture f;
  f.clock->set_limit(BleLimit::piece_ack, std::chrono::milliseconds(300));
  ASSERT_EQ(f.connect(printer_a, "SPP-R310"), "null");
  for (const int pieces : {5, 30}) {  // within the job prefix's write, and past it
    SCOPED_TRACE(pieces);
    const std::size_t before = f.bluez.received(printer_a).size();
    f.bluez.stall_after(printer_a, pieces);
    auto printed = f.print_receipt(ble_printer(printer_a));
    EXPECT_FALSE(printed.ok);
    const auto received = f.bluez.received(printer_a);
    ASSERT_EQ(received.size() - before, static_cast<std::size_t>(pieces));
    std::size_t acknowledged = 0;
    for (std::size_t i = before; i < received.size(); ++i) acknowledged += received[i].size();
    // A receipt goes out as it is rendered: how long it is, is not known yet.
    EXPECT_TRUE(
        printed.text.starts_with("The printer stopped partway through this job (Timeout waiting for printer "
                                 "response, after " +
                                 std::to_string(acknowledged) + " bytes)"))
        << printed.text;
    EXPECT_NE(printed.text.find("Part of it may already be on paper"), std::string::npos) << printed.text;
    f.bluez.stall_after(printer_a, -1);
  }
  const auto history = f.call("get_recent_print_jobs").text;
  EXPECT_NE(history.find(R"("status":"failed")"), std::string::npos) << history;
  EXPECT_EQ(history.find(R"("status":"success")"), std::string::npos) << history;
  for (const auto& e : f.t.shell->events())
    EXPECT_EQ(e.payload.find(R"("status":"retrying")"), std::string::npos) << e.payload;

  // From the first piece on, nothing reached the printer: each attempt ends
  // at its limit, and the job fails after its retries, never as printed.
  f.bluez.stall_after(printer_a, 0);
  auto silent = f.print_receipt(ble_printer(printer_a));
  EXPECT_FALSE(silent.ok);
  EXPECT_EQ(silent.text, "Timeout waiting for printer response");
  f.bluez.stall_after(printer_a, -1);
}

TEST(BlePrinting, APrinterThatIsNotLinkedIsRefused) {
  PrintFixture f;
  auto refused = f.print_receipt(ble_printer(printer_a));
  EXPECT_EQ(refused.text, "BLE error: BLE printer " + printer_a + " is not connected; connect it first");
  ASSERT_EQ(f.connect(printer_a), "null");
  EXPECT_EQ(f.print_receipt(ble_printer("00:11:22:AA:BB:99")).text,
            "BLE error: BLE printer 00:11:22:AA:BB:99 is not connected; connect it first");
  EXPECT_TRUE(f.bluez.received(printer_a).empty());
}

TEST(BlePrinting, TheCheckAfterSendingReadsThePaperByNotification) {
  PrintFixture f;
  ASSERT_EQ(f.connect(printer_a, "SPP-R310"), "null");
  // The first request on a fresh link is answered too: notifications are
  // on from the connect, not from the first read after it.
  EXPECT_EQ(f.call("test_print", "{" + ble_printer(printer_a) + "}").text, R"("answered")");
  f.bluez.set_status(printer_a, "paper-out");
  auto printed = f.print_receipt(ble_printer(printer_a));
  EXPECT_EQ(printed.text,
            "The printer stopped partway through this job (the printer ran out of paper). Part of it may already be on "
            "paper: check it, and reprint only if it did not finish.");
  // After the job the link is still up for the next one.
  EXPECT_EQ(f.call("get_ble_connection_status").text, "true");
}

}  // namespace
}  // namespace tivra::printing
