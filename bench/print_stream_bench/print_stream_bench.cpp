// How soon a receipt reaches the printer, and what a receipt costs by its
// length. Two figures, each beside its reference from the same run, in rounds
// that take turns, and the load average with each:
//
// - First byte: from the page's print_receipt call (through the command
//   table, as the page calls it) to the first byte a loopback network printer
//   reads, for receipts of 30, 100 and 500 items (the most lines a sale
//   has). Its reference is the transport's own: opening the same printer and
//   writing the job prefix, to the first byte read. Target: at most 10 ms for
//   any length. Beside it, when the first picture's first band is in.
// - Cost by length: the processor time of rendering and encoding a receipt
//   of 30 and of 100 items, whose ratio is set beside the ratio of their
//   rows. Target: the cost grows as the rows do.
//
// The stand-in printer reads everything and answers the status requests; the
// job's waits after sending pass a thousand times faster, since they come
// after the figures.
#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>

#include "core/json_read.h"
#include "kernel/tests/fake_shell.h"
#include "platform/heap.h"
#include "printing/commands/print_commands.h"
#include "printing/escpos/escpos_commands.h"
#include "printing/escpos/receipt_stream.h"
#include "printing/jobs/print_timing.h"
#include "printing/layouts/receipt_layout.h"
#include "printing/records/receipt.h"
#include "printing/renderer/render_document.h"
#include "printing/transport/transport.h"

namespace {

using namespace tivra::printing;
using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

double thread_cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

std::string load_average() {
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) != 3) return "load average unknown";
  return fmt::format("load average {:.2f} {:.2f} {:.2f} on {} cores", load[0], load[1], load[2],
                     std::thread::hardware_concurrency());
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A network printer on loopback: takes connections one after another, notes
// when the first byte of each arrives, reads all and answers DLE EOT n with
// "online, paper in, cover shut".
class WirePrinter {
 public:
  WirePrinter() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 4);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~WirePrinter() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  WirePrinter(const WirePrinter&) = delete;
  WirePrinter& operator=(const WirePrinter&) = delete;

  PrinterConfig config() const {
    PrinterConfig c;
    c.connectionType = ConnectionType::network;
    c.address = "127.0.0.1:" + std::to_string(port_);
    c.paperWidth = PaperWidth::mm80;
    return c;
  }
  // Forgets the last first byte; the next connection's first byte is noted,
  // and when its first `picture_at` bytes are in.
  void arm(std::size_t picture_at = 0) {
    first_byte_ns_ = 0;
    picture_ns_ = 0;
    picture_at_ = picture_at;
    connection_read_ = 0;
  }
  // When the first byte since arm() arrived, waiting for it up to 10 s.
  Clock::time_point first_byte() const {
    for (int i = 0; i < 10000 && first_byte_ns_ == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return Clock::time_point(Clock::duration(first_byte_ns_.load()));
  }
  Clock::time_point picture_begun() const {
    for (int i = 0; i < 10000 && picture_ns_ == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return Clock::time_point(Clock::duration(picture_ns_.load()));
  }
  std::size_t bytes_read() const { return read_; }

 private:
  bool ready(int fd) const {
    while (!stop_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) return true;
    }
    return false;
  }
  void serve() {
    while (ready(listener_)) {
      const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      read_all(connection);
      ::close(connection);
    }
  }
  void read_all(int connection) {
    static char buffer[65536];
    std::string tail;
    while (ready(connection)) {
      const ssize_t n = ::read(connection, buffer, sizeof buffer);
      if (n <= 0) return;
      const auto now = Clock::now().time_since_epoch().count();
      if (first_byte_ns_ == 0) first_byte_ns_ = now;
      connection_read_ += static_cast<std::size_t>(n);
      if (picture_ns_ == 0 && picture_at_ > 0 && connection_read_ >= picture_at_) picture_ns_ = now;
      read_ += static_cast<std::size_t>(n);
      tail.append(buffer, static_cast<std::size_t>(n));
      for (std::size_t at = tail.find("\x10\x04"); at != std::string::npos && at + 2 < tail.size();
           at = tail.find("\x10\x04", at + 3)) {
        const char answer = 0x12;
        ::send(connection, &answer, 1, MSG_NOSIGNAL);
      }
      if (tail.size() > 2) tail.erase(0, tail.size() - 2);
    }
  }

  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<Clock::rep> first_byte_ns_{0};
  std::atomic<Clock::rep> picture_ns_{0};
  std::atomic<std::size_t> picture_at_{0};
  std::atomic<std::size_t> connection_read_{0};
  std::atomic<std::size_t> read_{0};
  std::thread thread_;
};

