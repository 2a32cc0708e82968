/*
 * Tests the monitor at two levels. The comparison of two statuses is called directly with made-up
 * values; the commands run through the dispatcher against a virtual printer that is taken away and
 * brought back. The fixture shortens the monitor's waits, notes the length of each one, and reads
 * what the monitor announced from the fake shell's events. As the monitor runs beside the test,
 * expectations about it are polled for, not checked once.
 */
#include "printing/commands/status_monitor.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/json_read.h"
#include "kernel/tests/fake_shell.h"
#include "printing/jobs/print_timing.h"
#include "printing/jobs/tests/virtual_printer_run.h"

namespace tivra::printing {
namespace {

using testing::VirtualPrinterRun;
using till::testing::TestApp;

TEST(DiffStatusAlerts, OnlyConditionsThatBeginInTableOrder) {
  // Sets no paper field: the comparison with `bad` relies on a default status having paper, or
  // paper_out would not count as begun.
  PrinterStatus ready;
  ready.reachable = ready.online = true;
  PrinterStatus lost = ready;
  lost.reachable = false;
  PrinterStatus bad = ready;
  bad.paperPresent = false;
  bad.paperNearEnd = bad.coverOpen = bad.cutterError = bad.unrecoverableError = true;
  auto kinds = [](const std::vector<PrinterAlert>& alerts) {
    std::vector<std::string> out;
    for (auto& a : alerts) out.push_back(a.alertType);
    return out;
  };
  EXPECT_EQ(
      kinds(diff_status_alerts(ready, bad)),
      (std::vector<std::string>{"paper_out", "paper_near_end", "cover_open", "cutter_error", "unrecoverable_error"}));
  // The same pair the other way round: conditions that end raise no alert. Reachability is the
  // exception, as its return is announced with "reconnected".
  EXPECT_TRUE(diff_status_alerts(bad, ready).empty());
  EXPECT_EQ(kinds(diff_status_alerts(ready, lost)), (std::vector<std::string>{"unreachable"}));
  PrinterStatus back_without_paper = ready;
  back_without_paper.paperPresent = false;
  // Paper is compared even though the earlier status was unreachable, and paper_out comes before
  // reconnected because the order is fixed by the table, not by importance.
  EXPECT_EQ(kinds(diff_status_alerts(lost, back_without_paper)),
            (std::vector<std::string>{"paper_out", "reconnected"}));
  EXPECT_EQ(write_printer_alert(alert_kind_text("paper_out")), R"({"alertType":"paper_out","message":"paper_out"})");
}

struct MonitorFixture {
  TestApp t;
  till::CommandTable table;
  std::shared_ptr<PrintTiming> timing = std::make_shared<PrintTiming>();
  // Guards `delays`, which the monitor's task appends to while the test reads it.
  std::mutex mutex;
  std::vector<long> delays;
  MonitorFixture() {
    timing->scale = 0.02;  // a 3 s interval passes in 60 ms
    // The virtual printer answers every status it is asked for; on a loaded
    // machine not always within the real half second, which would read as
    // a printer gone.
    timing->status_reply_limit = std::chrono::seconds(60);
    // Receives the nominal wait, before scaling: the fast rhythm shows up as 1000 although it
    // really lasts 1000 x 0.02 = 20 ms.
    timing->on_wait = [this](std::string_view, std::chrono::milliseconds ms) {
      std::lock_guard l(mutex);
      delays.push_back(static_cast<long>(ms.count()));
    };
    register_status_commands(table, std::make_shared<PrinterState>(), timing, t.services());
  }
  // Gives the alerts since the fixture was made, oldest first, so a test's expected list grows
  // from step to step.
  std::vector<std::string> alerts() const {
    std::vector<std::string> out;
    for (auto& e : t.shell->events())
      if (e.name == "printer-alert") out.push_back(json::parse(e.payload).value()["alertType"]);
    return out;
  }
  // Later events overwrite earlier ones; the result is empty while no status has been announced.
  std::string last_key() const {
    std::string key;
    for (auto& e : t.shell->events())
      if (e.name == "printer-status-changed") key = json::parse(e.payload).value()["summaryKey"];
    return key;
  }
  // Waits until `holds` is true, or a minute: the limit only tells a monitor
  // that never gets there from a slow one on a loaded machine.
  template <class Condition>
  bool eventually(Condition holds) {
    for (int i = 0; i < 6000; ++i) {
      if (holds()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  bool wait_for_key(const std::string& key) {
    return eventually([&] { return last_key() == key; });
  }
  // Waits for the alerts announced so far to be `expected`.
  bool wait_for_alerts(const std::vector<std::string>& expected) {
    // Equality covers the whole list, so one alert too many fails as surely as one missing.
    return eventually([&] { return alerts() == expected; });
  }
  long last_delay() {
    std::lock_guard l(mutex);
    return delays.empty() ? 0 : delays.back();
  }
};

TEST(StatusMonitor, StatusBeforeStartAfterStartAndAfterStop) {
  MonitorFixture f;
  EXPECT_EQ(f.t.call(f.table, "get_printer_status").text, "null");
  auto started = f.t.call(f.table, "start_status_monitor",
                          R"({"config":{"connectionType":"network","address":"127.0.0.1:1","paperWidth":"80mm"}})");
  EXPECT_EQ(started.text, "null");
  auto initial = f.t.call(f.table, "get_printer_status");
  EXPECT_NE(initial.text.find(R"("summaryKey":"offline","lastUpdated":null)"), std::string::npos) << initial.text;
  EXPECT_EQ(f.t.call(f.table, "stop_status_monitor").text, "null");
  // Stopping drops the record with its status: the answer is null again, as before the first
  // start, and not the last status known. A second stop is accepted in the same way.
  EXPECT_EQ(f.t.call(f.table, "get_printer_status").text, "null");
  EXPECT_EQ(f.t.call(f.table, "stop_status_monitor").text, "null");
  auto bad = f.t.call(f.table, "start_status_monitor", "{}");
  EXPECT_EQ(bad.text,
            "invalid args `config` for command `start_status_monitor`: command start_status_monitor missing required "
            "key config");
}

TEST(StatusMonitor, FollowsThePrinterAwayAndBack) {
  MonitorFixture f;
  auto printer = std::make_unique<VirtualPrinterRun>("ok");
  // Port and output place are copied out before the printer is destroyed, so that its successor
  // can appear at the same address and look to the monitor like the same printer.
  const auto port = printer->port();
  const auto out = printer->out();
  f.t.call(
      f.table, "start_status_monitor",
      fmt::format(R"({{"config":{{"connectionType":"network","address":"127.0.0.1:{}","paperWidth":"80mm"}}}})", port));
  ASSERT_TRUE(f.wait_for_key("ready"));
  // The first alert is "reconnected" because the monitor starts from a never-measured status,
  // which counts as not reachable.
  EXPECT_TRUE(f.wait_for_alerts({"reconnected"})) << ::testing::PrintToString(f.alerts());

  printer.reset();
  ASSERT_TRUE(f.wait_for_key("unreachable"));
  // The fast rhythm while it is away.
  EXPECT_TRUE(f.eventually([&] { return f.last_delay() == 1000; })) << f.last_delay();
  EXPECT_TRUE(f.wait_for_alerts({"reconnected", "unreachable"})) << ::testing::PrintToString(f.alerts());

  printer = std::make_unique<VirtualPrinterRun>("paper-out", port, out);
  // The last key was "unreachable", so this one can come only from a check of the new printer.
  ASSERT_TRUE(f.wait_for_key("offline"));  // paper out takes the printer off line
  // This printer reports the paper's end together with its near end.
  EXPECT_TRUE(f.wait_for_alerts({"reconnected", "unreachable", "paper_out", "paper_near_end", "reconnected"}))
      << ::testing::PrintToString(f.alerts());
  f.t.call(f.table, "stop_status_monitor");
  const auto events = f.t.shell->events().size();
  // At this scale 300 ms hold five normal intervals of 60 ms, or fifteen fast ones of 20 ms: a
  // monitor still running would have announced something.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(f.t.shell->events().size(), events);  // a stopped monitor falls silent
}

}  // namespace
}  // namespace tivra::printing
