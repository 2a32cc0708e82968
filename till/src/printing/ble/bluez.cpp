/*
 * Drives BlueZ through D-Bus method calls and property-change signals. Calls go through bluez_call
 * to the shared connection, and their replies are reduced to plain structs, booleans or a
 * DbusFailure. Adapters, devices and characteristics are found by fetching BlueZ's object tree and
 * picking the objects that carry the wanted interface; the paths found there are what later calls
 * take. Waiting for services and receiving notified values rest on watches whose callbacks run on
 * the bus thread. The hold counts are kept apart from this, under their own mutex.
 */
#include "printing/ble/bluez.h"

#include "printing/ble/mailbox.h"

namespace tivra::printing {

namespace {

constexpr const char* object_manager = "org.freedesktop.DBus.ObjectManager";
constexpr const char* properties = "org.freedesktop.DBus.Properties";
constexpr const char* adapter_interface = "org.bluez.Adapter1";
constexpr const char* device_interface = "org.bluez.Device1";
constexpr const char* service_interface = "org.bluez.GattService1";
constexpr const char* characteristic_interface = "org.bluez.GattCharacteristic1";

// One object of GetManagedObjects: its path and its interfaces (a{sa{sv}}).
struct ManagedObject {
  std::string path;
  glib::Owned<GVariant> interfaces;

  // The properties of `interface`, or null when the object has none.
  glib::Owned<GVariant> properties_of(const char* interface) const {
    // The lookup hands over a new reference, which Owned releases; a value of another type counts
    // as absent.
    return glib::Owned<GVariant>(g_variant_lookup_value(interfaces.get(), interface, G_VARIANT_TYPE("a{sv}")));
  }
};

std::vector<ManagedObject> managed_objects(GVariant* reply) {
  std::vector<ManagedObject> out;
  // g_variant_get requires a value of the type its format names, so a reply of another shape
  // yields an empty list instead.
  if (!g_variant_is_of_type(reply, G_VARIANT_TYPE("(a{oa{sa{sv}}})"))) return out;
  glib::Owned<GVariantIter> objects;
  g_variant_get(reply, "(a{oa{sa{sv}}})", objects.out());
  const gchar* path = nullptr;
  GVariant* interfaces = nullptr;
  // "&o" lends a pointer into the reply, so the path is copied into a string; "@" hands over a
  // reference to the interfaces, which would leak if Owned did not take it.
  while (g_variant_iter_next(objects.get(), "{&o@a{sa{sv}}}", &path, &interfaces))
    out.push_back({path, glib::Owned<GVariant>(interfaces)});
  return out;
}

// The type is a parameter because some texts arrive as strings and others, such as "Adapter", as
// object paths. A property of the wrong type is treated as missing.
std::optional<std::string> string_property(GVariant* props, const char* name, const GVariantType* type) {
  glib::Owned<GVariant> value(g_variant_lookup_value(props, name, type));
  if (!value) return std::nullopt;
  return std::string(g_variant_get_string(value.get(), nullptr));
}

std::vector<std::string> strings_property(GVariant* props, const char* name) {
  std::vector<std::string> out;
  glib::Owned<GVariant> value(g_variant_lookup_value(props, name, G_VARIANT_TYPE_STRING_ARRAY));
  if (!value) return out;
  gsize count = 0;
  // The returned array is the caller's to free but its strings belong to `value`, so they are
  // copied while `value` is alive.
  const glib::Owned<const gchar*> items(g_variant_get_strv(value.get(), &count));
  for (gsize i = 0; i < count; ++i) out.emplace_back(items.get()[i]);
  return out;
}

std::optional<Uuid> uuid_property(GVariant* props, const char* name) {
  auto text = string_property(props, name, G_VARIANT_TYPE_STRING);
  return text ? Uuid::parse(*text) : std::nullopt;
}

// (A plain function: the texts become strings inside it, never as
// temporaries of the caller's co_await.)
asio::awaitable<DbusReply> bluez_call(DbusConnection& bus, std::string_view path, const char* interface,
                                      const char* method, GVariant* args, std::chrono::milliseconds limit) {
  return bus.call(bluez_service, std::string(path), interface, method, args, limit);
}

BluezResult<void> outcome_of(const DbusReply& reply) {
  if (!reply) return reply.error();
  return {};
}

}  // namespace

asio::awaitable<DbusReply> BluezAdapter::call(std::string_view path, const char* interface, const char* method,
                                              GVariant* args, std::chrono::milliseconds limit) {
  return bluez_call(*bus_, path, interface, method, args, limit);
}

asio::awaitable<BluezResult<std::vector<std::shared_ptr<BluezAdapter>>>> BluezAdapter::list(
    std::shared_ptr<DbusConnection> bus) {
  auto reply = co_await bluez_call(*bus, "/", object_manager, "GetManagedObjects", nullptr, bus_default_limit);
  if (!reply) co_return reply.error();
  // A bus without adapters gives an empty list, not a failure.
  std::vector<std::shared_ptr<BluezAdapter>> adapters;
  for (const auto& object : managed_objects(reply->get()))
    if (object.properties_of(adapter_interface)) adapters.push_back(std::make_shared<BluezAdapter>(bus, object.path));
  co_return adapters;
}

asio::awaitable<BluezResult<void>> BluezAdapter::start_scan() {
  auto reply = co_await call(path_, adapter_interface, "StartDiscovery", nullptr);
  co_return outcome_of(reply);
}

asio::awaitable<BluezResult<void>> BluezAdapter::stop_scan() {
  auto reply = co_await call(path_, adapter_interface, "StopDiscovery", nullptr);
  co_return outcome_of(reply);
}

asio::awaitable<BluezResult<std::vector<BluezDevice>>> BluezAdapter::known_devices() {
  auto reply = co_await call("/", object_manager, "GetManagedObjects", nullptr);
  if (!reply) co_return reply.error();
  std::vector<BluezDevice> devices;
  for (const auto& object : managed_objects(reply->get())) {
    auto props = object.properties_of(device_interface);
    // The tree is not limited to this adapter, so devices of others are left out here. A device
    // without an "Adapter" property compares unequal to path_ and is skipped too.
    if (!props || string_property(props.get(), "Adapter", G_VARIANT_TYPE_OBJECT_PATH) != path_) continue;
    BluezDevice device;
    device.path = object.path;
    device.id = string_property(props.get(), "Address", G_VARIANT_TYPE_STRING).value_or("");
    device.local_name = string_property(props.get(), "Name", G_VARIANT_TYPE_STRING);
    if (glib::Owned<GVariant> rssi{g_variant_lookup_value(props.get(), "RSSI", G_VARIANT_TYPE_INT16)})
      device.rssi = g_variant_get_int16(rssi.get());
    device.service_uuids = strings_property(props.get(), "UUIDs");
    devices.push_back(std::move(device));
  }
  co_return devices;
}

asio::awaitable<BluezResult<void>> BluezAdapter::connect(const std::string& device, std::chrono::milliseconds limit) {
  auto reply = co_await call(device, device_interface, "Connect", nullptr, limit);
  // AlreadyConnected means that the wanted state is reached, so it becomes a success; other errors
  // pass through.
  if (!reply && reply.error().error_name == "org.bluez.Error.AlreadyConnected") co_return BluezResult<void>();
  co_return outcome_of(reply);
}

asio::awaitable<BluezResult<void>> BluezAdapter::disconnect(const std::string& device) {
  auto reply = co_await call(device, device_interface, "Disconnect", nullptr);
  co_return outcome_of(reply);
}

asio::awaitable<BluezResult<bool>> BluezAdapter::bool_property(const std::string& path, const char* interface,
                                                               const char* name) {
  auto reply = co_await call(path, properties, "Get", g_variant_new("(ss)", interface, name));
  if (!reply) co_return reply.error();
  // Properties.Get wraps its answer in a variant; "(v)" unwraps it and hands over a reference. The
  // type is tested next because g_variant_get_boolean accepts nothing but a boolean.
  glib::Owned<GVariant> value;
  g_variant_get(reply->get(), "(v)", value.out());
  if (!g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN))
    co_return DbusFailure{std::string(name) + " is not a boolean", "", false};
  co_return g_variant_get_boolean(value.get()) != FALSE;
}