// A café's receipt of `count` items, Latin and Arabic, every fourth with two
// modifiers, as the page sends it.
std::string receipt_json(int count) {
  const char* names[] = {"فلافل Falafel wrap", "Chicken shawarma plate", "شاي بالنعناع",
                         "Fresh orange juice", "حمص بالطحينة",           "Tabbouleh salad"};
  std::string items;
  for (int i = 0; i < count; ++i) {
    items += fmt::format(R"({}{{"name":"{}","quantity":{},"price":"4.50","total":"9.00"{}}})", i > 0 ? "," : "",
                         names[i % 6], 1 + i % 3, i % 4 == 0 ? R"(,"modifiers":["بدون بصل","extra sauce"])" : "");
  }
  return fmt::format(
      R"({{"transactionNumber":"100234","date":"2026-12-15 10:30","cashierName":"رنا","registerName":"Till 2",)"
      R"("items":[{}],"subtotal":"270.00","tax":"27.00","total":"297.00",)"
      R"("payments":[{{"method":"نقدا Cash","amount":"300.00","tendered":"300.00","change":"3.00"}}],)"
      R"("footerLines":["شكرا لزيارتكم","Thank you!"],"barcode":"100234"}})",
      items);
}

ReceiptPayload receipt_payload(int count) {
  auto parsed = tivra::json::parse(receipt_json(count));
  return receipt_payload_from_json(parsed.value()).value();
}

ReceiptTemplateConfig receipt_template() {
  ReceiptTemplateConfig t;
  t.businessName = "مقهى الأرز Cedar Cafe";
  t.showBarcode = true;
  return t;
}

const char* template_json = R"({"paperWidth":"80mm","businessName":"مقهى الأرز Cedar Cafe","showBarcode":true})";

struct Bench {
  tivra::till::testing::TestApp t;
  tivra::till::CommandTable table;
  std::shared_ptr<FontState> fonts = std::shared_ptr<FontState>(new_font_state());
  std::shared_ptr<PrintTiming> timing = std::make_shared<PrintTiming>();
  WirePrinter printer;

  Bench() {
    timing->scale = 0.001;
    auto jobs = std::make_shared<PrintJobManagerState>();
    jobs->timing = timing;
    jobs->emit = t.services().emit;
    register_document_print_commands(
        table, PrintingState{fonts, std::make_shared<PrinterState>(), jobs, std::make_shared<LogoCache>(), nullptr,
                             nullptr, std::make_shared<PrintSurfaceSlot>(), timing, t.services()});
  }

  // print_receipt to the first byte on the wire, and to the first band of
  // the first picture, in milliseconds.
  std::pair<double, double> first_byte_ms(int count) {
    const std::string args = fmt::format(R"({{"receipt":{},"template":{},"printer":{{"connectionType":"network",)"
                                         R"("address":"{}","paperWidth":"80mm"}},"locale":"en"}})",
                                         receipt_json(count), template_json, printer.config().address);
    // The prefix, the copy's ESC @ and the first band's header.
    printer.arm(JOB_PREFIX_ZEROS + 2 + 2 + 8);
    const auto start = Clock::now();
    const auto answer = t.call(table, "print_receipt", args, "main", std::chrono::seconds(60));
    if (!answer.ok) std::fprintf(stderr, "print_receipt failed: %s\n", answer.text.c_str());
    return {ms_between(start, printer.first_byte()), ms_between(start, printer.picture_begun())};
  }

  // The transport's own: open the printer and write the job prefix.
  double transport_first_byte_ms() {
    printer.arm();
    const auto start = Clock::now();
    auto opened = open_transport(printer.config());
    const auto prefix = wrap_job_payload({});
    auto written =
        asio::co_spawn(t.app.async(), transport_write(t.runtime->blocking(), opened.value(), prefix), asio::use_future);
    const double ms = ms_between(start, printer.first_byte());
    (void)written.get();
    transport_close(opened.value());
    return ms;
  }

  // Rendering and encoding one copy of the receipt piece by piece, as a job
  // sends it, in the thread's processor time.
  double render_cpu_ms(const ReceiptPayload& receipt) {
    const ReceiptTemplateConfig layout = receipt_template();
    const ReceiptRenderer renderer = font_renderer(*fonts);
    const double start = thread_cpu_ms();
    ReceiptCopyPieces pieces(receipt, layout, renderer, nullptr);
    for (;;) {
      auto piece = pieces.next();
      if (!piece) std::fprintf(stderr, "render failed: %s\n", piece.error().message().c_str());
      if (!piece || !piece.value()) break;
    }
    return thread_cpu_ms() - start;
  }
};

