// Real documents in Latin and Arabic, encoded by the till, printed on the
// virtual printer over TCP, and compared with golden PNGs of our own.
// TIVRA_UPDATE_GOLDEN=1 rewrites the golden files after a deliberate change.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <png.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "printer_server.h"
#include "printing/escpos/escpos_commands.h"
#include "printing/escpos/receipt_stream.h"
#include "printing/layouts/ticket_layouts.h"
#include "printing/raster/raster_bands.h"
#include "printing/renderer/render_document.h"
#include "test_fonts.h"

namespace tivra::printing {
namespace {

namespace fs = std::filesystem;

// One grey byte per pixel, rows packed without padding, so two pictures of equal size can be
// compared as plain vectors.
struct Picture {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> grey;
};

// Uses libpng's simplified API in two steps: the first call reads the header, the second converts
// the pixels to 8-bit grey. A missing or unreadable file gives nullopt.
std::optional<Picture> read_png(const fs::path& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  // The format has to be set before PNG_IMAGE_SIZE, which computes the buffer size from it.
  image.format = PNG_FORMAT_GRAY;
  Picture p{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, p.grey.data(), 0, nullptr)) return std::nullopt;
  return p;
}

// Runs a real PrinterServer on a second thread of the test process and talks to it over loopback
// TCP. Each test starts with an "ok" printer; one that needs another state calls stop() and then
// start() with it. Every new server numbers its jobs from 1 again.
class VirtualPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    out_ = fs::temp_directory_path() / ("tivra-vprinter-" + std::to_string(::getpid()));
    // Files left by an earlier process with the same id would otherwise pass for this test's jobs.
    fs::remove_all(out_);
    start("ok");
  }
  void TearDown() override {
    // The server thread is joined first, so it no longer runs when its output folder is removed.
    stop();
    fs::remove_all(out_);
  }
  // Call stop() before a second start(): assigning to thread_ while it is still joinable
  // terminates the process.
  void start(const std::string& status) {
    vprinter::ServerOptions options;
    // Port 0 lets the system pick a free port; send() asks the server which one it got.
    options.port = 0;
    options.out = out_;
    options.status = status;
    // Only "close-mid-job" uses this limit.
    options.close_after = 5000;
    server_ = std::make_unique<vprinter::PrinterServer>(options);
    thread_ = std::thread([this] { server_->run(); });
  }
  void stop() {
    // stop() makes run() return, and the join waits for that, so server_ can then be replaced or
    // destroyed.
    server_->stop();
    thread_.join();
  }

  // Sends one job and asks DLE EOT 1 at its end; answers the status byte.
  std::optional<std::uint8_t> send(const std::vector<std::uint8_t>& job, long wait_ms = 5000) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Splits milliseconds into seconds and microseconds: 300 becomes 0 s and 300000 us, 5000
    // becomes 5 s and 0 us.
    timeval limit{wait_ms / 1000, (wait_ms % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(server_->port());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::optional<std::uint8_t> status;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
      std::vector<std::uint8_t> bytes = job;
      bytes.insert(bytes.end(), {0x10, 0x04, 0x01});
      // send() may take fewer bytes than offered, so the loop advances by what was accepted.
      // MSG_NOSIGNAL turns a connection closed by the printer into an error return instead of a
      // SIGPIPE that would kill the test process.
      for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.data() + at, std::min<std::size_t>(4096, bytes.size() - at), MSG_NOSIGNAL);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
      }
      std::uint8_t answer = 0;
      // A timeout (-1) and a closed connection (0) both leave the status empty, as does a failed
      // connect.
      if (::recv(fd, &answer, 1, 0) == 1) status = answer;
    }
    ::close(fd);
    return status;
  }

  // The summary of job `number` once the printer has kept it.
  nlohmann::json wait_for_job(int number) {
    char stem[32];
    std::snprintf(stem, sizeof stem, "job-%04d", number);
    const fs::path json = out_ / (std::string(stem) + ".json");
    // Polls for up to about 5 seconds (500 x 10 ms).
    for (int i = 0; i < 500 && !fs::exists(json); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(json);
    if (!in) return nullptr;
    // With exceptions off, bad JSON yields a discarded value. Like the null returned for a missing
    // file, it fails the callers' is_object() check.
    return nlohmann::json::parse(in, nullptr, false);
  }

  // Compares the PNG of job `number` with the golden `name`. It does not wait for the printer, so
  // call wait_for_job() first. A failed ASSERT leaves only this helper, and the calling test goes
  // on.
  void expect_golden(int number, const std::string& name) {
    char stem[32];
    std::snprintf(stem, sizeof stem, "job-%04d.png", number);
    const fs::path printed = out_ / stem, golden = fs::path(TIVRA_GOLDEN_DIR) / (name + ".png");
    // In update mode the printed file becomes the golden before the comparison, which then
    // compares the picture with its own copy.
    if (std::getenv("TIVRA_UPDATE_GOLDEN")) {
      fs::create_directories(golden.parent_path());
      fs::copy_file(printed, golden, fs::copy_options::overwrite_existing);
    }
    const auto a = read_png(printed), b = read_png(golden);
    ASSERT_TRUE(a.has_value());
    ASSERT_TRUE(b.has_value()) << "no golden " << golden << " (run with TIVRA_UPDATE_GOLDEN=1 and look at it)";
    EXPECT_EQ(a->width, b->width);
    EXPECT_EQ(a->height, b->height);
    EXPECT_TRUE(a->grey == b->grey) << name << " differs from its golden picture";
  }

  // Renders a document to a bitmap and builds a whole job from it: initialise, image bands, then
  // `tail`. The tail carries what must come after the picture, such as a barcode, the feed and the
  // cut.
  std::vector<std::uint8_t> document_job(PrintDocument doc, PaperWidth paper, const std::vector<std::uint8_t>& tail) {
    FontState& fonts = testing::test_font_state();
    auto bitmap = render_document(std::move(doc), paper, fonts.font_system.value, fonts.glyph_cache.value);
    EXPECT_TRUE(bitmap.ok());
    std::vector<std::uint8_t> payload = {0x1B, 0x40};
    const auto bands = raster_to_escpos(bitmap.value().bytes, bitmap.value().width_bytes, bitmap.value().height);
    payload.insert(payload.end(), bands.begin(), bands.end());
    payload.insert(payload.end(), tail.begin(), tail.end());
    return wrap_job_payload(payload);
  }

  fs::path out_;
  std::unique_ptr<vprinter::PrinterServer> server_;
  std::thread thread_;
};

