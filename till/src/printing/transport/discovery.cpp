/*
 * Collects printers from several sources and gives each an id made of a source prefix and an
 * address or name, such as "usb:04B8:0E15". Each source has a step that asks the system (USB
 * enumeration, libserialport, Avahi, CUPS) and a step that turns the records into
 * DiscoveredPrinter values by rules that need only those records. discover_printers runs USB,
 * serial and mDNS one after another on the calling thread, which it holds for about three seconds
 * when the mDNS daemon can be reached. Spooler queues are not part of that run;
 * enum_system_printers lists them.
 */
#include "printing/transport/discovery.h"

#include <algorithm>
#include <arpa/inet.h>
#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/simple-watch.h>
#include <chrono>
#include <cups/cups.h>
#include <deque>
#include <fmt/format.h>
#include <libserialport.h>
#include <net/if.h>

#include "core/json_write.h"
#include "core/log.h"

namespace tivra::printing {

namespace {

constexpr const char* target = "tivra_pos_lib::printing::discovery";
// The types carry no domain, because the browse passes null for it and Avahi then uses its
// default. All types are browsed at the same time, so a longer list does not lengthen the wait.
constexpr const char* service_types[] = {"_pdl-datastream._tcp", "_ipp._tcp", "_printer._tcp"};

std::string upper(std::string s) {
  // toupper is undefined for negative values other than EOF, so a char above 0x7F has to pass
  // through unsigned char first.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Any one of the three signs is enough. The vendor test lets in a device that shows neither a
// printer-class interface (class 7) nor the kernel's printer driver.
bool admitted_usb(const UsbDeviceRecord& d) {
  const std::uint16_t vid = d.info.vendor_id;
  if (vid == 0x04B8 || vid == 0x0519 || vid == 0x1504) return true;
  if (std::find(d.interface_classes.begin(), d.interface_classes.end(), 7) != d.interface_classes.end()) return true;
  return uses_usbprint_driver(d);
}

}  // namespace

void write_discovered_printer(const DiscoveredPrinter& p, std::string& out) {
  json::ObjectWriter w(out);
  w.string_field("id", p.id).string_field("name", p.name);
  write_connection_type(p.connectionType, w.key("connectionType"));
  w.bool_field("isOnline", p.isOnline);
  if (p.signalStrength) w.i64_field("signalStrength", *p.signalStrength);
  w.bool_field("isVirtual", p.isVirtual);
  w.close();
}

std::string serialize_discovered_printers(std::vector<DiscoveredPrinter> printers) {
  std::string out;
  json::ArrayWriter a(out);
  for (const auto& p : printers) write_discovered_printer(p, a.element());
  a.close();
  return out;
}

std::vector<DiscoveredPrinter> usb_printers(const std::vector<UsbDeviceRecord>& devices) {
  std::vector<DiscoveredPrinter> out;
  for (const auto& d : devices) {
    if (!admitted_usb(d)) continue;
    const auto vid = d.info.vendor_id, pid = d.info.product_id;
    DiscoveredPrinter p;
    // An empty serial counts as none here. Written out, it would leave a trailing colon, which
    // parse_usb_address reads as a present, empty serial that select_usb_device would then try to
    // match. The padded upper-case form turns 0x4B8 into "04B8".
    p.id = d.info.serial && !d.info.serial->empty() ? fmt::format("usb:{:04X}:{:04X}:{}", vid, pid, *d.info.serial)
                                                    : fmt::format("usb:{:04X}:{:04X}", vid, pid);
    p.name = d.info.product ? *d.info.product : fmt::format("USB Printer {:04X}:{:04X}", vid, pid);
    p.connectionType = ConnectionType::usb;
    out.push_back(std::move(p));
  }
  return out;
}

Outcome<std::vector<SerialPortInfo>> list_serial_ports() {
  sp_port** ports = nullptr;
  if (sp_list_ports(&ports) != SP_OK) {
    char* message = sp_last_error_message();
    // The text is copied before the library's message is freed, and the fallback covers a null
    // message.
    std::string text = message ? message : "could not list the serial ports";
    sp_free_error_message(message);
    return PrinterError::serial(text);
  }
  std::vector<SerialPortInfo> out;
  // The list has no count; a null pointer ends it. Port names and product texts belong to the
  // list, so they are copied into info before sp_free_port_list.
  for (sp_port** p = ports; *p; ++p) {
    SerialPortInfo info;
    info.name = sp_get_port_name(*p);
    switch (sp_get_port_transport(*p)) {
      case SP_TRANSPORT_USB: {
        info.kind = SerialPortInfo::Kind::usb;
        if (const char* product = sp_get_port_usb_product(*p)) info.usb_product = product;
        break;
      }
      case SP_TRANSPORT_BLUETOOTH:
        info.kind = SerialPortInfo::Kind::bluetooth;
        break;
      case SP_TRANSPORT_NATIVE:
        info.kind = SerialPortInfo::Kind::pci;
        break;
      default:
        info.kind = SerialPortInfo::Kind::other;
    }
    out.push_back(std::move(info));
  }
  sp_free_port_list(ports);
  return out;
}

std::set<std::string> bluetooth_port_names() {
  // RFCOMM devices are the Bluetooth serial ports of this system.
  std::set<std::string> names;
  std::error_code ec;
  // With ec, a tty directory that cannot be opened gives an empty loop instead of an exception,
  // and only the port's own name can then mark it as Bluetooth. The names are upper-cased because
  // classify_serial_ports looks them up through upper(port.name); both sides must change together.
  for (const auto& entry : std::filesystem::directory_iterator(device_roots().sysfs / "class" / "tty", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("rfcomm")) names.insert(upper((device_roots().dev / name).string()));
  }
  return names;
}

std::vector<DiscoveredPrinter> classify_serial_ports(const std::vector<SerialPortInfo>& ports,
                                                     const std::set<std::string>& bluetooth_names, bool include_all) {
  std::vector<DiscoveredPrinter> out;
  for (const auto& port : ports) {
    const bool bluetooth =
        lower(port.name).find("bluetooth") != std::string::npos || bluetooth_names.count(upper(port.name)) > 0;
    const bool usb_or_bt = port.kind == SerialPortInfo::Kind::usb || port.kind == SerialPortInfo::Kind::bluetooth;
    // Built-in and unclassified ports are dropped by default, since nothing about them hints at a
    // printer. include_all only adds such ports; it does not change how the others are classified.
    if (!bluetooth && !include_all && !usb_or_bt) continue;
    DiscoveredPrinter p;
    p.id = fmt::format("{}:{}", bluetooth ? "bt" : "serial", port.name);
    p.connectionType = bluetooth ? ConnectionType::bluetoothSpp : ConnectionType::serial;
    switch (port.kind) {
      case SerialPortInfo::Kind::usb:
        p.name = port.usb_product.value_or(port.name);
        break;
      case SerialPortInfo::Kind::bluetooth:
        p.name = "BT: " + port.name;
        break;
      default:
        p.name = port.name;
    }
    out.push_back(std::move(p));
  }
  return out;
}

Outcome<std::vector<DiscoveredPrinter>> discover_serial_ports(bool include_all) {
  auto ports = list_serial_ports();
  if (!ports) return ports.error();
  return classify_serial_ports(*ports, bluetooth_port_names(), include_all);
}

// IPv4 is preferred, and IPv6 is used only when there is no IPv4 address. IPv6 text gets brackets
// so that ":port" can follow it and normalize_network_address can read it back.
std::optional<std::string> pick_mdns_address(const std::vector<MdnsAddress>& addresses) {
  std::vector<std::string> v4, v6;
  for (const auto& a : addresses) (a.v6 ? v6 : v4).push_back(a.v6 ? "[" + a.text + "]" : a.text);
  auto& pool = v4.empty() ? v6 : v4;
  if (pool.empty()) return std::nullopt;
  // Sorting makes the choice independent of the order in which addresses arrived. The order is
  // that of text, not of numbers: an address ending in .10 comes before the same one ending in .9.
  std::sort(pool.begin(), pool.end());
  return pool.front();
}

std::vector<DiscoveredPrinter> mdns_printers(const std::vector<MdnsService>& resolved) {
  std::vector<DiscoveredPrinter> out;
  std::set<std::string> used;
  for (const auto& service : resolved) {
    const auto address = pick_mdns_address(service.addresses);
    // The set holds addresses without ports, so services on ports 631 and 9100 of one address give
    // a single entry, with the port that was resolved first. A service without an address is
    // skipped.
    if (!address || !used.insert(*address).second) continue;
    // Port 9100 is left out because normalize_network_address supplies it again.
    const std::string part = service.port == 9100 ? *address : fmt::format("{}:{}", *address, service.port);
    // The instance is the part before the first dot: "Kitchen Printer._ipp._tcp.local." gives
    // "Kitchen Printer". If nothing is left after trimming, the address serves as the name.
    std::string instance = service.full_name.substr(0, service.full_name.find('.'));
    instance.erase(std::remove(instance.begin(), instance.end(), '\\'), instance.end());
    const std::string name(trim(instance));
    DiscoveredPrinter p;
    p.id = "network:" + part;
    p.name = name.empty() ? fmt::format("Network Printer ({})", *address) : name;
    p.connectionType = ConnectionType::network;
    out.push_back(std::move(p));
  }
  return out;
}

// The fax flag, the port and the driver are judged in turn, and one hit is enough. The port is
// compared in upper case and the driver in lower case, so new literals must be written that way:
// "cups-pdf:/" is tested as "CUPS-PDF:/".
bool is_virtual_system_printer(std::string_view port, std::string_view driver, std::uint32_t attributes) {
  if (attributes & printer_attribute_fax) return true;
  const std::string p = upper(std::string(trim(port)));
  if (p == "NUL:" || p == "FILE:" || p == "SHRFAX:" || p == "PORTPROMPT:" || p.starts_with("XPSPORT")) return true;
  // The spooler's own stand-ins for paper on this system: queues that write
  // to a file (file:/dev/null, file:///...) or to PDF.
  if (p.starts_with("FILE:") || p.starts_with("CUPS-PDF:")) return true;
  const std::string d = lower(std::string(driver));
  return d == "microsoft print to pdf" || d == "microsoft software printer driver" ||
         d.starts_with("microsoft xps document writer") || d.starts_with("send to microsoft onenote") ||
         d.find("fax driver") != std::string::npos;
}

DiscoveredPrinter system_printer_to_discovered(const SystemPrinterInfo& info) {
  DiscoveredPrinter p;
  p.id = "system:" + info.name;
  p.name = info.name;
  // isOnline keeps its default of true, as SystemPrinterInfo carries no state of the queue.
  p.connectionType = ConnectionType::system;
  p.isVirtual = is_virtual_system_printer(info.port, info.driver, info.attributes);
  return p;
}

std::vector<DiscoveredPrinter> enum_system_printers() {
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  std::vector<DiscoveredPrinter> out;
  for (int i = 0; i < count; ++i) {
    const cups_dest_t& d = dests[i];
    // A CUPS instance is a saved set of options for a queue, not another printer, so only entries
    // without one are taken.
    if (d.name == nullptr || d.instance != nullptr) continue;
    SystemPrinterInfo info;
    info.name = d.name;
    if (const char* uri = cupsGetOption("device-uri", d.num_options, d.options)) info.port = uri;
    if (const char* model = cupsGetOption("printer-make-and-model", d.num_options, d.options)) info.driver = model;
    // CUPS gives printer-type as a bit mask in decimal text. Its fax bit is translated into
    // printer_attribute_fax, the bit that is_virtual_system_printer tests.
    if (const char* type = cupsGetOption("printer-type", d.num_options, d.options))
      if (std::strtoul(type, nullptr, 10) & CUPS_PRINTER_FAX) info.attributes |= printer_attribute_fax;
    out.push_back(system_printer_to_discovered(info));
  }
  cupsFreeDests(count, dests);
  return out;
}

namespace {

// One mDNS browse of the three service types for a fixed time, collecting
// every resolved service in the order it was resolved.
struct MdnsBrowse {
  AvahiSimplePoll* poll = nullptr;
  AvahiClient* client = nullptr;
  std::vector<AvahiServiceBrowser*> browsers;
  // The callbacks append here from within avahi_simple_poll_iterate, on the thread that runs the
  // browse, so no lock is needed. Each entry they add carries one address.
  std::vector<MdnsService> resolved;