std::size_t receipt_rows(Bench& b, const ReceiptPayload& receipt) {
  std::size_t rows = 0;
  std::lock_guard a(b.fonts->font_system.mutex), c(b.fonts->glyph_cache.mutex);
  (void)render_document_pictures(build_receipt_document(receipt, receipt_template()), PaperWidth::mm80,
                                 b.fonts->font_system.value, b.fonts->glyph_cache.value,
                                 [&](const MonoBitmap& picture) { rows += picture.height; });
  return rows;
}

void first_byte_figures(Bench& b, int rounds) {
  std::vector<double> reference, thirty, hundred, longest, thirty_picture, hundred_picture, longest_picture;
  const auto receipt = [&](int count, std::vector<double>& first, std::vector<double>& picture) {
    const auto [byte_ms, picture_ms] = b.first_byte_ms(count);
    first.push_back(byte_ms);
    picture.push_back(picture_ms);
  };
  for (int i = 0; i < 3; ++i) (void)b.first_byte_ms(30);  // warms the glyph cache and the heap
  for (int round = 0; round < rounds; ++round) {
    // Each round in another order, so that none always follows the same.
    switch (round % 3) {
      case 0:
        reference.push_back(b.transport_first_byte_ms());
        receipt(30, thirty, thirty_picture);
        receipt(100, hundred, hundred_picture);
        receipt(500, longest, longest_picture);
        break;
      case 1:
        receipt(30, thirty, thirty_picture);
        receipt(500, longest, longest_picture);
        receipt(100, hundred, hundred_picture);
        reference.push_back(b.transport_first_byte_ms());
        break;
      default:
        receipt(100, hundred, hundred_picture);
        reference.push_back(b.transport_first_byte_ms());
        receipt(500, longest, longest_picture);
        receipt(30, thirty, thirty_picture);
        break;
    }
  }
  const double ref = median(reference), t30 = median(thirty), t100 = median(hundred), t500 = median(longest);
  std::printf("First byte on the wire after print_receipt, median of %d rounds (target: at most 10 ms)\n", rounds);
  std::printf("  %s\n", load_average().c_str());
  std::printf("  reference: open and write the job prefix  %8.3f ms\n", ref);
  std::printf("  30 items                                  %8.3f ms  (%.1f x the reference)\n", t30, t30 / ref);
  std::printf("  100 items                                 %8.3f ms  (%.1f x the reference)\n", t100, t100 / ref);
  std::printf("  500 items, the most lines of a sale       %8.3f ms  (%.1f x the reference)\n", t500, t500 / ref);
  const auto slowest = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
  std::printf("  slowest round: 30 items %.3f ms, 100 items %.3f ms, 500 items %.3f ms\n", slowest(thirty),
              slowest(hundred), slowest(longest));
  std::printf("  the first picture's first band: 30 items %.3f ms, 100 items %.3f ms, 500 items %.3f ms\n",
              median(thirty_picture), median(hundred_picture), median(longest_picture));
}

void cost_figures(Bench& b, int rounds) {
  const ReceiptPayload r30 = receipt_payload(30), r100 = receipt_payload(100);
  const std::size_t rows30 = receipt_rows(b, r30), rows100 = receipt_rows(b, r100);
  std::vector<double> c30, c100;
  for (int round = 0; round < rounds; ++round) {
    if (round % 2 == 0) c30.push_back(b.render_cpu_ms(r30));
    c100.push_back(b.render_cpu_ms(r100));
    if (round % 2 == 1) c30.push_back(b.render_cpu_ms(r30));
  }
  const double m30 = median(c30), m100 = median(c100);
  std::printf("\nReceipt cost by length, render and encode, processor time, median of %d rounds\n", rounds);
  std::printf("  %s\n", load_average().c_str());
  std::printf("  reference: 30 items, %zu rows   %8.3f ms\n", rows30, m30);
  std::printf("  100 items, %zu rows             %8.3f ms\n", rows100, m100);
  std::printf("  cost ratio %.2f beside the rows' ratio %.2f (target: no more than the rows')\n", m100 / m30,
              double(rows100) / double(rows30));
}

}  // namespace

int main() {
  tivra::platform::keep_freed_heap();
  Bench b;
  first_byte_figures(b, 31);
  cost_figures(b, 41);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("\nPeak memory (max resident set): %.1f MB\n", usage.ru_maxrss / 1024.0);
  return 0;
}
