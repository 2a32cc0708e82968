#include "printing/jobs/print_pipeline.h"

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <thread>

#include "core/json_read.h"
#include "kernel/tests/fake_shell.h"
#include "printing/escpos/escpos_commands.h"
#include "printing/jobs/retry_policy.h"
#include "printing/jobs/tests/scripted_printer.h"
#include "printing/jobs/tests/virtual_printer_run.h"

namespace tivra::printing {
namespace {

using testing::VirtualPrinterRun;
using till::testing::TestApp;

// An application whose waits pass a thousand times faster and are noted.
struct PipelineFixture {
  TestApp t;
  std::shared_ptr<PrintJobManagerState> jobs = std::make_shared<PrintJobManagerState>();
  std::shared_ptr<PrintTiming> timing = std::make_shared<PrintTiming>();
  std::mutex mutex;
  std::vector<std::pair<std::string, long>> waits;
  std::function<void(std::string_view)> on_wait_hook;

  PipelineFixture() {
    timing->scale = 0.001;
    // The virtual printer always answers; on a loaded machine not always
    // within the real half second, which would pass a job unasked.
    timing->status_reply_limit = std::chrono::seconds(60);
    timing->on_wait = [this](std::string_view purpose, std::chrono::milliseconds ms) {
      {
        std::lock_guard l(mutex);
        waits.emplace_back(std::string(purpose), static_cast<long>(ms.count()));
      }
      if (on_wait_hook) on_wait_hook(purpose);
    };
    jobs->timing = timing;
    jobs->emit = t.services().emit;
  }

  Outcome<void> print(const PrinterConfig& printer, std::vector<std::uint8_t> bytes,
                      std::string description = "Label: Tea") {
    return print(printer, whole_job(std::move(bytes)), std::move(description));
  }
  Outcome<void> print(const PrinterConfig& printer, std::unique_ptr<JobBytes> bytes,
                      std::string description = "Receipt #7") {
    PrintRun run{t.runtime->blocking(), jobs, printer, std::move(bytes), std::move(description)};
    return asio::co_spawn(t.app.async(), run_print_job(run), asio::use_future).get();
  }

