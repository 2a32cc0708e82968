/*
 * Tests the logo path from box geometry and file keys through resampling and dithering to the disk
 * cache and the memory of failures. Images are made on the spot with libpng, and broken ones are
 * built from hand-made chunks or cut files. LogoCacheTest ties a real cache folder to a loopback
 * server whose request count shows whether the network was used. Time for the failure hold is a
 * number the tests advance, so none of them waits for it.
 */
#include "printing/logo/logo_cache.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <atomic>
#include <fstream>
#include <memory>

#include "http_fixture.h"
#include "printing/logo/image_decode.h"
#include "printing/logo/lanczos.h"

namespace tivra::printing {
namespace {

namespace fs = std::filesystem;

// Builds a PNG of one colour. The first write has no buffer and yields just the size needed; the
// second fills the string, which is then trimmed to what was really written.
std::string png_file(std::uint32_t w, std::uint32_t h, std::uint8_t grey, std::uint8_t alpha = 255) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4, grey);
  // The fill above also set the alpha bytes to the grey value; this puts the wanted alpha in each
  // fourth byte.
  for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = alpha;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::string out(size, '\0');
  png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
  out.resize(size);
  return out;
}

// A view that owns nothing: a temporary string passed in lives until the end of the full
// expression, which is long enough for a call but not for keeping the span.
std::span<const std::uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The length field counts the data alone, while the checksum covers type and data together; both
// are written high byte first, as PNG requires.
std::string png_chunk(const std::string& type, const std::string& data) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((data.size() >> shift) & 255);
  const std::string body = type + data;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  out += body;
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((crc >> shift) & 255);
  return out;
}

// A header that claims a size, and no pixel data to speak of.
std::string png_header_claiming(std::uint32_t w, std::uint32_t h) {
  std::string header;
  for (std::uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) header += static_cast<char>((v >> shift) & 255);
  // The explicit length is needed because the literal contains zero bytes, at which a plain string
  // constructor would stop.
  header += std::string("\x08\x06\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", header) + png_chunk("IDAT", "") +
         png_chunk("IEND", "");
}

TEST(LogoGeometry, BoxesAndTargetSizes) {
  using P = std::pair<std::uint32_t, std::uint32_t>;
  // These follow from 576 dots on 80 mm paper and 384 on 58 mm with fractions cut off: 576 x 0.8 =
  // 460.8 gives 460, and 384 x 0.65 = 249.6 gives 249.
  EXPECT_EQ(logo_box(PaperWidth::mm80, LogoSize::small), P(288, 80));
  EXPECT_EQ(logo_box(PaperWidth::mm80, LogoSize::medium), P(374, 120));
  EXPECT_EQ(logo_box(PaperWidth::mm80, LogoSize::large), P(460, 160));
  EXPECT_EQ(logo_box(PaperWidth::mm58, LogoSize::small), P(192, 80));
  EXPECT_EQ(logo_box(PaperWidth::mm58, LogoSize::medium), P(249, 120));
  EXPECT_EQ(logo_box(PaperWidth::mm58, LogoSize::large), P(307, 160));
  struct Case {
    std::uint32_t w, h;
    PaperWidth paper;
    LogoSize size;
    P target;
  };
  // Covers width as the tighter side (1000 x 200), height as the tighter side (1000 x 1000: 160 /
  // 1000 = 0.16), no scaling, the minimum of one row and the empty image.
  const Case cases[] = {
      {1000, 200, PaperWidth::mm80, LogoSize::medium, {374, 75}},
      {100, 50, PaperWidth::mm58, LogoSize::large, {100, 50}},  // never enlarged
      {3000, 1, PaperWidth::mm80, LogoSize::small, {288, 1}},   // 0.096 rows become 1
      {0, 10, PaperWidth::mm80, LogoSize::small, {0, 0}},
      {1000, 1000, PaperWidth::mm80, LogoSize::large, {160, 160}},
  };
  for (const Case& c : cases) EXPECT_EQ(logo_target_size(c.w, c.h, c.paper, c.size), c.target) << c.w << "x" << c.h;
}