  // The order matters: avahi_client_free also frees the browsers and resolvers still attached, so
  // freeing a browser after it would be a double free, and the client uses the poll until it is
  // gone itself. Null members are those a failed start never created.
  ~MdnsBrowse() {
    for (auto* b : browsers) avahi_service_browser_free(b);
    if (client) avahi_client_free(client);
    if (poll) avahi_simple_poll_free(poll);
  }

  static void on_resolved(AvahiServiceResolver* r, AvahiIfIndex iface, AvahiProtocol, AvahiResolverEvent event,
                          const char* name, const char* type, const char* domain, const char*,
                          const AvahiAddress* address, uint16_t port, AvahiStringList*, AvahiLookupResultFlags,
                          void* self) {
    if (event == AVAHI_RESOLVER_FOUND && address) {
      char text[AVAHI_ADDRESS_STR_MAX];
      avahi_address_snprint(text, sizeof text, address);
      MdnsAddress a{address->proto == AVAHI_PROTO_INET6, text};
      // A link-local IPv6 address is only reachable with its zone.
      if (a.v6 && a.text.starts_with("fe80:")) {
        char ifname[IF_NAMESIZE];
        if (if_indextoname(static_cast<unsigned>(iface), ifname)) a.text += std::string("%") + ifname;
      }
      static_cast<MdnsBrowse*>(self)->resolved.push_back(
          {fmt::format("{}.{}.{}.", name, type, domain), port, {std::move(a)}});
    }
    // The resolver is freed after its first event, found or failed, because one answer is all that
    // is wanted from it.
    avahi_service_resolver_free(r);
  }

