/*
 * Writes a decoded job to disk as a greyscale PNG of the paper and a JSON summary. write_job_files
 * names the pair after the job number, writes the picture, then the summary. Each file is built
 * under a ".partial" name and renamed when complete, so a reader waiting for the final name does
 * not find half a file.
 */
#include "job_files.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

namespace vprinter {

namespace {

// Job text may hold any bytes; the summary stays valid JSON.
std::string printable(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    // Control bytes become visible escapes, so an ESC in barcode data shows as \x1B. Bytes from
    // 0x80 up pass through, as they may be UTF-8.
    if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

std::string job_summary_json(const DecodedJob& job, int number) {
  nlohmann::ordered_json j;
  j["job"] = number;
  j["bytes"] = job.bytes;
  j["leadingZeros"] = job.leading_zeros;
  j["paperDots"] = job.paper.width;
  j["heightDots"] = job.paper.height;
  j["initialisations"] = job.initialisations;
  j["rasterBands"] = job.raster_bands;
  j["feeds"] = job.feeds;
  j["cuts"] = job.cuts;
  j["drawerKicks"] = job.drawer_kicks;
  j["barcodes"] = nlohmann::ordered_json::array();
  for (const Barcode& b : job.barcodes)
    j["barcodes"].push_back({{"symbology", b.symbology}, {"data", printable(b.data)}});
  j["textLines"] = nlohmann::ordered_json::array();
  for (const std::string& t : job.text_lines) j["textLines"].push_back(printable(t));
  j["statusRequests"] = job.status_requests;
  j["events"] = nlohmann::ordered_json::array();
  for (const std::string& e : job.events) j["events"].push_back(printable(e));
  j["problems"] = job.problems;
  // With the replace handler, bytes that are not valid UTF-8 become U+FFFD; the default handler
  // would throw.
  return j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

bool write_png(const std::filesystem::path& path, const Paper& paper, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = paper.width;
  // A PNG cannot have zero rows, so a job that left the paper empty is saved as one white row,
  // which the resize below supplies.
  image.height = std::max<std::uint32_t>(1, paper.height);
  image.format = PNG_FORMAT_GRAY;
  std::vector<std::uint8_t> dots = paper.dots;
  dots.resize(static_cast<std::size_t>(image.width) * image.height, 255);
  const std::string tmp = path.string() + ".partial";
  if (!png_image_write_to_file(&image, tmp.c_str(), 0, dots.data(), 0, nullptr)) {
    error = std::string("cannot write ") + tmp + ": " + image.message;
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) error = ec.message();
  return !ec;
}

bool write_job_files(const std::filesystem::path& folder, int number, const DecodedJob& job, std::string& error) {
  char stem[32];
  std::snprintf(stem, sizeof stem, "job-%04d", number);
  // The picture goes first, so once the summary appears under its final name the picture is
  // already there.
  if (!write_png(folder / (std::string(stem) + ".png"), job.paper, error)) return false;
  const std::filesystem::path json = folder / (std::string(stem) + ".json");
  std::ofstream out(json.string() + ".partial", std::ios::binary | std::ios::trunc);
  out << job_summary_json(job, number);
  out.close();
  // Tested after close, since buffered bytes may fail to reach the disk only then.
  if (!out) {
    error = "cannot write " + json.string();
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(json.string() + ".partial", json, ec);
  if (ec) error = ec.message();
  return !ec;
}

}  // namespace vprinter
