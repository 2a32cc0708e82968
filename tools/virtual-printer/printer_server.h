// The virtual network printer: accepts connections on a loopback port, reads
// each connection as one job, answers DLE EOT status requests in real time
// with the configured state, and keeps every job's paper and summary.
#pragma once

#include <asio.hpp>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

namespace vprinter {

struct ServerOptions {
  std::string host = "127.0.0.1";
  std::uint16_t port = 9100;  // 0 picks a free port
  std::filesystem::path out = "virtual-printer-jobs";
  // "ok", "paper-out", "cover-open", "no-answer" (status requests go
  // unanswered) or "close-mid-job" (the connection is dropped after
  // `close_after` bytes, like a printer switched off mid-job).
  std::string status = "ok";
  std::size_t close_after = 4096;
  std::uint32_t paper_dots = 576;
};

// The options from the command line; false with `error` for a bad one.
bool parse_options(int argc, char** argv, ServerOptions& options, std::string& error);

class PrinterServer {
 public:
  // Throws std::runtime_error when the address is not loopback or cannot be
  // bound, or the output folder cannot be made.
  explicit PrinterServer(ServerOptions options);
  std::uint16_t port() const { return acceptor_.local_endpoint().port(); }
  int jobs_saved() const { return jobs_; }
  // Serves until stop(); stop() may be called from any thread.
  void run();
  void stop();

 private:
  void accept();
  class Session;

  ServerOptions options_;
  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  std::atomic<int> jobs_{0};
  int next_job_ = 1;
};

}  // namespace vprinter
