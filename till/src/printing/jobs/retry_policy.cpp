/*
 * Maps a printer error's retry class to a delay and retry limit, and works out each wait from
 * them.
 */
#include "printing/jobs/retry_policy.h"

#include <algorithm>

namespace tivra::printing {

RetryPolicy retry_policy_for(const PrinterError& error) {
  switch (error.retry_class()) {
    case RetryClass::transient:
      return {2000, 3, true};
    case RetryClass::busy:
      return {5000, 2, false};
    case RetryClass::none:
      break;
  }
  return {0, 0, false};
}

// With a 2000 ms base, attempts 0, 1 and 2 give 2000, 4000 and 8000; from attempt 4 on it stays at
// 32000.
std::chrono::milliseconds retry_wait(const RetryPolicy& policy, std::uint32_t attempt) {
  constexpr std::uint32_t highest_doubling = 4;
  const std::uint64_t ms =
      policy.exponential ? policy.base_delay_ms << std::min(attempt, highest_doubling) : policy.base_delay_ms;
  return std::chrono::milliseconds(ms);
}

}  // namespace tivra::printing
