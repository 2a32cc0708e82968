/*
 * Accepts connections on a loopback address and treats each one as a print job. The constructor
 * binds the port and queues the first accept; run then works through the handlers, and every
 * accepted socket gets a Session that feeds its bytes to its own decoder and answers status
 * requests as they arrive. When the connection ends, the session writes the job files. Sessions
 * share the server's options and job counters without locks, which relies on run being called from
 * one thread.
 */
#include "printer_server.h"

#include <iostream>
#include <memory>
#include <stdexcept>

#include "escpos_decoder.h"
#include "job_files.h"

namespace vprinter {

bool parse_options(int argc, char** argv, ServerOptions& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument and moves i past it. The && calls it only once the name matches; a
    // missing value gives null, and the option falls through to the error at the end.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (arg == "--port" && (v = value())) {
      const long port = std::strtol(v, nullptr, 10);
      if (port < 0 || port > 65535) {
        error = "the port must be 0 to 65535";
        return false;
      }
      o.port = static_cast<std::uint16_t>(port);
    } else if (arg == "--host" && (v = value())) {
      o.host = v;
    } else if (arg == "--out" && (v = value())) {
      o.out = v;
    } else if (arg == "--status" && (v = value())) {
      o.status = v;
      if (o.status != "ok" && o.status != "paper-out" && o.status != "cover-open" && o.status != "no-answer" &&
          o.status != "close-mid-job") {
        error = "unknown status " + o.status + " (ok, paper-out, cover-open, no-answer, close-mid-job)";
        return false;
      }
    } else if (arg == "--close-after" && (v = value())) {
      o.close_after = std::strtoul(v, nullptr, 10);
    } else if (arg == "--paper" && (v = value())) {
      const std::string paper = v;
      if (paper != "58mm" && paper != "80mm") {
        error = "the paper is 58mm or 80mm";
        return false;
      }
      o.paper_dots = paper == "58mm" ? 384 : 576;
    } else {
      error = "unknown or incomplete option " + arg;
      return false;
    }
  }
  return true;
}

// No one but the pending read handler holds a session: the handler's shared pointer keeps it
// alive, and it is destroyed once no further read is started.
class PrinterServer::Session : public std::enable_shared_from_this<Session> {
 public:
  Session(PrinterServer& server, asio::ip::tcp::socket socket)
      : server_(server), socket_(std::move(socket)), decoder_(server.options_.paper_dots) {}

  void read() {
    socket_.async_read_some(asio::buffer(buffer_),
                            [self = shared_from_this()](std::error_code ec, std::size_t n) { self->on_read(ec, n); });
  }

 private:
  void on_read(std::error_code ec, std::size_t n) {
    const ServerOptions& o = server_.options_;
    if (!ec && n > 0) {
      std::size_t take = n;
      // With close_after at 100 and 90 bytes received, a read of 20 takes 10 and then closes.
      // received_ stays below the limit until that moment, so the subtraction cannot wrap.
      const bool cut_off = o.status == "close-mid-job" && received_ + n >= o.close_after;
      if (cut_off) take = o.close_after - received_;
      received_ += take;
      const std::vector<int> requests = decoder_.feed(std::span(buffer_.data(), take));
      if (o.status != "no-answer" && o.status != "close-mid-job") {
        for (int request : requests) {
          const std::uint8_t answer = status_byte(o.status, request);
          std::error_code write_ec;
          asio::write(socket_, asio::buffer(&answer, 1), write_ec);
        }
      }
      // Returning here keeps finish to one call a session: at the end of the stream, on a read
      // error or at the cut-off.
      if (!cut_off) return read();
      std::error_code ignored;
      socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
      socket_.close(ignored);
    }
    finish();
  }

  void finish() {
    DecodedJob job = decoder_.finish();
    // A status poll alone is not a job.
    const bool only_status =
        job.leading_zeros == 0 && job.events.size() == job.status_requests.size() && job.problems.empty();
    if (job.bytes == 0 || only_status) return;
    // The number is taken before writing, so a job that cannot be kept leaves a gap in the
    // numbering.
    const int number = server_.next_job_++;
    std::string error;
    if (write_job_files(server_.options_.out, number, job, error)) {
      ++server_.jobs_;
      std::cout << "job " << number << ": " << job.bytes << " bytes, " << job.raster_bands << " bands, " << job.cuts
                << " cuts" << std::endl;
    } else {
      std::cerr << "job " << number << " could not be kept: " << error << std::endl;
    }
  }

  PrinterServer& server_;
  asio::ip::tcp::socket socket_;
  Decoder decoder_;
  std::array<std::uint8_t, 8192> buffer_{};
  std::size_t received_ = 0;
};

PrinterServer::PrinterServer(ServerOptions options) : options_(std::move(options)), acceptor_(io_) {
  std::error_code ec;
  const auto address = asio::ip::make_address(options_.host, ec);
  // Other addresses are refused before any socket is opened, so the printer cannot be reached from
  // other machines.
  if (ec || !address.is_loopback())
    throw std::runtime_error("the virtual printer listens on a loopback address only, not " + options_.host);
  std::filesystem::create_directories(options_.out, ec);
  if (ec) throw std::runtime_error("cannot create " + options_.out.string() + ": " + ec.message());
  const asio::ip::tcp::endpoint endpoint(address, options_.port);
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(asio::socket_base::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen();
  accept();
}

void PrinterServer::accept() {
  acceptor_.async_accept([this](std::error_code ec, asio::ip::tcp::socket socket) {
    // A failed accept ends the accepting; after a success the next one must be queued again, since
    // each async_accept takes a single connection.
    if (ec) return;
    std::make_shared<Session>(*this, std::move(socket))->read();
    accept();
  });
}

void PrinterServer::run() { io_.run(); }
void PrinterServer::stop() {
  // Called from another thread, so the stop is posted to run between handlers; a job being written
  // is finished first.
  asio::post(io_, [this] { io_.stop(); });
}

}  // namespace vprinter
