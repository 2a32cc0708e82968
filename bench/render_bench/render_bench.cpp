// Receipt rendering and encoding figures: new_font_state cold, render_document
// of a 30-item Latin and Arabic 80 mm receipt with a cold and a warm glyph
// cache, build_receipt_escpos end to end with logo and barcode, logo
// preparation of a 1000 x 1000 PNG and a 4000 x 3000 JPEG; then how a warm
// receipt's time splits between the stages, and the peak memory.
// BM_RenderAndEncodeReceiptWarm carries the receipt's target: at most
// 1.5 ms of one core (read its CPU column on a busy machine).
//
// The heap is set as the till sets it at its start; --default-heap leaves
// glibc's own thresholds, to show what that setting is worth.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstring>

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
  return 0;
}