TEST(LogoKey, HashesAddressPaperSizeAndVersion) {
  // A fixed digest pins the exact text and order that are hashed; if it changes, prepared files
  // already on disk are no longer found.
  EXPECT_EQ(logo_cache_key("logo.png", PaperWidth::mm80, LogoSize::medium),
            "14cb1f8c4e942310b518148714d28d485883eb8a49ad530459b2851045f9ca7c");
  EXPECT_NE(logo_cache_key("logo.png", PaperWidth::mm58, LogoSize::medium),
            logo_cache_key("logo.png", PaperWidth::mm80, LogoSize::medium));
}

TEST(Lanczos, KeepsSizeAndFlatColour) {
  RgbaImage ramp{4, 1, {0, 0, 0, 255, 80, 80, 80, 255, 160, 160, 160, 255, 240, 240, 240, 255}};
  // At equal size each output centre falls on a source centre, where the filter is 1 and
  // practically 0 at the other whole distances, so the pixels come back unchanged.
  EXPECT_EQ(resample_lanczos3(ramp, 4, 1).pixels, ramp.pixels);
  RgbaImage flat{50, 30, std::vector<std::uint8_t>(50 * 30 * 4, 77)};
  const RgbaImage small = resample_lanczos3(flat, 7, 5);
  // Neither size divides evenly and many taps are clipped at the borders, so this holds only if
  // the weights are normalised.
  EXPECT_EQ(small.pixels, std::vector<std::uint8_t>(7 * 5 * 4, 77));
  // A black-white step halves to a step, with ringing clamped to the range.
  RgbaImage step{8, 1, {}};
  for (int x = 0; x < 8; ++x)
    for (int c = 0; c < 4; ++c) step.pixels.push_back(c == 3 ? 255 : (x < 4 ? 0 : 255));
  const RgbaImage half = resample_lanczos3(step, 4, 1);
  // Index 0 is the red of the first pixel and 12 the red of the fourth. Small tolerances allow for
  // ringing that stays inside the byte range.
  EXPECT_LT(half.pixels[0], 10);
  EXPECT_GT(half.pixels[12], 245);
}

TEST(PrepareLogo, ScalesDithersAndPacks) {
  auto wide = prepare_logo_bitmap(bytes(png_file(1000, 200, 0)), PaperWidth::mm80, LogoSize::medium);
  ASSERT_TRUE(wide.ok());
  // The image is scaled to 374 x 75, and 374 dots need 47 bytes, as 46 hold just 368.
  EXPECT_EQ(wide.value().width_bytes, 47);
  EXPECT_EQ(wide.value().height, 75);
  // 374 black dots a row: 46 full bytes, then 6 dots of the last.
  EXPECT_EQ(wide.value().bytes[0], 0xFF);
  // The leftmost dot is the highest bit, so six black dots set the top six bits and the padding
  // stays white.
  EXPECT_EQ(wide.value().bytes[46], 0xFC);
  // Transparent pixels print white whatever their colour.
  auto clear = prepare_logo_bitmap(bytes(png_file(16, 4, 0, 0)), PaperWidth::mm58, LogoSize::small);
  ASSERT_TRUE(clear.ok());
  // An image of 16 x 4 fits the box and is not enlarged: two bytes a row, four rows.
  EXPECT_EQ(clear.value().bytes, std::vector<std::uint8_t>(2 * 4, 0));
}

