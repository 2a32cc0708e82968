// Receipt rendering and encoding figures: new_font_state cold, render_document
// of a 30-item Latin and Arabic 80 mm receipt with a cold and a warm glyph
// cache, build_receipt_escpos end to end with logo and barcode, logo
// preparation of a 1000 x 1000 PNG and a 4000 x 3000 JPEG; then how a warm
// receipt's time splits between the stages, and the peak memory.
// BM_RenderAndEncodeReceiptWarm carries the receipt's target: at most
// 1.5 ms of one core (read its CPU column on a busy machine).
//
// Then the web path's reference, timed in the same run: the same receipt as
// an HTML page that a WebKitGTK view lays out and draws to a picture of the
// whole document, in rounds that alternate with warm renders and encodes of
// ours; both medians print with their ratio. It needs a display (run under
// xvfb-run); without one the reference is left out and says so.
//
// The heap is set as the till sets it at its start; --default-heap leaves
// glibc's own thresholds, to show what that setting is worth.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>
#include <sys/resource.h>
#include <time.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/heap.h"

#include "printing/escpos/receipt_stream.h"
#include "printing/layouts/receipt_layout.h"
#include "printing/logo/logo_cache.h"
#include "printing/raster/raster_bands.h"
#include "printing/renderer/render_document.h"

