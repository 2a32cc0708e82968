// BleTransport: an open link to one Bluetooth LE receipt printer: the
// connected device, the characteristic that print data is written to, the
// one whose notifications carry the printer's answers (when the profile
// names one and the device offers it), and the packet size. It is opened by
// connect, tested by is_connected, carries data with write and read_byte,
// and ended by close.
//
// Links to one device share its connection: closing one never ends another
// (see BluezAdapter::hold). Dropping a link without closing it tells the
// device nothing.
#pragma once

#include <asio/awaitable.hpp>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "printing/ble/ble_adapter.h"
#include "printing/ble/ble_profiles.h"
#include "printing/ble/mailbox.h"
#include "printing/transport/ble_link_loan.h"

namespace tivra::printing {

inline constexpr std::chrono::milliseconds ble_connect_limit{10'000};
inline constexpr std::chrono::milliseconds ble_piece_limit{5'000};
inline constexpr std::chrono::milliseconds ble_piece_gap{10};
inline constexpr std::size_t ble_min_mtu = 20;

class BleTransport : public BleLinkLoan {
 public:
  // Opens a link to the device the adapter knows as `device_id` (exactly).
  // A connect that fails leaves the device as it found it: disconnected,
  // unless another link of the till holds it.
  static asio::awaitable<Outcome<std::shared_ptr<BleTransport>>> connect(BleAdapterState& state, std::string device_id,
                                                                         BleProfile profile);
  ~BleTransport() override;
  BleTransport(const BleTransport&) = delete;
  BleTransport& operator=(const BleTransport&) = delete;

  const std::string& device_id() const { return device_id_; }
  std::size_t mtu() const { return mtu_; }
  bool has_notify() const { return notify_.has_value(); }

  // Whether the device is connected now; a failure to ask counts as not.
  asio::awaitable<bool> is_connected();
  // Switches notifications off (when this link switched them on), then
  // disconnects; never fails. A closed link is not used again.
  asio::awaitable<void> close();
  // Writes in pieces of mtu - 3 bytes, each acknowledged within its limit.
  asio::awaitable<Outcome<void>> write(std::span<const std::uint8_t> bytes, std::uint64_t& acknowledged) override;
  asio::awaitable<Outcome<void>> write(std::span<const std::uint8_t> bytes);
  // The first byte of the next notification within `limit_ms`. Answers
  // that came since notifications were switched on (when the link opened)
  // wait here to be read.
  asio::awaitable<Outcome<std::uint8_t>> read_byte(std::uint64_t limit_ms) override;

 private:
  BleTransport(std::shared_ptr<BluezAdapter> adapter, std::shared_ptr<BleClock> clock, std::string device_id,
               std::string device_path, std::string write_path, std::optional<std::string> notify_path,
               std::size_t mtu);
  asio::awaitable<Outcome<void>> subscribe();
  std::string notify_hold() const { return "notify:" + *notify_; }

  const std::shared_ptr<BluezAdapter> adapter_;
  const std::shared_ptr<BleClock> clock_;
  const std::string device_id_;
  const std::string device_path_;
  const std::string write_path_;
  const std::optional<std::string> notify_;
  const std::size_t mtu_;

  using Notifications = Mailbox<std::vector<std::uint8_t>>;
  const std::shared_ptr<Notifications> notifications_;  // what came since notifications went on

  std::mutex mutex_;  // guards what follows; a job's reads and the manager's close may meet
  bool closed_ = false;
  bool holds_device_ = true;
  bool subscribed_ = false;
  std::unique_ptr<DbusConnection::Watch> watch_;
};

}  // namespace tivra::printing
