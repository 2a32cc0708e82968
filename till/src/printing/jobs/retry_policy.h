// Which failed print attempts are tried again, and after how long: decided by
// the kind of the PrinterError alone.
#pragma once

#include <chrono>
#include <cstdint>

#include "printing/errors/printer_error.h"

namespace tivra::printing {

struct RetryPolicy {
  std::uint64_t base_delay_ms = 0;
  std::uint8_t max_retries = 0;
  bool exponential = false;

  bool operator==(const RetryPolicy&) const = default;
};

RetryPolicy retry_policy_for(const PrinterError& error);

// The wait after the attempt with index `attempt` (from 0).
std::chrono::milliseconds retry_wait(const RetryPolicy& policy, std::uint32_t attempt);

}  // namespace tivra::printing
