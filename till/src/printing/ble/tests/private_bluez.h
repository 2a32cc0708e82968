// A BlueZ stand-in on a D-Bus bus of the test's own: a private dbus-daemon
// and the printers' python-dbusmock template (tools/ble-printer-standin) on
// it, started by the fixture and ended with it. Never the machine's bus.
#pragma once

#include <gio/gio.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "glib_owned/g_owned.h"

namespace tivra::printing::testing {

class PrivateBluez {
 public:
  // `parameters`: the template's JSON parameters (adapters, printers).
  explicit PrivateBluez(const std::string& parameters = R"({"adapters":["hci0"]})");
  ~PrivateBluez();
  PrivateBluez(const PrivateBluez&) = delete;
  PrivateBluez& operator=(const PrivateBluez&) = delete;

  const std::string& address() const { return address_; }

  // The stand-in's controls; each fails the test when the stand-in refuses.
  void add_printer(const std::string& address, const std::string& name, const std::vector<std::string>& uuids,
                   const std::string& gatt = "notify");
  void add_adapter(const std::string& name);
  void set_reachable(const std::string& address, bool reachable);
  void stall_after(const std::string& address, int pieces);
  void set_status(const std::string& address, const std::string& state);
  std::vector<std::vector<std::uint8_t>> received(const std::string& address);
  std::vector<std::uint8_t> received_bytes(const std::string& address);
  std::map<std::string, unsigned> counts(const std::string& address);
  bool connected(const std::string& address);

 private:
  glib::Owned<GVariant> control(const char* interface, const char* method, GVariant* args, const char* reply_type);

  std::filesystem::path dir_;
  std::string address_;
  pid_t bus_pid_ = -1;
  pid_t standin_pid_ = -1;
  glib::Owned<GDBusConnection> control_;
};

// The device object BlueZ gives `address` on hci0.
std::string device_path(const std::string& address);

}  // namespace tivra::printing::testing
