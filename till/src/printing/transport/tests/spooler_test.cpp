// Raw jobs through a private CUPS scheduler whose queue sends to a listener
// of the test, and the spooler's queue list.
#include "printing/transport/spooler.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "printing/transport/discovery.h"
#include "tests/support/loopback_catcher.h"
#include "tests/support/private_cupsd.h"

namespace tivra::printing {
namespace {

// One scheduler serves three checks in turn: a job that arrives, two names that are refused, and
// the queue list, which still contains the Kitchen queue added at the start.
TEST(Spooler, RawJobArrivesByteForByteAndMissingQueueIsRefused) {
  testing::PrivateCupsd cupsd;
  if (!cupsd.ready()) GTEST_SKIP() << cupsd.why_not();
  testing::LoopbackCatcher printer;
  ASSERT_TRUE(cupsd.add_raw_queue("Kitchen", "socket://127.0.0.1:" + std::to_string(printer.port())));
  std::string job(20'000, '\0');
  // As 31 is odd, i * 31 modulo 256 takes all 256 byte values before it repeats. Zero, escape and
  // newline bytes therefore all pass through, and a queue that converted text would change the
  // result.
  for (std::size_t i = 0; i < job.size(); ++i) job[i] = static_cast<char>((i * 31) & 0xFF);
  const std::vector<std::uint8_t> bytes(job.begin(), job.end());
  const auto sent = spooler_write_raw("Kitchen", bytes);
  EXPECT_TRUE(sent.ok()) << sent.error().message();
  // The spooler's backend sends the job on its own time: wait for its close.
  for (int i = 0; i < 1500 && printer.connections() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The wait above ends after at most 1500 steps of 10 ms, about 15 s, so a job that never arrives
  // fails here instead of hanging the test.
  EXPECT_EQ(printer.bytes(), job);

  // Only the start of the message is compared, since the rest is the error text from CUPS.
  const auto missing = spooler_write_raw("Nowhere", bytes);
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(missing.error().message().starts_with("Connection failed: Could not open printer \"Nowhere\": "))
      << missing.error().message();
  EXPECT_EQ(missing.error().kind(), PrinterErrorKind::ConnectionFailed);
  const auto empty = spooler_write_raw("", bytes);
  ASSERT_FALSE(empty.ok());
  EXPECT_TRUE(empty.error().message().starts_with("Connection failed: Could not open printer \"\": "))
      << empty.error().message();

  // This queue discards its jobs, so it must be listed as virtual, unlike Kitchen with its socket.
  // Searching for each entry keeps the test independent of the order of the queues.
  ASSERT_TRUE(cupsd.add_raw_queue("ToFile", "file:/dev/null"));
  const auto listed = serialize_discovered_printers(enum_system_printers());
  EXPECT_NE(
      listed.find(
          R"({"id":"system:Kitchen","name":"Kitchen","connectionType":"system","isOnline":true,"isVirtual":false})"),
      std::string::npos)
      << listed;
  EXPECT_NE(listed.find(
                R"({"id":"system:ToFile","name":"ToFile","connectionType":"system","isOnline":true,"isVirtual":true})"),
            std::string::npos)
      << listed;
}

}  // namespace
}  // namespace tivra::printing
