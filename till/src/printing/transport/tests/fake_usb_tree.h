// A fixture sysfs tree with one USB printer, 04B8:0E15 "TM-T20II" with
// serial X1, bound to usblp; its device file is a pseudo-terminal whose other
// end (`master`) the test reads. The device roots point into the tree while
// it lives.
#pragma once

#include <filesystem>
#include <fstream>
#include <pty.h>
#include <string>
#include <unistd.h>

#include "printing/transport/usb_devices.h"

namespace tivra::printing {

struct FakeUsbTree {
  FakeUsbTree() {
    root = std::filesystem::temp_directory_path() / ("tivra-sysfs-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    const std::filesystem::path dev = root / "sys/bus/usb/devices/1-1";
    std::filesystem::create_directories(dev / "1-1:1.0/usbmisc/lp0");
    std::filesystem::create_directories(root / "sys/bus/usb/drivers/usblp");
    std::ofstream(dev / "idVendor") << "04b8\n";
    std::ofstream(dev / "idProduct") << "0e15\n";
    std::ofstream(dev / "product") << "TM-T20II\n";
    std::ofstream(dev / "serial") << "X1\n";
    std::ofstream(dev / "1-1:1.0/bInterfaceClass") << "07\n";
    std::filesystem::create_directory_symlink(root / "sys/bus/usb/drivers/usblp", dev / "1-1:1.0/driver");
    std::filesystem::create_directories(root / "dev/usb");
    char name[256];
    ::openpty(&master, &slave, name, nullptr, nullptr);
    std::filesystem::create_symlink(name, root / "dev/usb/lp0");
    saved = device_roots();
    device_roots() = {root / "sys", root / "dev"};
  }
  ~FakeUsbTree() {
    device_roots() = saved;
    ::close(master);
    ::close(slave);
    std::filesystem::remove_all(root);
  }
  std::filesystem::path root;
  DeviceRoots saved;
  int master = -1, slave = -1;
};

}  // namespace tivra::printing
