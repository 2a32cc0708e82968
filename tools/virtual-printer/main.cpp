// tivra-virtual-printer: an ESC/POS network printer on a loopback port for
// tests and demos. Every job becomes job-NNNN.png and job-NNNN.json in the
// output folder.
#include <csignal>
#include <iostream>

#include "printer_server.h"

// Exits with 2 for bad options, 1 when an exception ends the run and 0 after a normal stop.
int main(int argc, char** argv) {
  vprinter::ServerOptions options;
  std::string error;
  if (!vprinter::parse_options(argc, argv, options, error)) {
    std::cerr << "tivra-virtual-printer: " << error << "\n"
              << "usage: tivra-virtual-printer [--port 9100] [--host 127.0.0.1] [--out DIR] [--paper 58mm|80mm]\n"
              << "       [--status ok|paper-out|cover-open|no-answer|close-mid-job] [--close-after BYTES]\n";
    return 2;
  }
  try {
    vprinter::PrinterServer server(options);
    // Signals get their own io_context and thread because server.run() keeps this thread busy
    // until stop() is called.
    asio::io_context signals_io;
    // Writing to a client that has gone then gives an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    asio::signal_set signals(signals_io, SIGINT, SIGTERM);
    signals.async_wait([&](std::error_code, int) { server.stop(); });
    std::thread signal_thread([&] { signals_io.run(); });
    std::cout << "listening on " << options.host << ":" << server.port() << ", status " << options.status
              << ", jobs in " << options.out.string() << std::endl;
    server.run();
    // If run() returned without a signal, the wait is still pending, and join would block without
    // this stop.
    signals_io.stop();
    signal_thread.join();
  } catch (const std::exception& e) {
    std::cerr << "tivra-virtual-printer: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
