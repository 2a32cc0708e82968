// A virtual printer served on its own thread for the length of a test, and
// the job summaries it keeps.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>
#include <unistd.h>

#include "printer_server.h"
#include "printing/records/printer_config.h"

namespace tivra::printing::testing {

class VirtualPrinterRun {
 public:
  // `port` 0 picks a free one; jobs go to a fresh folder unless `out` is given.
  explicit VirtualPrinterRun(std::string status = "ok", std::uint16_t port = 0, std::filesystem::path out = {},
                             std::size_t close_after = 4096) {
    static int counter = 0;
    owns_out_ = out.empty();
    out_ = owns_out_ ? std::filesystem::temp_directory_path() /
                           ("tivra-vp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter))
                     : out;
    // A folder left by an earlier process of the same id would answer for
    // jobs this printer has not had yet.
    if (owns_out_) std::filesystem::remove_all(out_);
    std::filesystem::create_directories(out_);
    vprinter::ServerOptions options;
    options.port = port;
    options.out = out_;
    options.status = std::move(status);
    options.close_after = close_after;
    server_ = std::make_unique<vprinter::PrinterServer>(options);
    // Read once, before the server's thread starts: tests read it from
    // several threads at once, and after the printer has stopped.
    port_ = server_->port();
    thread_ = std::thread([this] { server_->run(); });
  }
  ~VirtualPrinterRun() {
    stop();
    std::error_code ignored;
    if (owns_out_) std::filesystem::remove_all(out_, ignored);
  }
  void stop() {
    if (!server_) return;
    server_->stop();
    thread_.join();
    server_.reset();
  }

  std::uint16_t port() const { return port_; }
  const std::filesystem::path& out() const { return out_; }
  PrinterConfig config(PaperWidth paper = PaperWidth::mm80) const {
    PrinterConfig c;
    c.connectionType = ConnectionType::network;
    c.address = "127.0.0.1:" + std::to_string(port());
    c.paperWidth = paper;
    return c;
  }
  // The summary of job `number` (from 1), waiting up to a minute for it to be
  // saved: a job of many pictures takes seconds to decode on a loaded machine.
  nlohmann::json job(int number) const {
    char stem[32];
    std::snprintf(stem, sizeof stem, "job-%04d.json", number);
    const auto path = out_ / stem;
    for (int i = 0; i < 6000 && !std::filesystem::exists(path); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(path);
    if (!in) return nullptr;
    return nlohmann::json::parse(in, nullptr, false);
  }

 private:
  std::filesystem::path out_;
  bool owns_out_ = false;
  std::unique_ptr<vprinter::PrinterServer> server_;
  std::thread thread_;
  std::uint16_t port_ = 0;
};

}  // namespace tivra::printing::testing
