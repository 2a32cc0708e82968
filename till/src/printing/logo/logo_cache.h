// The logo cache: the shop's logo downloaded once per address and prepared
// once per paper width and logo size, kept as files in "cache/logos" under
// the till's data folder. "<key>.bin" holds a prepared bitmap (u16 LE
// width_bytes, u16 LE height, the rows); "<sha256 of address>.orig" the
// downloaded image.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "printing/bitmap/mono_bitmap.h"
#include "printing/errors/outcome.h"
#include "printing/logo/logo_download.h"
#include "printing/logo/logo_failures.h"
#include "printing/records/enums.h"
#include "printing/records/receipt.h"

namespace tivra::printing {

struct LogoCache {
  std::filesystem::path folder;
  DownloadLimits download;  // the limits every logo download runs under
  // Addresses whose download failed a moment ago, shared by every copy.
  std::shared_ptr<LogoFailures> failures = std::make_shared<LogoFailures>();
};

// Creates "cache/logos" (and its parents) under the data folder. Fails with
// an Io error carrying the file system's message.
Outcome<LogoCache> open_logo_cache(const std::filesystem::path& app_data_folder);

// Lower-case hex SHA-256 of the address followed by "58mm"/"80mm", "s"/"m"/"l"
// and "v3".
std::string logo_cache_key(std::string_view logo_url, PaperWidth paper, LogoSize size);

// The box a logo must fit on that paper: (width, height) in dots.
std::pair<std::uint32_t, std::uint32_t> logo_box(PaperWidth paper, LogoSize size);
// The size an image of w x h is scaled to: never enlarged, at least 1 x 1
// (0 x 0 for an empty image).
std::pair<std::uint32_t, std::uint32_t> logo_target_size(std::uint32_t w, std::uint32_t h, PaperWidth paper,
                                                         LogoSize size);

// Decode, scale into the box with Lanczos-3, grey, Floyd-Steinberg, pack.
Outcome<MonoBitmap> prepare_logo_bitmap(std::span<const std::uint8_t> image, PaperWidth paper, LogoSize size);

// The prepared bitmap of a logo: from its prepared file, else from its
// source image, else downloaded (and the source kept only when it decodes).
// A download that failed, or brought no image, is not tried again for that
// address while its failure is remembered.
Outcome<MonoBitmap> load_receipt_logo(const LogoCache& cache, const std::string& logo_url, PaperWidth paper,
                                      LogoSize size);

// The receipt's logo when the template shows one and the receipt does not
// hide it; failures are logged as a warning and give none.
std::optional<MonoBitmap> load_logo_bitmap(const LogoCache& cache, const ReceiptPayload& receipt,
                                           const ReceiptTemplateConfig& config);

}  // namespace tivra::printing
