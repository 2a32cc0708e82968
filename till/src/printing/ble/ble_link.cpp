/*
 * Opens, uses and ends one link to a printer over BlueZ. connect finds the device among those the
 * adapter knows, attaches to it and switches notifications on; write then sends the data in
 * pieces, while notifications gather in a mailbox that read_byte takes them from. The device and
 * its notifications are held in the adapter under separate keys, and, except in the destructor,
 * the matching D-Bus call is sent only when let_go returns true. Flags under mutex_ settle races
 * with close, and that mutex is not held across a co_await.
 */
#include "printing/ble/ble_link.h"

#include <fmt/format.h>

#include <algorithm>

namespace tivra::printing {

namespace {

// Answers that came and were not read yet; more are dropped.
constexpr std::size_t kept_notifications = 64;
// A read's limit beyond this is taken as this (about 24 days).
constexpr std::uint64_t longest_read_ms = 0x7FFFFFFF;

// The first pass also wants the profile's service, so that a device offering the UUID twice yields
// the one in the expected service. The result points into `all`, which must outlive it.
const BluezCharacteristic* find_write(const std::vector<BluezCharacteristic>& all, const BleProfile& profile) {
  for (const auto& c : all)
    if (c.uuid == profile.write_uuid && c.service_uuid == profile.service_uuid) return &c;
  // Some printers offer it under another service.
  for (const auto& c : all)
    if (c.uuid == profile.write_uuid) return &c;
  return nullptr;
}

// Matched by UUID alone, in the listed order. Without a match the link still opens, can write, and
// fails each read_byte.
const BluezCharacteristic* find_notify(const std::vector<BluezCharacteristic>& all, const BleProfile& profile) {
  if (!profile.notify_uuid) return nullptr;
  for (const auto& c : all)
    if (c.uuid == *profile.notify_uuid) return &c;
  return nullptr;
}

struct Attached {
  std::string write_path;
  std::optional<std::string> notify_path;
};

// Connects the device, waits for its services and finds the profile's
// characteristics on it.
asio::awaitable<Outcome<Attached>> attach(BluezAdapter& adapter, const BleClock& clock, const std::string& device,
                                          const BleProfile& profile) {
  auto connected = co_await adapter.connect(device, clock.limit(BleLimit::connect, ble_connect_limit));
  if (!connected) {
    // Only running out of time in this step becomes timeout(); the later steps report their
    // failures as ble errors.
    if (connected.error().timed_out) co_return PrinterError::timeout();
    co_return PrinterError::ble("Failed to connect: " + bluez_words(connected.error()));
  }
  auto resolved = co_await adapter.services_resolved(device, clock.limit(BleLimit::services, ble_connect_limit));
  if (!resolved) co_return PrinterError::ble("Failed to discover services: " + bluez_words(resolved.error()));
  auto listed = co_await adapter.characteristics(device);
  if (!listed) co_return PrinterError::ble("Failed to discover services: " + bluez_words(listed.error()));
  const auto& all = *listed;
  const auto* write = find_write(all, profile);
  if (!write)
    co_return PrinterError::ble(fmt::format("Write characteristic {} not found on device", profile.write_uuid.text()));
  // The paths are copied out, because the found pointers die with the list.
  Attached attached{write->path, std::nullopt};
  if (const auto* notify = find_notify(all, profile)) attached.notify_path = notify->path;
  co_return attached;
}

}  // namespace

BleTransport::BleTransport(std::shared_ptr<BluezAdapter> adapter, std::shared_ptr<BleClock> clock,
                           std::string device_id, std::string device_path, std::string write_path,
                           std::optional<std::string> notify_path, std::size_t mtu)
    : adapter_(std::move(adapter)),
      clock_(std::move(clock)),
      device_id_(std::move(device_id)),
      device_path_(std::move(device_path)),
      write_path_(std::move(write_path)),
      notify_(std::move(notify_path)),
      mtu_(mtu),
      notifications_(std::make_shared<Notifications>(kept_notifications)) {}

asio::awaitable<Outcome<std::shared_ptr<BleTransport>>> BleTransport::connect(BleAdapterState& state,
                                                                              std::string device_id,
                                                                              BleProfile profile) {
  auto got = co_await get_ble_adapter(state);
  if (!got) co_return got.error();
  auto adapter = *got;
  auto known = co_await adapter->known_devices();
  if (!known) co_return PrinterError::ble("Failed to list peripherals: " + bluez_words(known.error()));
  const auto& devices = *known;
  auto device = std::find_if(devices.begin(), devices.end(), [&](const BluezDevice& d) { return d.id == device_id; });
  if (device == devices.end()) co_return PrinterError::not_found("BLE device not found: " + device_id);
  const std::string path = device->path;

  // Held before connecting, so that another link to the same device, closing meanwhile, does not
  // disconnect it under this one.
  adapter->hold(path);
  auto attached = co_await attach(*adapter, *state.clock, path, profile);
  if (!attached) {
    // Also after a connect abandoned at its limit: BlueZ would go on trying,
    // and a printer left connected to nobody refuses the next connect.
    if (adapter->let_go(path)) {
      auto ignored = co_await adapter->disconnect(path);
      (void)ignored;
    }
    co_return attached.error();
  }
  auto& found = *attached;
  const std::size_t mtu = std::max(profile.mtu, ble_min_mtu);
  // From here the link owns the hold taken above, through holds_device_, which starts true; close
  // or the destructor gives it up. The constructor is private, so make_shared cannot reach it.
  std::shared_ptr<BleTransport> link(new BleTransport(adapter, state.clock, std::move(device_id), path,
                                                      std::move(found.write_path), std::move(found.notify_path), mtu));
  // Notifications go on now, not at the first read: a printer notifies
  // only once they are on, so the answer to a first status request written
  // before any read would otherwise be lost. A read tries again when this
  // fails.
  if (link->notify_) {
    auto ignored = co_await link->subscribe();
    (void)ignored;
  }
  co_return link;
}

BleTransport::~BleTransport() {
  // Dropped without close: its holds go, and the device is told nothing.
  if (closed_) return;
  // A destructor cannot co_await, so neither stop_notify nor disconnect can be sent from here.
  watch_.reset();
  if (subscribed_) adapter_->let_go(notify_hold());
  if (holds_device_) adapter_->let_go(device_path_);
}

asio::awaitable<bool> BleTransport::is_connected() {
  auto answer = co_await adapter_->is_connected(device_path_);
  co_return answer&&* answer;
}

asio::awaitable<void> BleTransport::close() {
  bool unsubscribe = false, disconnect = false;
  std::unique_ptr<DbusConnection::Watch> watch;
  {
    // What must be undone is taken out under the mutex in one go, so when two closes meet, the
    // second returns at once and no step runs twice.
    std::lock_guard lock(mutex_);
    if (closed_) co_return;
    closed_ = true;
    unsubscribe = std::exchange(subscribed_, false);
    disconnect = std::exchange(holds_device_, false);
    watch = std::move(watch_);
  }
  watch.reset();
  // Notifications are stopped first, while this link has not yet given up the device.
  if (unsubscribe && adapter_->let_go(notify_hold())) {
    auto ignored = co_await adapter_->stop_notify(*notify_);
    (void)ignored;
  }
  if (disconnect && adapter_->let_go(device_path_)) {
    auto ignored = co_await adapter_->disconnect(device_path_);
    (void)ignored;
  }
}

asio::awaitable<Outcome<void>> BleTransport::write(std::span<const std::uint8_t> bytes) {
  std::uint64_t acknowledged = 0;
  co_return co_await write(bytes, acknowledged);
}

asio::awaitable<Outcome<void>> BleTransport::write(std::span<const std::uint8_t> bytes, std::uint64_t& acknowledged) {
  // Three bytes of each packet go to the ATT write header. With an mtu of 20 a piece is 17 bytes,
  // so 40 bytes go as 17, 17 and 6, with two gaps between them. The floor of 4 keeps a piece at 1
  // byte or more, so the subtraction cannot wrap and the loop always moves on.
  const std::size_t piece = std::max<std::size_t>(mtu_, 4) - 3;
  const auto limit = clock_->limit(BleLimit::piece_ack, ble_piece_limit);
  for (std::size_t sent = 0; sent < bytes.size();) {
    const std::size_t length = std::min(piece, bytes.size() - sent);
    auto written = co_await adapter_->write_with_response(write_path_, bytes.subspan(sent, length), limit);
    if (!written) {
      if (written.error().timed_out) co_return PrinterError::timeout();
      co_return PrinterError::ble("BLE write failed: " + bluez_words(written.error()));
    }
    sent += length;
    // Added to the caller's count piece by piece, so that after a failure it tells how much was
    // acknowledged before.
    acknowledged += length;
    if (sent < bytes.size()) co_await clock_->wait(BlePause::piece_gap, ble_piece_gap);
  }
  co_return Outcome<void>();
}

asio::awaitable<Outcome<void>> BleTransport::subscribe() {
  {
    std::lock_guard lock(mutex_);
    if (subscribed_) co_return Outcome<void>();
    if (closed_) co_return PrinterError::ble("Failed to subscribe to notifications: the link is closed");
  }
  // Watched before they are switched on, so that no answer is missed.
  auto notes = notifications_;
  // The handler shares the mailbox and not the link, so it never touches a link that has gone.
  auto watch =
      adapter_->watch_values(*notify_, [notes](std::vector<std::uint8_t> value) { notes->put(std::move(value)); });
  adapter_->hold(notify_hold());
  auto started = co_await adapter_->start_notify(*notify_, clock_->limit(BleLimit::subscribe, ble_piece_limit));
  bool closed_meanwhile = false;
  {
    // The mutex was free during start_notify, so a close may have come in between and, finding
    // subscribed_ false, have stopped nothing. This call then undoes its own start below.
    std::lock_guard lock(mutex_);
    closed_meanwhile = closed_;
    if (started && !closed_meanwhile) {
      subscribed_ = true;
      watch_ = std::move(watch);
      co_return Outcome<void>();
    }
  }
  // let_go stands first in the test so that it runs in either case and balances the hold;
  // stop_notify is sent only after a start that worked.
  if (adapter_->let_go(notify_hold()) && started) {
    auto ignored = co_await adapter_->stop_notify(*notify_);
    (void)ignored;
  }
  if (!started) co_return PrinterError::ble("Failed to subscribe to notifications: " + bluez_words(started.error()));
  co_return PrinterError::ble("Failed to subscribe to notifications: the link is closed");
}

asio::awaitable<Outcome<std::uint8_t>> BleTransport::read_byte(std::uint64_t limit_ms) {
  if (!notify_) co_return PrinterError::ble("No notify characteristic available for reading");
  if (auto subscribed = co_await subscribe(); !subscribed) co_return subscribed.error();
  // Clamped while still unsigned, since a huge limit_ms cast first could turn negative.
  const auto limit = clock_->limit(
      BleLimit::reply, std::chrono::milliseconds(static_cast<std::int64_t>(std::min(limit_ms, longest_read_ms))));
  auto value = co_await receive_within<std::vector<std::uint8_t>>(notifications_, limit);
  // An empty answer is no answer; the rest of a longer one is dropped.
  if (!value || value->empty()) co_return PrinterError::timeout();
  co_return value->front();
}

}  // namespace tivra::printing
