// The one download of a logo image: HTTP or HTTPS only (redirects too), a
// connect and a total time limit, a size limit, and only 2xx answers count.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "printing/errors/outcome.h"

namespace tivra::printing {

struct DownloadLimits {
  std::chrono::milliseconds connect_timeout{5000};
  std::chrono::milliseconds total_timeout{15000};
  std::size_t max_bytes = 10 * 1024 * 1024;
  long max_redirects = 5;
};

// The answer body, or a Network error with the client's description.
Outcome<std::vector<std::uint8_t>> download_logo(const std::string& url, const DownloadLimits& limits = {});

}  // namespace tivra::printing