  static void on_browse(AvahiServiceBrowser*, AvahiIfIndex iface, AvahiProtocol proto, AvahiBrowserEvent event,
                        const char* name, const char* type, const char* domain, AvahiLookupResultFlags, void* self) {
    auto* browse = static_cast<MdnsBrowse*>(self);
    // Removals are ignored too, so a service that was resolved and then leaves during the browse
    // stays in the result.
    if (event != AVAHI_BROWSER_NEW) return;
    // The new resolver is not stored: on_resolved frees it, and one that is still unanswered at
    // the end goes with the client.
    avahi_service_resolver_new(browse->client, iface, proto, name, type, domain, AVAHI_PROTO_UNSPEC,
                               static_cast<AvahiLookupFlags>(0), on_resolved, browse);
  }
};

std::vector<DiscoveredPrinter> discover_mdns() {
  // Its address is handed to Avahi as callback data, so this object must stay in place for as long
  // as the client lives.
  MdnsBrowse browse;
  browse.poll = avahi_simple_poll_new();
  int err = 0;
  if (browse.poll)
    browse.client =
        avahi_client_new(avahi_simple_poll_get(browse.poll), static_cast<AvahiClientFlags>(0), nullptr, nullptr, &err);
  // A poll that could not be created ends here as well. The failure is logged and gives an empty
  // list, so discover_printers keeps what USB and serial found.
  if (!browse.client) {
    const auto e = PrinterError::connection_failed(fmt::format("mDNS daemon failed to start: {}", avahi_strerror(err)));
    log::warn(target, "mDNS discovery failed: " + e.message());
    return {};
  }
  for (const char* type : service_types) {
    auto* b = avahi_service_browser_new(browse.client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, type, nullptr,
                                        static_cast<AvahiLookupFlags>(0), MdnsBrowse::on_browse, &browse);
    if (b) browse.browsers.push_back(b);
    else
      log::warn(target, fmt::format("mDNS browse failed for {}.local.: {}", type,
                                    avahi_strerror(avahi_client_errno(browse.client))));
  }
  // The browse always lasts its full time: answers come in over seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    // Each wait is cut to the time left: with 40 ms to go it lasts at most 40, not 100, and so
    // does not overrun the deadline. A nonzero result means the poll has quit or failed, and the
    // browse ends early with the services resolved so far.
    if (avahi_simple_poll_iterate(browse.poll, static_cast<int>(std::min<long long>(100, left.count()))) != 0) break;
  }
  return mdns_printers(browse.resolved);
}

}  // namespace

// The lists are joined without comparing them, so a device that two sources report appears once
// for each, under different ids.
std::vector<DiscoveredPrinter> discover_printers(bool include_all_serial) {
  std::vector<DiscoveredPrinter> out;
  auto usb = enumerate_usb_devices();
  if (!usb) log::warn(target, "USB discovery failed: " + usb.error().message());
  else out = usb_printers(*usb);
  auto serial = discover_serial_ports(include_all_serial);
  if (!serial) log::warn(target, "Serial discovery failed: " + serial.error().message());
  else
    for (auto& p : *serial) out.push_back(std::move(p));
  for (auto& p : discover_mdns()) out.push_back(std::move(p));
  return out;
}

}  // namespace tivra::printing