namespace {

using namespace tivra::printing;

ReceiptPayload thirty_item_receipt() {
  ReceiptPayload r;
  r.transactionNumber = "100234";
  r.date = "2026-12-15 10:30";
  r.cashierName = "رنا";
  r.registerName = "Till 2";
  const char* names[] = {"فلافل Falafel wrap", "Chicken shawarma plate", "شاي بالنعناع",
                         "Fresh orange juice", "حمص بالطحينة",           "Tabbouleh salad"};
  for (int i = 0; i < 30; ++i) {
    ReceiptItem item;
    item.name = names[i % 6];
    item.quantity = 1 + i % 3;
    item.price = "4.50";
    item.total = "9.00";
    if (i % 4 == 0) item.modifiers = std::vector<std::string>{"بدون بصل", "extra sauce"};
    r.items.push_back(item);
  }
  r.subtotal = "270.00";
  r.tax = "27.00";
  r.total = "297.00";
  r.payments = {PaymentSplit{"نقدا Cash", "300.00", "300.00", "3.00"}};
  r.footerLines = std::vector<std::string>{"شكرا لزيارتكم", "Thank you!"};
  r.barcode = "100234";
  return r;
}

ReceiptTemplateConfig receipt_template() {
  ReceiptTemplateConfig t;
  t.businessName = "مقهى الأرز Cedar Cafe";
  t.showBarcode = true;
  return t;
}

FontState& shared_fonts() {
  static std::unique_ptr<FontState> fonts = new_font_state();
  return *fonts;
}

std::vector<std::uint8_t> png_of(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 11));
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::vector<std::uint8_t> out(size);
  png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> jpeg_of(std::uint32_t w, std::uint32_t h) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = w;
  info.image_height = h;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
  while (info.next_scanline < h) {
    for (std::uint32_t x = 0; x < w; ++x)
      row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = static_cast<std::uint8_t>((x + info.next_scanline) & 255);
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&info, &p, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<std::uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

void BM_NewFontStateCold(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(new_font_state());
}
BENCHMARK(BM_NewFontStateCold)->Unit(benchmark::kMillisecond);

void BM_RenderReceiptColdGlyphs(benchmark::State& state) {
  FontState& fonts = shared_fonts();
  const ReceiptPayload receipt = thirty_item_receipt();
  for (auto _ : state) {
    GlyphCache cold;
    benchmark::DoNotOptimize(render_document(build_receipt_document(receipt, receipt_template()), PaperWidth::mm80,
                                             fonts.font_system.value, cold));
  }
}
BENCHMARK(BM_RenderReceiptColdGlyphs)->Unit(benchmark::kMillisecond);

void BM_RenderReceiptWarmGlyphs(benchmark::State& state) {
  FontState& fonts = shared_fonts();
  const ReceiptPayload receipt = thirty_item_receipt();
  for (auto _ : state)
    benchmark::DoNotOptimize(render_document(build_receipt_document(receipt, receipt_template()), PaperWidth::mm80,
                                             fonts.font_system.value, fonts.glyph_cache.value));
}
BENCHMARK(BM_RenderReceiptWarmGlyphs)->Unit(benchmark::kMillisecond);

// The figure the receipt's target is set on: render and band encoding.
void BM_RenderAndEncodeReceiptWarm(benchmark::State& state) {
  FontState& fonts = shared_fonts();
  const ReceiptPayload receipt = thirty_item_receipt();
  for (auto _ : state) {
    auto bitmap = render_document(build_receipt_document(receipt, receipt_template()), PaperWidth::mm80,
                                  fonts.font_system.value, fonts.glyph_cache.value);
    benchmark::DoNotOptimize(raster_to_escpos(bitmap.value().bytes, bitmap.value().width_bytes, bitmap.value().height));
  }
}
BENCHMARK(BM_RenderAndEncodeReceiptWarm)->Unit(benchmark::kMillisecond);

void BM_BuildReceiptEscposWithLogoAndBarcode(benchmark::State& state) {
  FontState& fonts = shared_fonts();
  const ReceiptPayload receipt = thirty_item_receipt();
  auto logo = prepare_logo_bitmap(png_of(600, 200), PaperWidth::mm80, LogoSize::medium);
  for (auto _ : state) benchmark::DoNotOptimize(build_receipt_escpos(receipt, receipt_template(), fonts, logo.value()));
}
BENCHMARK(BM_BuildReceiptEscposWithLogoAndBarcode)->Unit(benchmark::kMillisecond);

void BM_PrepareLogoPng1000x1000(benchmark::State& state) {
  const auto png = png_of(1000, 1000);
  for (auto _ : state) benchmark::DoNotOptimize(prepare_logo_bitmap(png, PaperWidth::mm80, LogoSize::medium));
}
BENCHMARK(BM_PrepareLogoPng1000x1000)->Unit(benchmark::kMillisecond);

void BM_PrepareLogoJpeg4000x3000(benchmark::State& state) {
  const auto jpeg = jpeg_of(4000, 3000);
  for (auto _ : state) benchmark::DoNotOptimize(prepare_logo_bitmap(jpeg, PaperWidth::mm80, LogoSize::large));
}
BENCHMARK(BM_PrepareLogoJpeg4000x3000)->Unit(benchmark::kMillisecond);

double thread_cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Averages over warm renders of the 30-item receipt, stage by stage, in the
// thread's processor time (what one core spends, however busy the machine),
// with the dots made per millisecond of the whole.
void print_stage_split() {
  FontState& fonts = shared_fonts();
  const ReceiptPayload receipt = thirty_item_receipt();
  constexpr int rounds = 100;
  RenderTimings timings;
  double layout_build_ms = 0, encode_ms = 0;
  std::size_t dots = 0;
  for (int i = 0; i < rounds; ++i) {
    const double t0 = thread_cpu_ms();
    PrintDocument doc = build_receipt_document(receipt, receipt_template());
    const double t1 = thread_cpu_ms();
    auto bitmap = render_document_timed(std::move(doc), paper_80mm_dots, fonts.font_system.value,
                                        fonts.glyph_cache.value, &timings);
    const double t2 = thread_cpu_ms();
    benchmark::DoNotOptimize(raster_to_escpos(bitmap.value().bytes, bitmap.value().width_bytes, bitmap.value().height));
    const double t3 = thread_cpu_ms();
    layout_build_ms += t1 - t0;
    encode_ms += t3 - t2;
    dots = std::size_t{bitmap.value().width_bytes} * 8 * bitmap.value().height;
  }
  const double total = (layout_build_ms + timings.layout_ms + timings.draw_ms + timings.raster_ms + encode_ms) / rounds;
  std::printf("\nWarm 30-item 80mm receipt, average of %d (target: at most 1.5 ms on one core)\n", rounds);
  std::printf("  document build            %8.3f ms\n", layout_build_ms / rounds);
  std::printf("  shaping and line breaking %8.3f ms\n", timings.layout_ms / rounds);
  std::printf("  glyph drawing, blending   %8.3f ms\n", timings.draw_ms / rounds);
  std::printf("  grey, threshold, packing  %8.3f ms\n", timings.raster_ms / rounds);
  std::printf("  band encoding             %8.3f ms\n", encode_ms / rounds);
  std::printf("  total                     %8.3f ms  (%.0f dots a millisecond)\n", total, dots / total);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("Peak memory (max resident set): %.1f MB\n", usage.ru_maxrss / 1024.0);
}

// The receipt as the web path prints it: one HTML page 80 mm wide, its lines
// in a table, as a web view lays it out.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else out += c;
  }
  return out;
}

std::string receipt_html(const ReceiptPayload& r, const ReceiptTemplateConfig& t) {
  std::string html =
      "<!doctype html><html><head><meta charset=\"utf-8\"><style>"
      "body{width:576px;margin:0;font:16px sans-serif}td{padding:2px 0}.n{text-align:end}"
      "h1{font-size:22px;text-align:center}</style></head><body dir=\"auto\"><h1>" +
      escaped(t.businessName) + "</h1><p>" + escaped(r.transactionNumber) + " · " + escaped(r.date) + " · " +
      escaped(r.cashierName) + "</p><table style=\"width:100%\">";
  for (const ReceiptItem& item : r.items) {
    html += "<tr><td dir=\"auto\">" + escaped(item.name) + "</td><td class=\"n\">" +
            std::to_string(static_cast<int>(item.quantity)) + " × " + escaped(item.price) + "</td><td class=\"n\">" +
            escaped(item.total) + "</td></tr>";
    if (item.modifiers)
      for (const auto& modifier : *item.modifiers)
        html += "<tr><td colspan=\"3\" dir=\"auto\">&nbsp;&nbsp;" + escaped(modifier) + "</td></tr>";
  }
  html += "</table><p class=\"n\">" + escaped(r.subtotal) + "<br>" + escaped(r.tax.value_or("")) + "<br><b>" +
          escaped(r.total) + "</b></p>";
  if (r.footerLines)
    for (const auto& line : *r.footerLines)
      html += "<p dir=\"auto\" style=\"text-align:center\">" + escaped(line) + "</p>";
  return html + "</body></html>";
}

