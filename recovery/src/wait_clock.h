// The monotonic clock and the pause of the tool's waiting loops, handed in
// so tests step time instead of sleeping.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace tivra::recovery {

struct WaitClock {
  std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
  std::function<void(std::chrono::milliseconds)> sleep;  // empty: the thread sleeps

  void pause(std::chrono::milliseconds d) const {
    if (sleep) sleep(d);
    else std::this_thread::sleep_for(d);
  }
};

}  // namespace tivra::recovery