asio::awaitable<BluezResult<bool>> BluezAdapter::is_connected(const std::string& device) {
  co_return co_await bool_property(device, device_interface, "Connected");
}

asio::awaitable<BluezResult<void>> BluezAdapter::services_resolved(const std::string& device,
                                                                   std::chrono::milliseconds limit) {
  // true: resolved; false: the device went away. Watched before it is
  // asked, so a change in between is not missed.
  auto changes = std::make_shared<Mailbox<bool>>(4);
  auto watch = bus_->watch_properties(bluez_service, device, [changes](std::string_view interface, GVariant* changed) {
    if (interface != device_interface) return;
    gboolean flag = FALSE;
    // One signal may carry either property or both, so they are tested separately.
    // ServicesResolved turning false and Connected turning true are ignored, since neither ends
    // the wait.
    if (g_variant_lookup(changed, "ServicesResolved", "b", &flag) && flag) changes->put(true);
    if (g_variant_lookup(changed, "Connected", "b", &flag) && !flag) changes->put(false);
  });
  auto resolved = co_await bool_property(device, device_interface, "ServicesResolved");
  if (!resolved) co_return resolved.error();
  if (*resolved) co_return BluezResult<void>();
  // The result has two layers: no change at all means that the limit ran out, reported with
  // timed_out set, while a change holding false means that the device disconnected.
  auto change = co_await receive_within<bool>(changes, limit);
  if (!change) co_return DbusFailure{"the printer did not report its services in time", "", true};
  if (!*change) co_return DbusFailure{"the printer disconnected before its services were known", "", false};
  co_return BluezResult<void>();
}