  // The status (and attempt) of every job event, in order.
  std::vector<std::string> states() const {
    std::vector<std::string> out;
    for (auto& e : t.shell->events()) {
      if (e.name != "print-job-update") continue;
      auto job = json::parse(e.payload);
      std::string s = job.value()["state"]["status"];
      if (s == "retrying") s += " " + std::to_string(int(job.value()["state"]["attempt"]));
      out.push_back(s);
    }
    return out;
  }
  std::vector<long> retry_waits() {
    std::lock_guard l(mutex);
    std::vector<long> out;
    for (auto& [purpose, ms] : waits)
      if (purpose == "retry") out.push_back(ms);
    return out;
  }
};

std::vector<std::uint8_t> text_job(std::string_view text) {
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  bytes.push_back('\n');
  return bytes;
}

TEST(RetryPolicy, ByKindOfFailure) {
  struct Case {
    PrinterErrorKind kind;
    RetryPolicy policy;
    std::vector<long> waits;
  };
  const Case cases[] = {
      {PrinterErrorKind::ConnectionFailed, {2000, 3, true}, {2000, 4000, 8000, 16000, 32000, 32000}},
      {PrinterErrorKind::Io, {2000, 3, true}, {2000, 4000, 8000, 16000, 32000, 32000}},
      {PrinterErrorKind::Timeout, {2000, 3, true}, {2000, 4000, 8000, 16000, 32000, 32000}},
      {PrinterErrorKind::PrinterBusy, {5000, 2, false}, {5000, 5000, 5000, 5000, 5000, 5000}},
      {PrinterErrorKind::StoppedMidJob, {0, 0, false}, {0, 0, 0, 0, 0, 0}},
      {PrinterErrorKind::Config, {0, 0, false}, {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const auto policy = retry_policy_for(PrinterError(c.kind, "x"));
    EXPECT_EQ(policy, c.policy) << int(c.kind);
    for (std::uint32_t i = 0; i < c.waits.size(); ++i) EXPECT_EQ(retry_wait(policy, i).count(), c.waits[i]);
  }
  EXPECT_EQ(bounded_copies(0), 1u);
  EXPECT_EQ(bounded_copies(3), 3u);
  EXPECT_EQ(bounded_copies(25), 10u);
}

TEST(PrintPipeline, SendsPrefixAndBytesThenChecksTheStatus) {
  PipelineFixture f;
  VirtualPrinterRun printer("ok");
  EXPECT_TRUE(f.print(printer.config(), text_job("HELLO TILL")).ok());
  EXPECT_EQ(f.states(), (std::vector<std::string>{"queued", "sending", "verifyingStatus", "success"}));
  auto job = printer.job(1);
  ASSERT_TRUE(job.is_object());
  EXPECT_EQ(job["leadingZeros"], 1736);
  EXPECT_EQ(job["initialisations"], 1);
  EXPECT_EQ(job["textLines"], nlohmann::json::array({"HELLO TILL"}));
  EXPECT_EQ(job["statusRequests"], nlohmann::json::array({1, 2, 3, 4}));
  EXPECT_EQ(job["bytes"], 1738 + 11 + 4 * 3);
}

TEST(PrintPipeline, RetriesAPrinterThatIsDownUntilItIsBack) {
  PipelineFixture f;
  std::uint16_t port;
  {
    VirtualPrinterRun probe("ok");
    port = probe.port();
  }
  const auto out = std::filesystem::temp_directory_path() / ("tivra-vp-back-" + std::to_string(::getpid()));
  std::unique_ptr<VirtualPrinterRun> back;
  int retries = 0;
  f.on_wait_hook = [&](std::string_view purpose) {
    if (purpose == "retry" && ++retries == 2) back = std::make_unique<VirtualPrinterRun>("ok", port, out);
  };
  PrinterConfig config;
  config.connectionType = ConnectionType::network;
  config.address = "127.0.0.1:" + std::to_string(port);
  EXPECT_TRUE(f.print(config, text_job("BACK AGAIN")).ok());
  EXPECT_EQ(f.states(), (std::vector<std::string>{"queued", "sending", "retrying 1", "sending", "retrying 2", "sending",
                                                  "verifyingStatus", "success"}));
  EXPECT_EQ(f.retry_waits(), (std::vector<long>{2000, 4000}));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->job(1)["textLines"], nlohmann::json::array({"BACK AGAIN"}));
  std::filesystem::remove_all(out);
}

TEST(PrintPipeline, APrinterThatNeverAnswersFailsAfterFourAttempts) {
  PipelineFixture f;
  std::uint16_t port;
  {
    VirtualPrinterRun probe("ok");
    port = probe.port();
  }
  PrinterConfig config;
  config.connectionType = ConnectionType::network;
  config.address = "127.0.0.1:" + std::to_string(port);
  auto failed = f.print(config, text_job("NOBODY"));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(f.retry_waits(), (std::vector<long>{2000, 4000, 8000}));
  EXPECT_EQ(f.states().back(), "failed");
  EXPECT_EQ(f.states().size(), 1u + 4u + 3u + 1u);
}

TEST(PrintPipeline, PaperOutAfterSendingFailsWithoutRetry) {
  PipelineFixture f;
  VirtualPrinterRun printer("paper-out");
  auto failed = f.print(printer.config(), text_job("NO PAPER"));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message(),
            "The printer stopped partway through this job (the printer ran out of paper). Part of it may already be on "
            "paper: check it, and reprint only if it did not finish.");
  EXPECT_EQ(f.states(), (std::vector<std::string>{"queued", "sending", "verifyingStatus", "failed"}));
  EXPECT_EQ(f.jobs->value->jobs.back().state.reason, failed.error().message());
}

TEST(PrintPipeline, APrinterThatClosesPartwayStopsTheJobWithoutRetry) {
  PipelineFixture f;
  VirtualPrinterRun printer("close-mid-job", 0, {}, 5000);
  // Whether the writes or only the check after them find the connection
  // gone, the check begins after the printer has hung up and kept its job.
  f.on_wait_hook = [&](std::string_view purpose) {
    if (purpose == "status-settle") (void)printer.job(1);
  };
  std::vector<std::uint8_t> big(400'000, 0x20);
  auto failed = f.print(printer.config(), big);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().kind(), PrinterErrorKind::StoppedMidJob);
  EXPECT_NE(failed.error().message().find(" of 401738 bytes"), std::string::npos) << failed.error().message();
  EXPECT_TRUE(f.retry_waits().empty());
  EXPECT_EQ(printer.job(1)["cuts"], 0);
}

// The bytes the printer took at most, from "..., after up to N of M bytes sent)".
std::size_t bytes_taken(const std::string& message) {
  constexpr std::string_view opening = ", after up to ";
  const auto at = message.find(opening);
  return at == std::string::npos ? 0 : std::stoul(message.substr(at + opening.size()));
}

// A job that fits the socket buffers is handed over whole whatever the
// printer does; what it does afterwards tells whether it printed. Only a
// printer that does not answer in time cannot answer: one that hangs up after
// the send, or never takes the bytes, stopped partway, and the count is what
// it took at most: what its end acknowledged, never what the till's kernel
// accepted. A hanging-up printer's receive buffer holds the whole job, and it
// hangs up once the till has sent it all, as the check after sending begins,
// unless it hangs up as soon as it has read its part.
TEST(PrintPipeline, APrinterThatHangsUpOrNeverReadsStopsTheJob) {
  using Reads = testing::PrinterScript::Reads;
  struct Case {
    const char* name;
    std::size_t total;  // job prefix included
    testing::PrinterScript script;
    bool printed;
    bool hangs_up_at_once = false;
  };
  const Case cases[] = {
      {"label, printer hangs up after 100 bytes", 5'400, {Reads::part_then_hang_up, 100}, false},
      {"receipt, printer hangs up after 30,000 bytes",
       125'000,
       {Reads::part_then_hang_up, 30'000, true, 200'000},
       false},
      {"label, printer hangs up right after the job", 5'400, {Reads::part_then_hang_up, 5'400}, false},
      {"receipt, small printer keeps 4,096 bytes and hangs up",
       125'000,
       {Reads::part_then_hang_up, 4'096, true, 4'096},
       false,
       true},
      {"label, printer takes the connection and never reads", 5'400, {Reads::nothing, 0, true, 2'048}, false},
      {"receipt, printer takes the connection and never reads", 125'000, {Reads::nothing, 0, true, 32'768}, false},
      {"label, printer reads it all and never answers", 5'400, {Reads::everything, 0, false}, true},
      {"label, printer reads it all and answers", 5'400, {Reads::everything, 0, true}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PipelineFixture f;
    // Nothing changes with the limit but how long a printer that takes
    // nothing is given.
    if (c.script.reads == Reads::nothing) f.timing->sent_limit = std::chrono::milliseconds(200);
    if (!c.script.answers_status) f.timing->status_reply_limit = std::chrono::milliseconds(200);
    testing::ScriptedPrinter printer(c.script);
    if (c.hangs_up_at_once) printer.hang_up();
    f.on_wait_hook = [&](std::string_view purpose) {
      if (purpose != "status-settle" || c.script.reads != Reads::part_then_hang_up || c.hangs_up_at_once) return;
      printer.hang_up();
      EXPECT_TRUE(printer.hung_up());
    };
    auto failed = f.print(printer.config(), std::vector<std::uint8_t>(c.total - 1738, 0x20));
    if (c.printed) {
      EXPECT_TRUE(failed.ok()) << failed.error().message();
      EXPECT_EQ(f.states().back(), "success");
      continue;
    }
    if (failed.ok()) {
      ADD_FAILURE() << "answered as printed";
      continue;
    }
    EXPECT_EQ(failed.error().kind(), PrinterErrorKind::StoppedMidJob) << failed.error().message();
    EXPECT_TRUE(failed.error().message().starts_with(stopped_mid_job_opening));
    EXPECT_NE(failed.error().message().find(" of " + std::to_string(c.total) + " bytes sent"), std::string::npos)
        << failed.error().message();
    if (c.script.reads == Reads::part_then_hang_up) {
      EXPECT_NE(failed.error().message().find("(the printer closed the connection, after up to "), std::string::npos)
          << failed.error().message();
    }
    // What the printer confirmed it took: at most what it read and what its
    // receive buffer held, not what the till's kernel accepted (the whole job).
    const std::size_t taken = bytes_taken(failed.error().message());
    EXPECT_GT(taken, 0u) << failed.error().message();
    EXPECT_LE(taken, c.total) << failed.error().message();
    if (c.script.receive_buffer > 0 && c.script.receive_buffer < 100'000) {
      EXPECT_LE(taken, c.script.hang_up_after + 2u * c.script.receive_buffer) << failed.error().message();
    }
    EXPECT_TRUE(f.retry_waits().empty());
    EXPECT_EQ(f.states().back(), "failed");
  }
}

using Bytes = std::vector<std::uint8_t>;

// A job made as it is sent: these pieces, then `failure` when one is given.
// It counts the pieces asked for.
class PiecesJob final : public JobBytes {
 public:
  explicit PiecesJob(std::vector<Bytes> pieces, std::optional<PrinterError> failure = std::nullopt)
      : pieces_(std::move(pieces)), failure_(std::move(failure)) {}
  void restart() override { next_ = 0; }
  Outcome<std::optional<Bytes>> next() override {
    ++asked;
    if (next_ < pieces_.size()) return std::optional<Bytes>(pieces_[next_++]);
    if (failure_) return *failure_;
    return std::optional<Bytes>{};
  }
  std::atomic<int> asked{0};

