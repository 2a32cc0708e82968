/*
 * Downloads one address into memory with libcurl, following redirects itself so that each target
 * passes the address check before it is asked. http_get keeps one curl handle, one header list and
 * one deadline for the whole chain and gives each hop a fresh Transfer. While one_request runs,
 * curl calls the header, body and progress callbacks, which fill that Transfer or note in it why
 * they ended the download. one_request then returns the next address, or an empty string when the
 * answer is final. An answer outside 2xx is still a result, so callers must look at its status.
 */
#include "net/http_get.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <mutex>

namespace tivra::safe_update {

namespace {

using Clock = std::chrono::steady_clock;

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Both public functions call this before any other curl call; call_once makes a second thread wait
// until the set-up is finished.
void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return out;
}

// curl hands over header lines with their line ending, hence CR and LF at the back.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// from_chars takes no plus sign, so one is dropped first. The whole text must be a number: "
// 1024\r\n" gives 1024, while "12a", "-5", an empty text or a value above 64 bits gives none.
std::optional<std::uint64_t> decimal(std::string_view s) {
  s = trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  std::uint64_t v = 0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// Expects a lower-cased host, with an IPv6 address in brackets as curl's URL parser returns it. A
// dotted IPv4 address whose first number is 127 counts; a name that merely starts with 127 does
// not parse.
bool is_loopback_host(const std::string& host) {
  if (host == "localhost" || host == "[::1]") return true;
  in_addr v4{};
  return inet_pton(AF_INET, host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

// Fills in for a status line without a phrase, since HTTP/2 answers have none.
std::string usual_reason(long status) {
  switch (status) {
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 408:
      return "Request Timeout";
    case 410:
      return "Gone";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    default:
      return "";
  }
}

// What one request of the chain learns while it runs.
struct Transfer {
  // Borrowed, like the callback and the handle below: http_get's caller or http_get itself keeps
  // them alive longer than the Transfer.
  const HttpLimits* limits = nullptr;
  const OnChunk* on_chunk = nullptr;
  CURL* curl = nullptr;
  long status = 0;
  std::string reason;
  std::optional<std::uint64_t> content_length;
  std::vector<std::uint8_t> body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<HttpError> stopped;  // why a callback ended the transfer
  // The start of the current stall window and what had arrived by then: the
  // window starts again once the floor's worth for a whole window is in.
  Clock::time_point window_start = Clock::now();
  curl_off_t window_received = 0;

  bool success_status() const { return status >= 200 && status <= 299; }
};

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {  // a new answer (after a 100 Continue, say)
    const std::size_t first = line.find(' ');
    const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    // "HTTP/1.1 404 Not Found" has its first two spaces at 8 and 12, giving 404 and "Not Found"; a
    // status that is no number becomes 0.
    t->status = first == std::string_view::npos ? 0 : static_cast<long>(decimal(line.substr(first + 1, 3)).value_or(0));
    t->reason = second == std::string_view::npos ? "" : std::string(trim(line.substr(second + 1)));
    // The fields of an interim answer must not be taken for those of the final one.
    t->content_length.reset();
    t->headers.clear();
  } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
    std::string name = lower(trim(line.substr(0, colon)));
    if (name == "content-length") t->content_length = decimal(line.substr(colon + 1));
    t->headers.emplace_back(std::move(name), std::string(trim(line.substr(colon + 1))));
  }
  // Any other count would make curl abort the transfer.
  return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (!t->success_status()) return n;  // a redirect's or an error's body is not kept
  const std::uint64_t cap = t->limits->max_bytes;
  // An announced length over the cap ends the download at its first piece. Otherwise the total is
  // tested before the piece is stored, so the body stays within the cap: with a cap of 100 and 90
  // stored, a piece of 20 is refused.
  if ((t->content_length && *t->content_length > cap) || t->body.size() + n > cap) {
    t->stopped = HttpError{HttpError::Kind::too_large,
                           fmt::format("the download is larger than the {} bytes an update may have", cap)};
    return 0;
  }
  t->body.insert(t->body.end(), data, data + n);
  // The default callback is empty, and calling an empty std::function would throw.
  if (*t->on_chunk) (*t->on_chunk)(n, t->content_length);
  return n;
}

// The bytes the floor asks for within one stall window.
curl_off_t floor_for_window(const HttpLimits& limits) {
  // 1024 bytes a second over 30,000 ms asks for 30,720 bytes.
  const auto bytes = limits.floor_bytes_per_second * static_cast<std::uint64_t>(limits.stall.count()) / 1000;
  // Without the minimum of 1, a floor of 0 would be met by silence and the window would restart at
  // each call.
  return static_cast<curl_off_t>(std::max<std::uint64_t>(bytes, 1));
}

// The stall limit by our own clock: curl's low-speed check averages over
// several seconds, so a silent server would be given more than the limit.
int on_progress(void* user, curl_off_t, curl_off_t now_received, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  const auto now = Clock::now();
  const curl_off_t arrived = now_received - t->window_received;
  // Tested before the clock, so a window whose share has arrived passes even when curl calls late.
  if (arrived >= floor_for_window(*t->limits)) {
    t->window_start = now;
    t->window_received = now_received;
    return 0;
  }
  if (now - t->window_start <= t->limits->stall) return 0;
  const auto ms = t->limits->stall.count();
  t->stopped =
      HttpError{HttpError::Kind::transfer, arrived == 0 ? fmt::format("no data arrived for {} ms", ms)
                                                        : fmt::format("less than {} bytes a second arrived for {} ms",
                                                                      t->limits->floor_bytes_per_second, ms)};
  return 1;
}

Expected<std::string, HttpError> one_request(const std::string& url, curl_slist* headers, Clock::time_point deadline,
                                             Transfer& t) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // A spent deadline must not reach curl, where a timeout of 0 means no limit.
  if (left.count() <= 0) return HttpError{HttpError::Kind::transfer, "the download took longer than its time limit"};
  char error_text[CURL_ERROR_SIZE] = {};
  CURL* c = t.curl;
  // Clears the last hop's options but keeps open connections for reuse, so each option has to be
  // set again below.
  curl_easy_reset(c);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // http_get has to check a redirect's target before it is asked.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps curl from using signals for its timeouts, which could disturb other threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "tivra/" TIVRA_VERSION);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.limits->stall.count()));
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  // What is left of the chain's deadline, not the full limit.
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  const CURLcode rc = curl_easy_perform(c);
  // Comes first because curl reports a callback's stop as a general abort or write error, and the
  // exact reason would be lost.
  if (t.stopped) return *t.stopped;
  if (rc != CURLE_OK)
    return HttpError{HttpError::Kind::transfer, error_text[0] != '\0' ? error_text : curl_easy_strerror(rc)};
  char* next = nullptr;
  // curl resolves a relative target against the current address and owns the string, so it is
  // copied below. A 3xx answer without a target gives an empty string and counts as final.
  curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &next);
  return std::string(next != nullptr && t.status >= 300 && t.status <= 399 ? next : "");
}

}  // namespace

