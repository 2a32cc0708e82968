// The spooler transport on Windows, end to end: a RAW job written through
// WritePrinter reaches a raw queue of the test run's own CUPS scheduler
// (Wine's spooler hands RAW jobs to the CUPS that CUPS_SERVER names) byte
// for byte. scripts/windows.sh starts that scheduler with the queue and
// names the queue and its spool folder in the environment.
#include "printing/transport/spooler.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <thread>

#include "platform/atomic_file.h"

namespace tivra::printing {
namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

std::optional<std::wstring> variable(const wchar_t* name) {
  wchar_t value[4096];
  const DWORD n = ::GetEnvironmentVariableW(name, value, 4096);
  if (n == 0 || n >= 4096) return std::nullopt;
  return std::wstring(value, n);
}

// The spool folder's document whose bytes are `bytes`, looked for until the
// scheduler has written it.
bool spooled(const stdfs::path& spool, const std::vector<std::uint8_t>& bytes) {
  const std::string wanted(bytes.begin(), bytes.end());
  for (int i = 0; i < 200; ++i) {
    std::error_code ec;
    for (const auto& entry : stdfs::directory_iterator(spool, ec)) {
      if (!entry.path().filename().wstring().starts_with(L"d")) continue;
      auto text = platform::read_file(entry.path());
      if (text && *text == wanted) return true;
    }
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

class WindowsSpooler : public ::testing::Test {
 protected:
  void SetUp() override {
    queue_ = variable(L"TIVRA_WINE_SPOOLER_QUEUE");
    spool_ = variable(L"TIVRA_WINE_SPOOLER_SPOOL");
    if (queue_ && spool_) return;
    if (std::getenv("TIVRA_REQUIRE_TEST_TOOLS") != nullptr) FAIL() << "no CUPS scheduler of the run's own";
    GTEST_SKIP() << "no CUPS scheduler of the run's own (scripts/windows.sh starts one)";
  }
  std::string queue() const { return stdfs::path(*queue_).string(); }

  std::optional<std::wstring> queue_, spool_;
};

TEST_F(WindowsSpooler, ARawJobReachesTheQueueByteForByte) {
  // Every byte value, a receipt's usual start and cut, and more than one
  // piece of the writes.
  std::vector<std::uint8_t> job = {0x1b, 0x40};
  std::mt19937 random(::GetCurrentProcessId());
  for (int i = 0; i < 150'000; ++i) job.push_back(static_cast<std::uint8_t>(random()));
  for (int b = 0; b < 256; ++b) job.push_back(static_cast<std::uint8_t>(b));
  job.insert(job.end(), {0x1d, 0x56, 0x00});
  auto sent = spooler_write_raw(queue(), job);
  ASSERT_TRUE(sent.ok()) << sent.error().payload();
  EXPECT_TRUE(spooled(*spool_, job)) << "the queue did not get the job's bytes";
}

TEST_F(WindowsSpooler, AQueueThatIsNotThereIsAConnectionFailureNamingIt) {
  const std::uint8_t byte = 0x0a;
  for (const std::string& name : {std::string("no such queue"), std::string()}) {
    auto sent = spooler_write_raw(name, {&byte, 1});
    ASSERT_FALSE(sent.ok()) << name;
    EXPECT_EQ(sent.error().kind(), PrinterErrorKind::ConnectionFailed);
    EXPECT_EQ(sent.error().payload().rfind("Could not open printer \"" + name + "\": ", 0), 0u)
        << sent.error().payload();
  }
}

}  // namespace
}  // namespace tivra::printing