// The amounts agree with each other: 2 x 5.00 + 2.50 = 12.50, plus 1.25 tax = 13.75, and 20.00 in
// cash leaves 6.25 change. The texts and amounts feed the receipt golden, so editing them can call
// for a new one.
ReceiptPayload sample_receipt() {
  ReceiptPayload r;
  r.transactionNumber = "1042";
  r.date = "2026-12-15 10:30";
  r.cashierName = "رنا";
  r.registerName = "Till 2";
  r.customerName = "سامي";
  r.customerPhone = "+961 70 123 456";
  ReceiptItem falafel;
  falafel.name = "فلافل Falafel wrap";
  falafel.quantity = 2;
  falafel.price = "5.00";
  falafel.total = "10.00";
  falafel.modifiers = std::vector<std::string>{"بدون بصل"};
  ReceiptItem tea;
  tea.name = "شاي بالنعناع";
  tea.quantity = 1;
  tea.price = "2.50";
  tea.total = "2.50";
  tea.sku = "T-7";
  r.items = {falafel, tea};
  r.subtotal = "12.50";
  r.tax = "1.25";
  r.total = "13.75";
  r.totalLabel = "المجموع";
  r.payments = {PaymentSplit{"نقدا Cash", "20.00", "20.00", "6.25"}};
  r.footerLines = std::vector<std::string>{"شكرا لزيارتكم", "Thank you!"};
  r.barcode = "1042";
  return r;
}

TEST_F(VirtualPrinterTest, LatinAndArabicReceiptPrintsAsItsGolden) {
  ReceiptTemplateConfig config;
  config.businessName = "مقهى الأرز Cedar Cafe";
  config.showBarcode = true;
  // 6 bytes by 24 rows is a logo of 48 x 24 dots. y / 4 runs from 0 to 5, so the 8-dot black block
  // moves one byte right every 4 rows and ends in the last byte.
  MonoBitmap logo{std::vector<std::uint8_t>(6 * 24, 0), 6, 24};
  for (int y = 0; y < 24; ++y) logo.bytes[y * 6 + y / 4] = 0xFF;  // a stair of dots
  auto receipt = build_receipt_escpos(sample_receipt(), config, testing::test_font_state(), logo);
  ASSERT_TRUE(receipt.ok());
  EXPECT_EQ(send(wrap_job_payload(receipt.value())), std::optional<std::uint8_t>(0x12));
  const nlohmann::json job = wait_for_job(1);
  ASSERT_TRUE(job.is_object());
  EXPECT_EQ(job["leadingZeros"], 1736);
  EXPECT_EQ(job["initialisations"], 3);  // the prefix, the receipt, the barcode block
  EXPECT_EQ(job["cuts"], 1);
  // {B is the CODE128 code set prefix, which the decoder keeps as part of the data.
  EXPECT_EQ(job["barcodes"][0]["data"], "{B1042");
  // This is the DLE EOT 1 that send() appends to every job.
  EXPECT_EQ(job["statusRequests"], nlohmann::json::array({1}));
  EXPECT_TRUE(job["problems"].empty()) << job["problems"].dump();
  expect_golden(1, "receipt_80mm");
}

