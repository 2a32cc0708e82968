// Time as the Bluetooth LE code sees it. The pauses it makes itself (the
// scan, the spacing of a write's pieces, the keep-alive interval, the
// reconnect delays) go through wait(); the time limits of the library's
// operations (connect, service discovery, each acknowledged piece, a read)
// through limit(). The real clock waits on steady timers and keeps every
// limit; tests put in a clock of their own, so that no test sleeps for the
// real seconds.
#pragma once

#include <asio/awaitable.hpp>
#include <chrono>
#include <memory>

namespace tivra::printing {

enum class BlePause { scan, piece_gap, keep_alive, reconnect };
enum class BleLimit { connect, services, piece_ack, subscribe, reply };

class BleClock {
 public:
  virtual ~BleClock() = default;
  // Waits `nominal` on the calling task. A wait raced against another
  // operation is cancelled when that one finishes first.
  virtual asio::awaitable<void> wait(BlePause pause, std::chrono::milliseconds nominal) = 0;
  // The limit given to an operation whose nominal limit is `nominal`.
  virtual std::chrono::milliseconds limit(BleLimit, std::chrono::milliseconds nominal) const { return nominal; }
};

std::shared_ptr<BleClock> real_ble_clock();

}  // namespace tivra::printing