asio::awaitable<BluezResult<std::vector<BluezCharacteristic>>> BluezAdapter::characteristics(
    const std::string& device) {
  auto reply = co_await call("/", object_manager, "GetManagedObjects", nullptr);
  if (!reply) co_return reply.error();
  const auto objects = managed_objects(reply->get());
  // The services are gathered in a pass of their own because a characteristic may come before its
  // service in the tree.
  std::map<std::string, std::optional<Uuid>> services;
  for (const auto& object : objects)
    if (auto props = object.properties_of(service_interface))
      services[object.path] = uuid_property(props.get(), "UUID");
  std::vector<BluezCharacteristic> out;
  // The closing slash limits the match to objects below the device: a path that merely begins with
  // the same characters does not match, nor does the device itself.
  const std::string prefix = device + "/";
  for (const auto& object : objects) {
    if (!object.path.starts_with(prefix)) continue;
    auto props = object.properties_of(characteristic_interface);
    if (!props) continue;
    BluezCharacteristic c;
    c.path = object.path;
    c.uuid = uuid_property(props.get(), "UUID");
    // A characteristic whose service is not in the tree is still listed, with service_uuid left
    // empty.
    if (auto service = string_property(props.get(), "Service", G_VARIANT_TYPE_OBJECT_PATH))
      if (auto it = services.find(*service); it != services.end()) c.service_uuid = it->second;
    c.flags = strings_property(props.get(), "Flags");
    out.push_back(std::move(c));
  }
  co_return out;
}

asio::awaitable<BluezResult<void>> BluezAdapter::write_with_response(const std::string& characteristic,
                                                                     std::span<const std::uint8_t> value,
                                                                     std::chrono::milliseconds limit) {
  // "request" makes BlueZ wait for the device's acknowledgement: without it
  // a characteristic that also takes plain commands would be written
  // without one, and a printer that stopped answering would look as if it
  // had taken the data.
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&options, "{sv}", "type", g_variant_new_string("request"));
  // The bytes are copied here, so `value` must stay valid until the coroutine has run this far,
  // but not while the reply is awaited.
  GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, value.data(), value.size(), 1);
  // The new variants are floating: g_variant_new takes over `bytes` and the options, and
  // DbusConnection::call takes over `args`, so nothing is released here.
  GVariant* args = g_variant_new("(@ay@a{sv})", bytes, g_variant_builder_end(&options));
  auto reply = co_await call(characteristic, characteristic_interface, "WriteValue", args, limit);
  co_return outcome_of(reply);
}

asio::awaitable<BluezResult<void>> BluezAdapter::start_notify(const std::string& characteristic,
                                                              std::chrono::milliseconds limit) {
  auto reply = co_await call(characteristic, characteristic_interface, "StartNotify", nullptr, limit);
  co_return outcome_of(reply);
}

asio::awaitable<BluezResult<void>> BluezAdapter::stop_notify(const std::string& characteristic) {
  auto reply = co_await call(characteristic, characteristic_interface, "StopNotify", nullptr);
  co_return outcome_of(reply);
}

// The callback gets its own copy of the bytes, so it may keep them after the signal is gone. It
// runs on the bus thread under the watch's lock, so it must not block for long or destroy that
// watch from within.
std::unique_ptr<DbusConnection::Watch> BluezAdapter::watch_values(
    const std::string& characteristic, std::function<void(std::vector<std::uint8_t>)> on_value) {
  return bus_->watch_properties(
      bluez_service, characteristic, [on_value = std::move(on_value)](std::string_view interface, GVariant* changed) {
        if (interface != characteristic_interface) return;
        // Signals about other properties carry no "Value" and are dropped.
        const glib::Owned<GVariant> value(g_variant_lookup_value(changed, "Value", G_VARIANT_TYPE_BYTESTRING));
        if (!value) return;
        gsize size = 0;
        const auto* data = static_cast<const std::uint8_t*>(g_variant_get_fixed_array(value.get(), &size, 1));
        on_value(std::vector<std::uint8_t>(data, data + size));
      });
}

void BluezAdapter::hold(const std::string& object) {
  std::lock_guard lock(holds_mutex_);
  ++holds_[object];
}

// With two holds, the first call lowers 2 to 1 and answers false; the second reaches 0, removes
// the entry and answers true. An object without a hold also answers true.
bool BluezAdapter::let_go(const std::string& object) {
  std::lock_guard lock(holds_mutex_);
  auto it = holds_.find(object);
  if (it == holds_.end()) return true;
  if (--it->second > 0) return false;
  holds_.erase(it);
  return true;
}

}  // namespace tivra::printing