TEST_F(VirtualPrinterTest, KitchenTicketReportAndLabelPrint) {
  // Feeds 4 lines, then makes a partial cut after feeding 3 more.
  const std::vector<std::uint8_t> feed_cut = {0x1B, 0x64, 0x04, 0x1D, 0x56, 0x42, 0x03};
  KitchenTicketPayload ticket;
  ticket.orderReference = "#17";
  ticket.orderType = "سفري Takeaway";
  ticket.firedAt = "10:31";
  KitchenTicketItem item;
  item.name = "شاورما دجاج";
  item.quantity = 2;
  item.category = "Grill";
  item.modifiers = std::vector<std::string>{"extra garlic", "بدون مخلل"};
  ticket.items = {item};
  (void)send(document_job(build_kitchen_document(ticket), PaperWidth::mm80, feed_cut));

  ReportPayload report;
  report.title = "تقرير Z Report";
  ReportSection section;
  section.title = "المبيعات Sales";
  section.rows = {ReportRow{ReportRow::LabelValue{"نقدا", "100.00", false}},
                  ReportRow{ReportRow::Subtotal{"Total", "150.00"}}};
  report.sections = {section};
  (void)send(document_job(build_report_document(report), PaperWidth::mm58, feed_cut));

  LabelPayload label{"زيت زيتون Olive oil", "6291234567", "12.00"};
  // The barcode goes ahead of the feed and cut, so it stays on the label's own piece of paper.
  std::vector<std::uint8_t> tail = label_barcode_block(label, PaperWidth::mm58);
  tail.insert(tail.end(), feed_cut.begin(), feed_cut.end());
  (void)send(document_job(build_label_document(label), PaperWidth::mm58, tail));

  // The jobs went out one after another on separate connections, so 1, 2 and 3 are the ticket, the
  // report and the label.
  for (int n = 1; n <= 3; ++n) {
    const nlohmann::json job = wait_for_job(n);
    ASSERT_TRUE(job.is_object()) << n;
    EXPECT_EQ(job["cuts"], 1);
    EXPECT_TRUE(job["problems"].empty()) << job["problems"].dump();
  }
  EXPECT_EQ(wait_for_job(3)["barcodes"][0]["data"], "{B6291234567");
  expect_golden(1, "kitchen_80mm");
  expect_golden(2, "report_58mm");
  expect_golden(3, "label_58mm");
}

TEST_F(VirtualPrinterTest, StatusPollsAloneAreNotJobs) {
  // An empty job leaves only the status request on the connection. It is answered but takes no job
  // number, so the drawer kick that follows is job 1.
  EXPECT_EQ(send({}), std::optional<std::uint8_t>(0x12));
  (void)send(wrap_job_payload({0x1B, 0x70, 0x00, 0x19, 0xFA}));
  const nlohmann::json job = wait_for_job(1);
  ASSERT_TRUE(job.is_object());
  EXPECT_EQ(job["drawerKicks"], 1);
  EXPECT_FALSE(fs::exists(out_ / "job-0002.json"));
}

TEST_F(VirtualPrinterTest, ConfiguredStatesAnswerAsAPrinterWould) {
  const auto drawer = wrap_job_payload({0x1B, 0x70, 0x00, 0x19, 0xFA});
  stop();
  start("paper-out");
  // Request 1 gets 0x1A for an open cover as well, so this answer alone does not tell the two
  // states apart.
  EXPECT_EQ(send(drawer), std::optional<std::uint8_t>(0x1A));
  stop();
  start("cover-open");
  EXPECT_EQ(send(drawer), std::optional<std::uint8_t>(0x1A));
  stop();
  start("no-answer");
  // No answer will come, so a 300 ms limit keeps the wait short.
  EXPECT_EQ(send(drawer, 300), std::nullopt);
  EXPECT_TRUE(wait_for_job(1).is_object());
}

TEST_F(VirtualPrinterTest, CloseMidJobKeepsWhatArrived) {
  stop();
  start("close-mid-job");
  std::vector<std::uint8_t> job = {0x1B, 0x40};
  // 72 x 200 gives 14400 image bytes, far past the 5000-byte limit, so the connection drops while
  // the picture is still arriving.
  const auto bands = raster_to_escpos(std::vector<std::uint8_t>(72 * 200, 0x55), 72, 200);
  job.insert(job.end(), bands.begin(), bands.end());
  // The status request sits behind the image and is never reached, hence no answer.
  EXPECT_EQ(send(wrap_job_payload(job), 2000), std::nullopt);
  const nlohmann::json kept = wait_for_job(1);
  ASSERT_TRUE(kept.is_object());
  // Exactly the limit is kept, although send() writes up to 4096 bytes at a time and 5000 falls
  // inside its second piece.
  EXPECT_EQ(kept["bytes"], 5000);
  EXPECT_EQ(kept["cuts"], 0);
  ASSERT_EQ(kept["problems"].size(), 1u);
  EXPECT_TRUE(kept["problems"][0].get<std::string>().starts_with("the job ended inside a command"));
}

}  // namespace
}  // namespace tivra::printing
