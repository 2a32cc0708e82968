// USB printers on Linux: the attached devices as sysfs lists them, the
// kernel's printer driver (usblp, whose device files /dev/usb/lp* stand for
// the system's USB printing driver), and libusb for printer-class devices
// that no driver has taken.
//
// The sysfs and /dev roots can be pointed at a fixture tree, so tests can
// stand a pseudo-terminal in for /dev/usb/lp0.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/unique_fd.h"
#include "printing/transport/address.h"

namespace tivra::printing {

struct DeviceRoots {
  std::filesystem::path sysfs = "/sys";
  std::filesystem::path dev = "/dev";
};
// The roots in use; tests change them.
DeviceRoots& device_roots();

// One attached USB device.
struct UsbDeviceRecord {
  AttachedUsbDevice info;
  std::string instance_id;  // the sysfs name, such as "1-1.2"
  int busnum = 0;
  int devnum = 0;
  std::vector<std::uint8_t> interface_classes;
  std::optional<std::string> driver;     // the driver bound to its printer-class interface
  std::optional<std::string> lp_device;  // "/dev/usb/lp0" when that driver is usblp
};

// Every attached device in sysfs order (sorted by name); a Usb error when
// sysfs cannot be read.
Outcome<std::vector<UsbDeviceRecord>> enumerate_usb_devices();

// True when the device's printer interface is bound to the kernel's printer
// driver ("usblp", in any letter case).
bool uses_usbprint_driver(const UsbDeviceRecord& device);

// The attached devices and the choice among them of the configured address.
struct ChosenUsbDevice {
  std::vector<UsbDeviceRecord> devices;
  UsbSelection selection;
  UsbAddress address;
};
Outcome<ChosenUsbDevice> choose_usb_device(std::string_view address);

// The usblp device file of the configured address: an error, nothing (the
// device is to be opened through libusb), or the path.
Outcome<std::optional<std::string>> find_usbprint_device_path(std::string_view address);

// An open usblp device file: writes and the one-byte status read, each with
// a time limit (poll on a non-blocking descriptor).
class UsbPrintHandle {
 public:
  static Outcome<UsbPrintHandle> open(const std::string& path);

  // Every byte, each write call within 5 s; a call that moves nothing is a Timeout.
  Outcome<void> write_all(std::span<const std::uint8_t> bytes);
  // One byte within `limit_ms`, retrying every 20 ms while the driver has none.
  Outcome<std::uint8_t> read_byte(std::uint64_t limit_ms);
  void close();

 private:
  explicit UsbPrintHandle(platform::UniqueFd fd) : fd_(std::move(fd)) {}
  platform::UniqueFd fd_;
};

// A claimed printer-class interface of a device opened through libusb.
class UsbClaim {
 public:
  ~UsbClaim();
  // Opens the device at bus/address, finds its printer interface and
  // endpoints and claims it.
  static Outcome<std::shared_ptr<UsbClaim>> open(const UsbDeviceRecord& device, std::uint8_t& out_endpoint,
                                                 std::uint8_t& in_endpoint);
  // One bulk transfer with a time limit: bytes moved, Timeout, or UsbTransfer.
  Outcome<std::size_t> bulk(std::uint8_t endpoint, std::uint8_t* data, std::size_t length, unsigned timeout_ms);

 private:
  UsbClaim() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tivra::printing