TEST(PrepareLogo, RefusesWhatIsNotAnImageOrTooLarge) {
  auto text = prepare_logo_bitmap(bytes(std::string("<html>error</html>")), PaperWidth::mm80, LogoSize::small);
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error().message(), "Image processing error: The image format could not be determined");
  // The claim is 10,000,000,000 pixels against a limit of 40,000,000, and the expected message
  // shows that the header alone led to the refusal.
  auto huge = decode_image(bytes(png_header_claiming(100000, 100000)));
  ASSERT_FALSE(huge.ok());
  EXPECT_EQ(
      huge.error().message(),
      "Image processing error: The image is too large: 100000 x 100000 pixels exceeds the limit of 40000000 pixels");
  std::string cut = png_file(20, 20, 9);
  // Half the file still starts with the PNG signature, so the format is recognised and the failure
  // has to come from the decoding itself.
  cut.resize(cut.size() / 2);
  auto damaged = decode_image(bytes(cut));
  ASSERT_FALSE(damaged.ok());
  EXPECT_EQ(damaged.error().kind(), PrinterErrorKind::Image);
  // Begins like a JPEG but has no usable content after that, so here too recognition succeeds and
  // decoding must report the error.
  auto jpeg = decode_image(bytes(std::string("\xFF\xD8\xFF\xE0garbage", 10)));
  ASSERT_FALSE(jpeg.ok());
  EXPECT_EQ(jpeg.error().kind(), PrinterErrorKind::Image);
}

// Gives each test an empty cache folder, a server with one good logo of 100 x 40 black pixels, and
// a failure memory running on a clock set by hand.
class LogoCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep runs at the same time out of each other's folders.
    root_ = fs::temp_directory_path() / ("tivra-logo-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    auto cache = open_logo_cache(root_);
    ASSERT_TRUE(cache.ok());
    cache_ = cache.value();
    cache_.download.total_timeout = std::chrono::milliseconds(3000);
    // Replaces the memory the cache was opened with. The lambda holds its own shared pointer to
    // the time, so the clock stays valid for as long as any copy of the cache uses it.
    cache_.failures = std::make_shared<LogoFailures>(
        [now = now_] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(now->load())); });
    server_.answer("/logo.png", {200, png_file(100, 40, 0), ""});
  }
  void TearDown() override { fs::remove_all(root_); }
  std::size_t files() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(cache_.folder), fs::directory_iterator{}));
  }
  // Names the file through logo_cache_key, the same way the cache does, so a test can damage
  // exactly the file that will be read next.
  fs::path bin_for(const std::string& url, PaperWidth p, LogoSize s) const {
    return cache_.folder / (logo_cache_key(url, p, s) + ".bin");
  }

  void advance(std::chrono::milliseconds by) { *now_ += by.count(); }

  fs::path root_;
  LogoCache cache_;
  testing::LogoServer server_;
  std::shared_ptr<std::atomic<std::int64_t>> now_ = std::make_shared<std::atomic<std::int64_t>>(0);
};

TEST_F(LogoCacheTest, OpenCreatesTheFolderAndReportsFailure) {
  EXPECT_EQ(cache_.folder, root_ / "cache" / "logos");
  EXPECT_TRUE(fs::is_directory(cache_.folder));
  std::ofstream(root_ / "plain-file") << "x";
  // A plain file stands where a parent folder is needed, so the folders below it cannot be
  // created.
  auto refused = open_logo_cache(root_ / "plain-file");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind(), PrinterErrorKind::Io);
}

TEST_F(LogoCacheTest, DownloadsOncePreparesOncePerPaperAndSize) {
  const std::string url = server_.url("/logo.png");
  auto first = load_receipt_logo(cache_, url, PaperWidth::mm80, LogoSize::small);
  ASSERT_TRUE(first.ok()) << first.error().message();
  EXPECT_EQ(server_.requests(), 1);
  EXPECT_EQ(files(), 2u);  // the source and one prepared file
  auto second = load_receipt_logo(cache_, url, PaperWidth::mm80, LogoSize::small);
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(second.value().bytes, first.value().bytes);
  EXPECT_EQ(server_.requests(), 1);
  // Another paper and size has another key and so a new prepared file, but it is built from the
  // source already stored, without a request.
  auto other = load_receipt_logo(cache_, url, PaperWidth::mm58, LogoSize::large);
  ASSERT_TRUE(other.ok());
  EXPECT_EQ(server_.requests(), 1);
  EXPECT_EQ(files(), 3u);
}

