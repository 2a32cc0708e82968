// The logo addresses whose last download failed, remembered for a while so
// that a host that is down, slow or answering with no image does not cost
// every receipt another attempt (a download may take up to its whole time
// limit). Within the hold, a receipt of such an address prints without its
// logo at once; after it, the next receipt asks again. At most a few
// addresses are kept: the oldest failure makes room for a new one.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "printing/errors/printer_error.h"

namespace tivra::printing {

// How long a failed address is left alone: a logo is a nicety, and a shop
// whose network is back within a few minutes gets it on the next receipt.
inline constexpr std::chrono::minutes logo_failure_hold{5};
// A receipt template names one logo; a handful covers every template a till
// has seen, and no page can make the list grow without end.
inline constexpr std::size_t logo_failures_kept = 32;

class LogoFailures {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  explicit LogoFailures(
      Clock clock = [] { return std::chrono::steady_clock::now(); },
      std::chrono::milliseconds hold = logo_failure_hold);

  // The failure remembered for `url` while its hold lasts, worded for the log.
  std::optional<PrinterError> recent(const std::string& url);
  void remember(const std::string& url, const PrinterError& failure);
  void forget(const std::string& url);

 private:
  struct Failure {
    PrinterError error;
    std::chrono::steady_clock::time_point at;
  };

  Clock clock_;
  std::chrono::milliseconds hold_;
  std::mutex mutex_;
  std::map<std::string, Failure, std::less<>> failures_;
};

}  // namespace tivra::printing