double now_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One hidden web view that lays out and draws a page to a picture.
class WebReference {
 public:
  WebReference() {
    window_ = gtk_offscreen_window_new();
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new());
    gtk_window_set_default_size(GTK_WINDOW(window_), 576, 800);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show_all(window_);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  }
  ~WebReference() { gtk_widget_destroy(window_); }
  WebReference(const WebReference&) = delete;
  WebReference& operator=(const WebReference&) = delete;

  // From handing over the page to its picture of the whole document, in
  // milliseconds of the wall clock; a negative figure when it drew nothing.
  double time_page(const std::string& html) {
    const double start = now_ms();
    loaded_ = false;
    webkit_web_view_load_html(view_, html.c_str(), "about:blank");
    while (!loaded_) g_main_context_iteration(nullptr, TRUE);
    drawn_ = false;
    drew_ = false;
    webkit_web_view_get_snapshot(view_, WEBKIT_SNAPSHOT_REGION_FULL_DOCUMENT, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                                 on_snapshot, this);
    while (!drawn_) g_main_context_iteration(nullptr, TRUE);
    return drew_ ? now_ms() - start : -1;
  }

 private:
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    if (event == WEBKIT_LOAD_FINISHED) static_cast<WebReference*>(self)->loaded_ = true;
  }
  static void on_snapshot(GObject* view, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<WebReference*>(data);
    GError* error = nullptr;
    cairo_surface_t* picture = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, &error);
    self->drew_ = picture != nullptr;
    if (picture != nullptr) cairo_surface_destroy(picture);
    if (error != nullptr) g_error_free(error);
    self->drawn_ = true;
  }

  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  bool loaded_ = false;
  bool drawn_ = false;
  bool drew_ = false;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Rounds of ours (render and encode, warm) and of the web path's page,
// alternating which goes first, on the wall clock both.
void print_web_reference() {
  if (!gtk_init_check(nullptr, nullptr)) {
    std::printf("\nWeb path reference: not measured (no display; run under xvfb-run)\n");
    return;
  }
  FontState& fonts = shared_fonts();
  const ReceiptPayload receipt = thirty_item_receipt();
  const std::string html = receipt_html(receipt, receipt_template());
  WebReference web;
  (void)web.time_page(html);  // the web view's first page starts its processes
  constexpr int rounds = 21;
  constexpr int ours_per_round = 20;
  std::vector<double> ours, theirs;
  const auto time_ours = [&] {
    const double start = now_ms();
    for (int i = 0; i < ours_per_round; ++i) {
      auto bitmap = render_document(build_receipt_document(receipt, receipt_template()), PaperWidth::mm80,
                                    fonts.font_system.value, fonts.glyph_cache.value);
      benchmark::DoNotOptimize(
          raster_to_escpos(bitmap.value().bytes, bitmap.value().width_bytes, bitmap.value().height));
    }
    ours.push_back((now_ms() - start) / ours_per_round);
  };
  for (int round = 0; round < rounds; ++round) {
    if (round % 2 == 0) time_ours();
    const double page = web.time_page(html);
    if (page < 0) {
      std::printf("\nWeb path reference: the web view drew no picture\n");
      return;
    }
    theirs.push_back(page);
    if (round % 2 == 1) time_ours();
  }
  const double ours_ms = median(ours), web_ms = median(theirs);
  std::printf("\nThe same receipt, %d alternating rounds, median of the wall clock\n", rounds);
  std::printf("  ours: render and encode      %8.3f ms\n", ours_ms);
  std::printf("  web path: lay out and draw   %8.3f ms\n", web_ms);
  std::printf("  ratio web path / ours        %8.1f\n", web_ms / ours_ms);
}

}  // namespace

// Takes --default-heap off the command line before Google Benchmark reads it.
bool take_default_heap_flag(int& argc, char** argv) {
  bool found = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--default-heap") == 0) {
      found = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return found;
}

int main(int argc, char** argv) {
  const bool default_heap = take_default_heap_flag(argc, argv);
  if (!default_heap) tivra::platform::keep_freed_heap();
  std::printf("Heap: %s\n", default_heap ? "glibc's default thresholds" : "as the till sets it");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_stage_split();
  print_web_reference();
  return 0;
}