TEST_F(LogoCacheTest, DamagedPreparedFilesAreRebuilt) {
  const std::string url = server_.url("/logo.png");
  ASSERT_TRUE(load_receipt_logo(cache_, url, PaperWidth::mm80, LogoSize::small).ok());
  const fs::path bin = bin_for(url, PaperWidth::mm80, LogoSize::small);
  const auto good_size = fs::file_size(bin);
  // Both headers promise 2 x 3 = 6 bytes of rows. The first file has none and fails the minimum
  // size; the second has one and fails the comparison with the header.
  for (std::string damaged : {std::string("\x02\x00\x03\x00", 4), std::string("\x02\x00\x03\x00\xFF", 5)}) {
    std::ofstream(bin, std::ios::binary | std::ios::trunc) << damaged;
    auto again = load_receipt_logo(cache_, url, PaperWidth::mm80, LogoSize::small);
    ASSERT_TRUE(again.ok());
    // 100 dots need 13 bytes; a 2 here would mean that the damaged header had been believed.
    EXPECT_EQ(again.value().width_bytes, 13);
    EXPECT_EQ(fs::file_size(bin), good_size);
  }
  EXPECT_EQ(server_.requests(), 1);  // rebuilt from the kept source
}

TEST_F(LogoCacheTest, FailedDownloadsKeepNothing) {
  // Low enough to refuse the 5000 bytes of "/big", while the short page still arrives in full and
  // fails later, as an image.
  cache_.download.max_bytes = 1000;
  server_.answer("/page", {200, "<html>we moved</html>", ""});
  server_.answer("/big", {200, std::string(5000, 'x'), ""});
  // The server may redirect, but the redirect leads to a protocol that is not allowed, so it has
  // to end as a network error.
  server_.answer("/to-file", {302, "", "Location: file:///etc/hostname\r\n"});
  struct Case {
    std::string url;
    std::string message;
  };
  // An empty message marks cases whose wording comes from libcurl and may vary; for these just the
  // error kind is compared.
  const Case cases[] = {
      {server_.url("/missing"), "Network error: the server answered with status 404"},
      {server_.url("/page"), "Image processing error: The image format could not be determined"},
      {server_.url("/big"), "Network error: the image is larger than 1000 bytes"},
      {"file:///etc/hostname", ""},
      {server_.url("/to-file"), ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    auto result = load_receipt_logo(cache_, c.url, PaperWidth::mm80, LogoSize::small);
    ASSERT_FALSE(result.ok()) << c.url;
    if (!c.message.empty()) EXPECT_EQ(result.error().message(), c.message) << c.url;
    else EXPECT_EQ(result.error().kind(), PrinterErrorKind::Network) << c.url;
    EXPECT_EQ(files(), 0u) << c.url;
  }
  // The error page was not kept: once its failure is no longer remembered,
  // a print asks again.
  advance(logo_failure_hold);
  const int before = server_.requests();
  (void)load_receipt_logo(cache_, server_.url("/page"), PaperWidth::mm80, LogoSize::small);
  EXPECT_EQ(server_.requests(), before + 1);
}

// A failed address is left alone for a while: each receipt meanwhile prints
// without the logo at once, and none waits for the host again.
TEST_F(LogoCacheTest, AFailedAddressIsNotAskedAgainForAWhile) {
  server_.answer("/page", {200, "<html>we moved</html>", ""});
  const std::string good = server_.url("/logo.png");
  for (const std::string& url : {server_.url("/missing"), server_.url("/page")}) {
    SCOPED_TRACE(url);
    const int before = server_.requests();
    auto first = load_receipt_logo(cache_, url, PaperWidth::mm80, LogoSize::small);
    ASSERT_FALSE(first.ok());
    EXPECT_EQ(server_.requests(), before + 1);
    // One millisecond before the end the failure must still hold. The next call uses another paper
    // and size to show that the hold belongs to the address, not to the prepared variant.
    advance(logo_failure_hold - std::chrono::milliseconds(1));
    auto again = load_receipt_logo(cache_, url, PaperWidth::mm58, LogoSize::large);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().kind(), first.error().kind());
    // The remaining millisecond is shown as 1 s, and the original message stays in front of the
    // added note.
    EXPECT_EQ(again.error().message(), first.error().message() + " (the last download failed; asked again in 1 s)");
    EXPECT_EQ(server_.requests(), before + 1);
    // Another address is not held back.
    ASSERT_TRUE(load_receipt_logo(cache_, good, PaperWidth::mm80, LogoSize::small).ok());
    advance(std::chrono::milliseconds(1));
    // Taken after the good logo was loaded, because its first load makes a request of its own.
    const int held = server_.requests();
    (void)load_receipt_logo(cache_, url, PaperWidth::mm80, LogoSize::small);
    EXPECT_EQ(server_.requests(), held + 1);
  }
  // Once the address serves an image, it loads and its failure is forgotten.
  const std::string fixed = server_.url("/page");
  server_.answer("/page", {200, png_file(100, 40, 0), ""});
  // The last request in the loop failed again and started a new hold for this address, so a full
  // one has to pass.
  advance(logo_failure_hold);
  ASSERT_TRUE(load_receipt_logo(cache_, fixed, PaperWidth::mm80, LogoSize::small).ok());
}

