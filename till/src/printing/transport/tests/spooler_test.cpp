// Raw jobs through a private CUPS scheduler whose queue sends to a listener
// of the test, and the spooler's queue list.
#include "printing/transport/spooler.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "printing/transport/discovery.h"
#include "tests/support/private_cupsd.h"

namespace tivra::printing {
namespace {

// Accepts one connection and keeps everything it carries.
struct Catcher {
  Catcher() {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 4);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    thread = std::thread([this] {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 15000) <= 0) return;
      const int c = ::accept(fd, nullptr, nullptr);
      char buf[65536];
      for (;;) {
        pollfd q{c, POLLIN, 0};
        if (::poll(&q, 1, 15000) <= 0) break;
        const ssize_t n = ::read(c, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
      }
      ::close(c);
    });
  }
  ~Catcher() {
    if (thread.joinable()) thread.join();
    ::close(fd);
  }
  int fd, port;
  std::string got;
  std::thread thread;
};

TEST(Spooler, RawJobArrivesByteForByteAndMissingQueueIsRefused) {
  testing::PrivateCupsd cupsd;
  if (!cupsd.ready()) GTEST_SKIP() << cupsd.why_not();
  Catcher printer;
  ASSERT_TRUE(cupsd.add_raw_queue("Kitchen", "socket://127.0.0.1:" + std::to_string(printer.port)));
  std::string job(20'000, '\0');
  for (std::size_t i = 0; i < job.size(); ++i) job[i] = static_cast<char>((i * 31) & 0xFF);
  const std::vector<std::uint8_t> bytes(job.begin(), job.end());
  const auto sent = spooler_write_raw("Kitchen", bytes);
  EXPECT_FALSE(sent.has_value()) << sent->message();
  printer.thread.join();
  EXPECT_EQ(printer.got, job);

  const auto missing = spooler_write_raw("Nowhere", bytes);
  ASSERT_TRUE(missing.has_value());
  EXPECT_TRUE(missing->message().starts_with("Connection failed: Could not open printer \"Nowhere\": ")) << missing->message();
  EXPECT_EQ(missing->kind(), PrinterErrorKind::ConnectionFailed);
  const auto empty = spooler_write_raw("", bytes);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->message().starts_with("Connection failed: Could not open printer \"\": ")) << empty->message();

  ASSERT_TRUE(cupsd.add_raw_queue("ToFile", "file:/dev/null"));
  const auto listed = serialize_discovered_printers(enum_system_printers());
  EXPECT_NE(listed.find(R"({"id":"system:Kitchen","name":"Kitchen","connectionType":"system","isOnline":true,"isVirtual":false})"),
            std::string::npos) << listed;
  EXPECT_NE(listed.find(R"({"id":"system:ToFile","name":"ToFile","connectionType":"system","isOnline":true,"isVirtual":true})"),
            std::string::npos) << listed;
}

}  // namespace
}  // namespace tivra::printing
