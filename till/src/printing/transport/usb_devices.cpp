/*
 * Lists the USB devices that sysfs describes, picks the one a configured address means, and moves
 * bytes to and from it by one of two routes. A printer bound to usblp yields a device file path,
 * which UsbPrintHandle opens and drives with poll; for another device the path comes back empty,
 * and UsbClaim takes the printer interface through libusb. The bus and device numbers read from
 * sysfs tie a record to the matching libusb device, so a record serves only while the device stays
 * plugged in. The sysfs and /dev roots are shared by the whole process and read anew at each
 * lookup.
 */
#include "printing/transport/usb_devices.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <fstream>
#include <libusb-1.0/libusb.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

#include "core/log.h"

namespace tivra::printing {

namespace fs = std::filesystem;

namespace {

std::string os_text(int err) { return fmt::format("{} (os error {})", std::strerror(err), err); }

std::optional<std::string> read_line(const fs::path& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::string line;
  std::getline(in, line);
  return line;
}

// Parses the bare hex text sysfs uses: "0a" gives 10. A missing file, an empty line and text that
// is not hex all give nothing, so callers need only one test.
std::optional<std::uint32_t> read_hex(const fs::path& path) {
  auto text = read_line(path);
  if (!text || text->empty()) return std::nullopt;
  try {
    return static_cast<std::uint32_t>(std::stoul(*text, nullptr, 16));
  } catch (...) {
    return std::nullopt;
  }
}

// A missing or unreadable number becomes 0 instead of failing the enumeration.
int read_int(const fs::path& path) {
  auto text = read_line(path);
  try {
    return text ? std::stoi(*text) : 0;
  } catch (...) {
    return 0;
  }
}

bool iequals(std::string_view a, std::string_view b) {
  // The casts matter: std::tolower is undefined for a negative char, which a byte above 127 can
  // be.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Reads one interface folder ("1-1:1.0") of a device.
void read_interface(const fs::path& dir, UsbDeviceRecord& record) {
  const auto cls = read_hex(dir / "bInterfaceClass");
  if (!cls) return;
  record.interface_classes.push_back(static_cast<std::uint8_t>(*cls));
  // Class 7 is the USB printer class. Once one printer interface has supplied a driver, later ones
  // only add their class to the list.
  if (*cls != 7 || record.driver) return;
  std::error_code ec;
  // The link's last component is the driver's name: a target ending in "drivers/usblp" gives
  // "usblp". With no driver bound there is no link, and the record's driver stays absent.
  const fs::path driver = fs::read_symlink(dir / "driver", ec);
  if (ec) return;
  record.driver = driver.filename().string();
  // usblp names its device "lpN" under the interface's usbmisc folder.
  for (const auto& entry : fs::directory_iterator(dir / "usbmisc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("lp")) {
      record.lp_device = (device_roots().dev / "usb" / name).string();
      break;
    }
  }
}

}  // namespace

DeviceRoots& device_roots() {
  // Built at the first call and handed out by reference, so a changed root takes effect from the
  // next lookup.
  static DeviceRoots roots;
  return roots;
}

Outcome<std::vector<UsbDeviceRecord>> enumerate_usb_devices() {
  const fs::path root = device_roots().sysfs / "bus" / "usb" / "devices";
  std::error_code ec;
  fs::directory_iterator it(root, ec);
  if (ec) return PrinterError::usb(fmt::format("could not list USB devices in {}: {}", root.string(), ec.message()));
  std::vector<fs::path> names;
  for (const auto& entry : it) names.push_back(entry.path());
  // Directory order is unspecified; sorting gives the same list, and so the same indexes, for the
  // same set of devices.
  std::sort(names.begin(), names.end());
  std::vector<UsbDeviceRecord> out;
  for (const auto& dir : names) {
    const std::string name = dir.filename().string();
    // Devices are "1-1", "1-1.2"; interfaces carry a ':' and root hubs begin "usb".
    if (name.find(':') != std::string::npos || name.starts_with("usb")) continue;
    const auto vid = read_hex(dir / "idVendor");
    const auto pid = read_hex(dir / "idProduct");
    // An entry without both ids cannot be matched to an address and is left out; a missing product
    // or serial text is kept as absent.
    if (!vid || !pid) continue;
    UsbDeviceRecord record;
    record.instance_id = name;
    record.info.vendor_id = static_cast<std::uint16_t>(*vid);
    record.info.product_id = static_cast<std::uint16_t>(*pid);
    record.info.product = read_line(dir / "product");
    record.info.serial = read_line(dir / "serial");
    record.busnum = read_int(dir / "busnum");
    record.devnum = read_int(dir / "devnum");
    std::vector<fs::path> interfaces;
    // A hub's folder also holds its child devices. For "1-1" the prefix "1-1:" takes "1-1:1.0" and
    // passes over the child "1-1.2".
    for (const auto& entry : fs::directory_iterator(dir, ec))
      if (entry.path().filename().string().starts_with(name + ":")) interfaces.push_back(entry.path());
    std::sort(interfaces.begin(), interfaces.end());
    for (const auto& iface : interfaces) read_interface(iface, record);
    out.push_back(std::move(record));
  }
  return out;
}

bool uses_usbprint_driver(const UsbDeviceRecord& device) { return device.driver && iequals(*device.driver, "usblp"); }

Outcome<ChosenUsbDevice> choose_usb_device(std::string_view address) {
  auto parsed = parse_usb_address(address);
  if (!parsed) return parsed.error();
  const auto& usb = *parsed;
  auto listed = enumerate_usb_devices();
  if (!listed) return listed.error();
  ChosenUsbDevice out{std::move(listed).value(), {}, usb};
  std::vector<AttachedUsbDevice> attached;
  // Filled in the order of out.devices, because the selection's index is later used on that list.
  // Filtering or reordering one without the other would pick the wrong printer.
  for (const auto& d : out.devices) attached.push_back(d.info);
  out.selection = select_usb_device(usb.vendor_id, usb.product_id, usb.serial, attached);
  return out;
}

Outcome<std::optional<std::string>> find_usbprint_device_path(std::string_view address) {
  auto chosen = choose_usb_device(address);
  if (!chosen) return chosen.error();
  const auto& c = *chosen;
  // Not found here: the libusb path reports it with the same words.
  if (c.selection.kind == UsbSelection::Kind::NotFound) return std::optional<std::string>{};
  const auto& device = c.devices[c.selection.index];
  // Both are needed: without usblp, or without an lp file to open, the empty result sends the
  // caller to libusb.
  if (!uses_usbprint_driver(device) || !device.lp_device) return std::optional<std::string>{};
  return device.lp_device;
}

Outcome<UsbPrintHandle> UsbPrintHandle::open(const std::string& path) {
  // O_NONBLOCK leaves the waiting to poll, which has a limit. O_NOCTTY keeps a terminal opened
  // here from becoming the till's controlling terminal, and O_CLOEXEC keeps the descriptor out of
  // programs it starts.
  platform::UniqueFd fd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd)
    return PrinterError::connection_failed(fmt::format(
        "Could not open the USB printer at {}: {}. Unplug it and plug it back in, and close any other program "
        "printing to it.",
        path, os_text(errno)));
  return UsbPrintHandle(std::move(fd));
}

void UsbPrintHandle::close() { fd_.reset(); }

Outcome<void> UsbPrintHandle::write_all(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    pollfd p{fd_.get(), POLLOUT, 0};
    // The 5 s start afresh on each pass, so a long receipt may take longer in total as long as the
    // printer keeps taking bytes.
    const int rc = ::poll(&p, 1, 5000);
    if (rc == 0) return PrinterError::timeout();
    if (rc < 0) {
      if (errno == EINTR) continue;
      return PrinterError::connection_failed("USB printer I/O failed: " + os_text(errno));
    }
    const ssize_t n = ::write(fd_.get(), bytes.data(), bytes.size());
    if (n < 0) {
      // Readiness can be gone by the time of the write; going round again waits in poll instead of
      // failing.
      if (errno == EAGAIN || errno == EINTR) continue;
      return PrinterError::connection_failed("USB printer I/O failed: " + os_text(errno));
    }
    if (n == 0) return PrinterError::timeout();
    // A write may take only part: of 4096 bytes with 1000 taken, the next pass offers the
    // remaining 3096. After an error the earlier parts have already been handed over.
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

Outcome<std::uint8_t> UsbPrintHandle::read_byte(std::uint64_t limit_ms) {
  using clock = std::chrono::steady_clock;
  // Fixed once, so retries do not extend the limit. With a limit of 50 ms and a driver that keeps
  // answering empty, tries fall at about 0, 20 and 40 ms and the timeout at about 60. A limit of 0
  // times out before any read.
  const auto deadline = clock::now() + std::chrono::milliseconds(limit_ms);
  for (;;) {
    const auto now = clock::now();
    if (now >= deadline) return PrinterError::timeout();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    pollfd p{fd_.get(), POLLIN, 0};
    // Less than a millisecond left truncates to 0, which would make poll return at once; it is
    // raised to 1.
    const int rc = ::poll(&p, 1, static_cast<int>(std::max<long long>(1, left)));
    if (rc < 0 && errno != EINTR) return PrinterError::connection_failed("USB printer I/O failed: " + os_text(errno));
    if (rc > 0) {
      std::uint8_t byte = 0;
      const ssize_t n = ::read(fd_.get(), &byte, 1);
      if (n == 1) return byte;
      if (n < 0 && errno != EAGAIN && errno != EINTR)
        return PrinterError::connection_failed("USB printer I/O failed: " + os_text(errno));
    }
    // The driver had no status byte yet: try again shortly.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Holds what open has acquired so far, and undoes it in reverse: interface, handle, then context.
// The number stays -1 until the claim succeeds, so a failed open releases nothing it did not
// claim.
struct UsbClaim::Impl {
  libusb_context* context = nullptr;
  libusb_device_handle* handle = nullptr;
  int interface_number = -1;
  ~Impl() {
    if (handle && interface_number >= 0) libusb_release_interface(handle, interface_number);
    if (handle) libusb_close(handle);
    if (context) libusb_exit(context);
  }
};

// Defined here because unique_ptr needs the complete Impl to destroy it, and the header only
// declares it.
UsbClaim::~UsbClaim() = default;

Outcome<std::shared_ptr<UsbClaim>> UsbClaim::open(const UsbDeviceRecord& device, std::uint8_t& out_endpoint,
                                                  std::uint8_t& in_endpoint) {
  // Each early return below drops this pointer, and Impl's destructor then closes whatever was
  // already open.
  std::shared_ptr<UsbClaim> claim(new UsbClaim());
  claim->impl_ = std::make_unique<Impl>();
  Impl& impl = *claim->impl_;
  if (int rc = libusb_init(&impl.context); rc != 0) return PrinterError::usb(libusb_strerror(rc));
  libusb_device** list = nullptr;
  const ssize_t count = libusb_get_device_list(impl.context, &list);
  if (count < 0) return PrinterError::usb(libusb_strerror(static_cast<int>(count)));
  libusb_device* found = nullptr;
  for (ssize_t i = 0; i < count; ++i)
    if (libusb_get_bus_number(list[i]) == device.busnum && libusb_get_device_address(list[i]) == device.devnum)
      found = list[i];
  // A device unplugged since the enumeration is not found, and is reported as libusb's own "no
  // device" error.
  int rc = found ? libusb_open(found, &impl.handle) : LIBUSB_ERROR_NO_DEVICE;
  libusb_config_descriptor* config = nullptr;
  if (rc == 0) {
    const int crc = libusb_get_active_config_descriptor(found, &config);
    if (crc != 0) {
      libusb_free_device_list(list, 1);
      return PrinterError::connection_failed(fmt::format("Failed to get USB config: {}", libusb_strerror(crc)));
    }
  }
  // Freeing the list drops its references to the devices, so found is not used past this point;
  // the open handle keeps its own.
  libusb_free_device_list(list, 1);
  if (rc != 0) return PrinterError::usb(libusb_strerror(rc));
  const libusb_interface_descriptor* chosen = nullptr;
  for (int i = 0; i < config->bNumInterfaces && !chosen; ++i)
    for (int a = 0; a < config->interface[i].num_altsetting && !chosen; ++a)
      if (config->interface[i].altsetting[a].bInterfaceClass == 7) chosen = &config->interface[i].altsetting[a];
  if (!chosen) {
    libusb_free_config_descriptor(config);
    return PrinterError::connection_failed("No printer interface found on USB device");
  }
  out_endpoint = 0;
  in_endpoint = 0;
  for (int e = 0; e < chosen->bNumEndpoints; ++e) {
    const auto& ep = chosen->endpoint[e];
    if (ep.bLength < 7) continue;
    // The top bit of an endpoint address gives the direction: 0x81 is IN, 0x02 is OUT. If several
    // share a direction, the last one listed is kept.
    if (ep.bEndpointAddress & 0x80) in_endpoint = ep.bEndpointAddress;
    else out_endpoint = ep.bEndpointAddress;
  }
  // Copied out first, since chosen points into the descriptor freed just below.
  const int number = chosen->bInterfaceNumber;
  const bool has_out = out_endpoint != 0;  // endpoint 0 is the control pipe, never listed
  libusb_free_config_descriptor(config);
  if (!has_out) return PrinterError::connection_failed("No bulk OUT endpoint found on printer");
  // Fails when a kernel driver or another program holds the interface; nothing here detaches a
  // driver.
  if (int crc = libusb_claim_interface(impl.handle, number); crc != 0) return PrinterError::usb(libusb_strerror(crc));
  impl.interface_number = number;
  return claim;
}

// The count returned on success can be smaller than length, as when a printer answers with a short
// packet. To libusb a timeout of 0 means no limit.
Outcome<std::size_t> UsbClaim::bulk(std::uint8_t endpoint, std::uint8_t* data, std::size_t length,
                                    unsigned timeout_ms) {
  int moved = 0;
  const int rc = libusb_bulk_transfer(impl_->handle, endpoint, data, static_cast<int>(length), &moved, timeout_ms);
  switch (rc) {
    case 0:
      return static_cast<std::size_t>(moved);
    case LIBUSB_ERROR_TIMEOUT:
      return PrinterError::timeout();
    case LIBUSB_ERROR_PIPE:
      return PrinterError::usb_transfer(UsbTransferFailure::stall);
    case LIBUSB_ERROR_NO_DEVICE:
      return PrinterError::usb_transfer(UsbTransferFailure::disconnected);
    case LIBUSB_ERROR_INTERRUPTED:
      return PrinterError::usb_transfer(UsbTransferFailure::cancelled);
    case LIBUSB_ERROR_IO:
    case LIBUSB_ERROR_OVERFLOW:
      return PrinterError::usb_transfer(UsbTransferFailure::fault);
    default:
      return PrinterError::usb_transfer(UsbTransferFailure::unknown);
  }
}

}  // namespace tivra::printing
