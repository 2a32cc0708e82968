/*
 * Fetches one address into memory with libcurl, blocking the caller until the transfer ends or a
 * limit stops it. download_logo sets up a fresh handle per call and libcurl passes the received
 * blocks to collect, which gathers them in a Body on the caller's stack. Afterwards the outcome is
 * judged in order: size, transfer error, HTTP status.
 */
#include "printing/logo/logo_download.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace tivra::printing {

namespace {

struct Body {
  std::vector<std::uint8_t> bytes;
  std::size_t limit = 0;
  bool too_large = false;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  const std::size_t n = size * count;
  // The block that would pass the limit is refused whole: with a limit of 1000 and 600 bytes held,
  // a block of 500 leaves 600 and ends the transfer.
  if (body->bytes.size() + n > body->limit) {
    body->too_large = true;
    return 0;  // makes the transfer fail
  }
  body->bytes.insert(body->bytes.end(), data, data + n);
  return n;
}

}  // namespace

Outcome<std::vector<std::uint8_t>> download_logo(const std::string& url, const DownloadLimits& limits) {
  static std::once_flag global;
  // libcurl's global setup has to be done once before handles are made, even when several threads
  // download at the same time.
  std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return PrinterError::network("the HTTP client could not be created");
  Body body;
  body.limit = limits.max_bytes;
  char error_text[CURL_ERROR_SIZE] = {0};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, limits.max_redirects);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect_timeout.count()));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total_timeout.count()));
  // Stops early when the server announces its size; collect covers answers that give no length.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
  // Keeps libcurl from using signals for its timeouts, which is unsuitable in a program with
  // several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
  const CURLcode code = curl_easy_perform(c);
  // Tested before the general error, because a stop by collect reaches here as a plain write error
  // that says nothing about the size.
  if (body.too_large || code == CURLE_FILESIZE_EXCEEDED)
    return PrinterError::network("the image is larger than " + std::to_string(limits.max_bytes) + " bytes");
  if (code != CURLE_OK)
    return PrinterError::network(error_text[0] != 0 ? std::string(error_text) : curl_easy_strerror(code));
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  // To libcurl a 404 is a completed transfer, so without this its error page would be returned as
  // the image.
  if (status < 200 || status > 299)
    return PrinterError::network("the server answered with status " + std::to_string(status));
  return std::move(body.bytes);
}

}  // namespace tivra::printing