 private:
  std::vector<Bytes> pieces_;
  std::optional<PrinterError> failure_;
  std::size_t next_ = 0;
};

std::string prefix_and(const std::vector<Bytes>& pieces) {
  const Bytes prefix = wrap_job_payload({});
  std::string out(prefix.begin(), prefix.end());
  for (const Bytes& p : pieces) out.append(p.begin(), p.end());
  return out;
}

// The next piece is made while the one before it is still on its way: the
// printer reads nothing until the second piece has been asked for, and the
// first is larger than every buffer between them.
TEST(PrintPipeline, AJobMadeAsItIsSentIsMadeWhileTheWireIsBusy) {
  PipelineFixture f;
  testing::PrinterScript script;
  script.waits_to_read = true;
  script.receive_buffer = 4096;
  testing::ScriptedPrinter printer(script);
  const std::vector<Bytes> pieces = {Bytes(16 << 20, 0x20), Bytes(3000, 0x21), Bytes(10, 0x22)};
  auto job = std::make_unique<PiecesJob>(pieces);
  auto* asked = &job->asked;
  auto printed = std::async(std::launch::async, [&] { return f.print(printer.config(), std::move(job)); });
  for (int i = 0; i < 2000 && *asked < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_GE(*asked, 2) << "the second piece waited for the first to be written";
  printer.start_reading();
  auto done = printed.get();
  EXPECT_TRUE(done.ok()) << done.error().message();
  EXPECT_EQ(f.states(), (std::vector<std::string>{"queued", "sending", "verifyingStatus", "success"}));
  EXPECT_TRUE(printer.received().starts_with(prefix_and(pieces)));
}

// However a job made as it is sent breaks off, it is never answered as
// printed and never sent again: a piece that cannot be made is the job's end,
// told as the failure itself while only the prefix (which prints nothing) had
// gone, and as stopped partway once part of the job may be on paper.
TEST(PrintPipeline, AJobMadeAsItIsSentThatBreaksOffIsNeverReportedPrinted) {
  using Reads = testing::PrinterScript::Reads;
  const auto render_failure = PrinterError::render("Too long to print");
  const Bytes first(5000, 0x41);
  struct Case {
    const char* name;
    std::vector<Bytes> pieces;
    std::optional<PrinterError> failure;
    testing::PrinterScript script;
    PrinterErrorKind kind;
    std::string detail;    // found in the message
    std::size_t received;  // what the printer read
  };
  const Case cases[] = {
      {"the first piece cannot be made",
       {},
       render_failure,
       {},
       PrinterErrorKind::Render,
       "Render error: Too long to print",
       1738},
      {"a piece after the first cannot be made",
       {first},
       render_failure,
       {},
       PrinterErrorKind::StoppedMidJob,
       "(Render error: Too long to print, after 6738 bytes)",
       6738},
      {"the printer hangs up after the first piece",
       {Bytes(300'000, 0x41), Bytes(300'000, 0x42)},
       std::nullopt,
       {Reads::part_then_hang_up, 301'738, true, 4096},
       PrinterErrorKind::StoppedMidJob,
       "(the printer closed the connection, after up to ",
       301'738},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PipelineFixture f;
    testing::ScriptedPrinter printer(c.script);
    printer.hang_up();  // as soon as it has read its part
    auto failed = f.print(printer.config(), std::make_unique<PiecesJob>(c.pieces, c.failure));
    if (failed.ok()) {
      ADD_FAILURE() << "answered as printed";
      continue;
    }
    EXPECT_EQ(failed.error().kind(), c.kind) << failed.error().message();
    EXPECT_NE(failed.error().message().find(c.detail), std::string::npos) << failed.error().message();
    EXPECT_TRUE(f.retry_waits().empty());
    EXPECT_EQ(f.states(), (std::vector<std::string>{"queued", "sending", "failed"}));
    ASSERT_TRUE(printer.hung_up());
    EXPECT_EQ(printer.received().size(), c.received);
    EXPECT_TRUE(prefix_and(c.pieces).starts_with(printer.received()));
  }
}

TEST(PrintPipeline, OnePrinterTakesOneJobAtATimeTwoPrintersWorkSideBySide) {
  for (bool same : {true, false}) {
    PipelineFixture f;
    std::mutex mutex;
    std::condition_variable met;
    int active = 0, most = 0;
    f.on_wait_hook = [&](std::string_view purpose) {
      if (purpose != "status-settle") return;  // the printer is held here
      std::unique_lock lock(mutex);
      most = std::max(most, ++active);
      met.notify_all();
      // Jobs for two printers meet here: the wait ends once both have come,
      // even if one has already left. The second job for one printer cannot
      // arrive while the first holds it, however long this waits.
      met.wait_for(lock, same ? std::chrono::milliseconds(300) : std::chrono::milliseconds(20'000),
                   [&] { return most == 2; });
      --active;
    };
    VirtualPrinterRun a("ok"), b("ok");
    auto first = std::async(std::launch::async, [&] { return f.print(a.config(), text_job("ONE")); });
    auto second = std::async(std::launch::async, [&] { return f.print((same ? a : b).config(), text_job("TWO")); });
    EXPECT_TRUE(first.get().ok());
    EXPECT_TRUE(second.get().ok());
    EXPECT_EQ(most, same ? 1 : 2) << (same ? "one printer" : "two printers");
  }
}

}  // namespace
}  // namespace tivra::printing
