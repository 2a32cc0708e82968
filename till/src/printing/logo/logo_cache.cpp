/*
 * Turns a logo address into a printable one-bit bitmap, keeping results on disk. load_logo_bitmap
 * decides whether a receipt wants a logo and hands over to load_receipt_logo, which tries the
 * prepared file, then the stored source image, then the network. Whatever image it gets goes
 * through prepare_logo_bitmap, and the result is written back for the next receipt. Recent
 * failures are shared through the cache's LogoFailures, which is consulted just before a download.
 */
#include "printing/logo/logo_cache.h"

#include <openssl/evp.h>

#include <cmath>
#include <system_error>

#include "core/log.h"
#include "platform/atomic_file.h"
#include "printing/logo/image_decode.h"
#include "printing/logo/lanczos.h"

namespace tivra::printing {

namespace {

constexpr const char* commands_log_target = "tivra_pos_lib::printing::commands";

// Writes two hex digits per digest byte, high half first: byte 0xAF becomes "af". The 32 bytes of
// SHA-256 give 64 characters, which are used as file names.
std::string sha256_hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < length; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

char size_letter(LogoSize size) {
  switch (size) {
    case LogoSize::small:
      return 's';
    case LogoSize::medium:
      return 'm';
    case LogoSize::large:
      return 'l';
  }
  return 's';
}

// A prepared file whose rows do not match its header is a miss, so a file
// cut short by a crash (or written by hand) is rebuilt, not printed.
std::optional<MonoBitmap> read_prepared(const std::filesystem::path& path) {
  auto content = platform::read_file(path);
  // Four bytes are the header alone, so a file of that size or less holds no rows and counts as a
  // miss.
  if (!content || content->size() <= 4) return std::nullopt;
  const auto* b = reinterpret_cast<const std::uint8_t*>(content->data());
  MonoBitmap bitmap;
  // Put together byte by byte, so the result does not depend on the machine's byte order: 0x2F
  // then 0x00 reads as 47.
  bitmap.width_bytes = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  bitmap.height = static_cast<std::uint16_t>(b[2] | (b[3] << 8));
  // A bitmap 13 bytes wide and 40 rows high needs exactly 520 bytes after the header; a longer
  // file is rejected just like a shorter one.
  if (content->size() - 4 != std::size_t{bitmap.width_bytes} * bitmap.height) return std::nullopt;
  bitmap.bytes.assign(b + 4, b + content->size());
  return bitmap;
}

// The counterpart of read_prepared: the header layout must change in both together.
std::string prepared_file(const MonoBitmap& bitmap) {
  std::string out;
  out.reserve(4 + bitmap.bytes.size());
  out += static_cast<char>(bitmap.width_bytes & 0xFF);
  out += static_cast<char>(bitmap.width_bytes >> 8);
  out += static_cast<char>(bitmap.height & 0xFF);
  out += static_cast<char>(bitmap.height >> 8);
  out.append(reinterpret_cast<const char*>(bitmap.bytes.data()), bitmap.bytes.size());
  return out;
}

std::uint32_t round_half_away(double v) { return static_cast<std::uint32_t>(std::max(1.0, std::round(v))); }

}  // namespace

Outcome<LogoCache> open_logo_cache(const std::filesystem::path& app_data_folder) {
  LogoCache cache;
  cache.folder = app_data_folder / "cache" / "logos";
  std::error_code ec;
  // A folder that already exists is not an error here, so opening the cache again on later starts
  // succeeds.
  std::filesystem::create_directories(cache.folder, ec);
  if (ec) return PrinterError::io(ec.message());
  return cache;
}

std::string logo_cache_key(std::string_view logo_url, PaperWidth paper, LogoSize size) {
  std::string text(logo_url);
  text += paper == PaperWidth::mm58 ? "58mm" : "80mm";
  text += size_letter(size);
  // Part of the hashed text, so changing it makes earlier prepared files miss and be rebuilt.
  // Stored sources are named from the address alone and stay usable. Change it whenever the same
  // image should give different dots or a different file layout.
  text += "v3";
  return sha256_hex(text);
}

// Fractions of a dot are cut off: 80 mm paper has 576 dots, and 576 x 0.65 = 374.4 gives 374.
std::pair<std::uint32_t, std::uint32_t> logo_box(PaperWidth paper, LogoSize size) {
  const double w = paper_width_dots(paper);
  switch (size) {
    case LogoSize::small:
      return {static_cast<std::uint32_t>(w * 0.5), 80};
    case LogoSize::medium:
      return {static_cast<std::uint32_t>(w * 0.65), 120};
    case LogoSize::large:
      return {static_cast<std::uint32_t>(w * 0.8), 160};
  }
  return {0, 0};
}

std::pair<std::uint32_t, std::uint32_t> logo_target_size(std::uint32_t w, std::uint32_t h, PaperWidth paper,
                                                         LogoSize size) {
  if (w == 0 || h == 0) return {0, 0};
  const auto [box_w, box_h] = logo_box(paper, size);
  // The tighter side decides and 1.0 prevents enlarging. An image of 1000 x 200 in a box of 374 x
  // 120 has the ratios 0.374 and 0.6, so it becomes 374 x 75 (74.8 rounded).
  const double s = std::min({static_cast<double>(box_w) / w, static_cast<double>(box_h) / h, 1.0});
  return {round_half_away(w * s), round_half_away(h * s)};
}

// Dithering has to follow scaling: the dots must match the printer's one to one, and resampling
// afterwards would blur them back into greys.
Outcome<MonoBitmap> prepare_logo_bitmap(std::span<const std::uint8_t> image, PaperWidth paper, LogoSize size) {
  auto decoded = decode_image(image);
  if (!decoded) return decoded.error();
  const auto [tw, th] = logo_target_size(decoded.value().width, decoded.value().height, paper, size);
  const RgbaImage scaled = resample_lanczos3(decoded.value(), tw, th);
  const std::vector<std::uint8_t> grey = rgba_buffer_to_grey(scaled.pixels);
  return pack_1bpp(dither_floyd_steinberg(grey, tw, th), tw, th);
}

Outcome<MonoBitmap> load_receipt_logo(const LogoCache& cache, const std::string& logo_url, PaperWidth paper,
                                      LogoSize size) {
  const std::filesystem::path prepared_path = cache.folder / (logo_cache_key(logo_url, paper, size) + ".bin");
  if (auto prepared = read_prepared(prepared_path)) return std::move(*prepared);

  // Named from the address without paper or size, so one download serves all the variants prepared
  // from it.
  const std::filesystem::path source_path = cache.folder / (sha256_hex(logo_url) + ".orig");
  std::vector<std::uint8_t> image;
  bool downloaded = false;
  if (auto source = platform::read_file(source_path)) {
    image.assign(source->begin(), source->end());
  } else {
    // Asked only when no source is on disk, so a remembered failure does not hold back a logo that
    // can be built from stored files.
    if (auto failed = cache.failures->recent(logo_url)) return std::move(*failed);
    auto body = download_logo(logo_url, cache.download);
    if (!body) {
      cache.failures->remember(logo_url, body.error());
      return body.error();
    }
    image = std::move(body).value();
    downloaded = true;
  }
  auto bitmap = prepare_logo_bitmap(image, paper, size);
  if (!bitmap) {
    // Bytes that arrived but are no image count as a failed download too. A stored source that
    // fails to decode cost no request, so it is not remembered.
    if (downloaded) cache.failures->remember(logo_url, bitmap.error());
    return bitmap.error();
  }
  if (downloaded) cache.failures->forget(logo_url);
  // The source is kept only once it has proved to be an image: an error page
  // must not stand in for the logo until someone deletes it by hand.
  if (downloaded) {
    const std::string_view bytes(reinterpret_cast<const char*>(image.data()), image.size());
    if (auto written = platform::write_file_atomic(source_path, bytes); !written)
      return PrinterError::io(written.error().message());
  }
  (void)platform::write_file_atomic(prepared_path, prepared_file(bitmap.value()));
  return bitmap;
}

std::optional<MonoBitmap> load_logo_bitmap(const LogoCache& cache, const ReceiptPayload& receipt,
                                           const ReceiptTemplateConfig& config) {
  const bool hidden =
      std::find(receipt.hiddenSections.begin(), receipt.hiddenSections.end(), "logo") != receipt.hiddenSections.end();
  // The address is tested last but before it is dereferenced below; a receipt without a logo
  // touches neither disk nor network.
  if (!config.showLogo || hidden || !config.logoUrl) return std::nullopt;
  auto logo = load_receipt_logo(cache, *config.logoUrl, config.paperWidth, config.logoSize);
  if (!logo) {
    log::warn(commands_log_target, "Logo printing failed, skipping: " + logo.error().message());
    return std::nullopt;
  }
  return std::move(logo).value();
}

}  // namespace tivra::printing