Result<void> check_update_address(std::string_view url) {
  init_curl_once();
  std::unique_ptr<CURLU, CurlDeleter> u(curl_url());
  const std::string text(url);
  // With flags of 0 a missing scheme is an error, not something curl fills in.
  if (!u || curl_url_set(u.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
    return error(fmt::format("{} is not an address the updater can use", url));
  char* scheme = nullptr;
  char* host = nullptr;
  curl_url_get(u.get(), CURLUPART_SCHEME, &scheme, 0);
  curl_url_get(u.get(), CURLUPART_HOST, &host, 0);
  const std::string s = scheme ? lower(scheme) : "";
  const std::string h = host ? lower(host) : "";
  curl_free(scheme);
  curl_free(host);
  if (s == "https" && !h.empty()) return {};
  if (s == "http" && is_loopback_host(h)) return {};
  return error(fmt::format("{} is not an https address; the updater uses https only", url));
}

Expected<HttpAnswer, HttpError> http_get(const std::string& url, const std::vector<std::string>& headers,
                                         const HttpLimits& limits, const OnChunk& on_chunk) {
  init_curl_once();
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return HttpError{HttpError::Kind::transfer, "the HTTP client could not start"};
  std::unique_ptr<curl_slist, CurlDeleter> header_list;
  for (const auto& h : headers) header_list.reset(curl_slist_append(header_list.release(), h.c_str()));
  // Redirects share this one deadline; a new hop gets no new time.
  const auto deadline = Clock::now() + limits.overall;
  std::string address = url;
  for (int hop = 0;; ++hop) {
    if (auto allowed = check_update_address(address); !allowed)
      return HttpError{HttpError::Kind::address, allowed.error().message()};
    Transfer t{.limits = &limits, .on_chunk = &on_chunk, .curl = curl.get()};
    auto next = one_request(address, header_list.get(), deadline, t);
    if (!next) return std::move(next).take_error();
    if (next->empty()) {
      // Catches a length that curl does not enforce, such as a Content-Length sent beside chunked
      // encoding: 100 bytes announced and 80 received is refused.
      if (t.success_status() && t.content_length && *t.content_length != t.body.size())
        return HttpError{HttpError::Kind::wrong_size,
                         fmt::format("the server announced {} bytes but sent {}", *t.content_length, t.body.size())};
      if (t.reason.empty()) t.reason = usual_reason(t.status);
      return HttpAnswer{t.status, std::move(t.reason), t.content_length, std::move(t.body), std::move(t.headers)};
    }
    // hop starts at 0, so a limit of 5 allows six requests; a redirect from the sixth is refused.
    if (hop >= limits.max_redirects)
      return HttpError{HttpError::Kind::transfer, fmt::format("more than {} redirects", limits.max_redirects)};
    address = std::move(*next);
  }
}

}  // namespace tivra::safe_update