TEST(LogoFailuresKept, TheOldestFailureMakesRoomForANewOne) {
  std::int64_t now = 0;
  LogoFailures failures([&] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(now)); });
  // Runs one step past the limit: 33 failures for 32 places, so the last one pushes out exactly
  // one.
  for (std::size_t i = 0; i <= logo_failures_kept; ++i) {
    failures.remember("https://shop.example/logo-" + std::to_string(i), PrinterError::network("refused"));
    // Gives each failure its own time, so which is the oldest is not in doubt. The 33 ms in total
    // stay far inside the hold, so a lost entry was pushed out, not expired.
    ++now;
  }
  EXPECT_FALSE(failures.recent("https://shop.example/logo-0"));
  EXPECT_TRUE(failures.recent("https://shop.example/logo-1"));
  EXPECT_TRUE(failures.recent("https://shop.example/logo-" + std::to_string(logo_failures_kept)));
}

TEST_F(LogoCacheTest, ReceiptsWithoutALogoTouchNothing) {
  ReceiptPayload receipt;
  ReceiptTemplateConfig config;
  // The paper width keeps its default; a logo of 100 x 40 fits the medium box on 58 mm and on 80
  // mm paper, so the expected width is the same.
  config.showLogo = true;
  config.logoUrl = server_.url("/logo.png");
  config.logoSize = LogoSize::medium;
  // Each variant differs from the working setup in one point, so the result can be put down to
  // that point alone.
  ReceiptTemplateConfig off = config;
  off.showLogo = false;
  ReceiptTemplateConfig no_url = config;
  no_url.logoUrl.reset();
  ReceiptPayload hidden = receipt;
  hidden.hiddenSections = {"logo"};
  EXPECT_FALSE(load_logo_bitmap(cache_, receipt, off).has_value());
  EXPECT_FALSE(load_logo_bitmap(cache_, receipt, no_url).has_value());
  EXPECT_FALSE(load_logo_bitmap(cache_, hidden, config).has_value());
  // Checked before the working case below, which does download and would hide an earlier request.
  EXPECT_EQ(server_.requests(), 0);
  EXPECT_EQ(files(), 0u);
  auto logo = load_logo_bitmap(cache_, receipt, config);
  ASSERT_TRUE(logo.has_value());
  EXPECT_EQ(logo->width_bytes, (100 + 7) / 8);
  // A failure gives no logo rather than an error.
  config.logoUrl = server_.url("/missing");
  EXPECT_FALSE(load_logo_bitmap(cache_, receipt, config).has_value());
}

}  // namespace
}  // namespace tivra::printing
