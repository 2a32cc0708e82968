/*
 * Checks the print job history through its free functions and its list command, using a fake shell
 * that records emitted events. Most tests create jobs in a fixture's manager, change their state
 * by identifier, then read either the stored list or the event payloads. The clock stands still
 * unless a test moves it, which makes identifiers and timestamps repeatable. The command test
 * instead starts from an empty shared state and lets the first call create the manager.
 */
#include "printing/jobs/job_manager.h"

#include <gtest/gtest.h>

#include "kernel/tests/fake_shell.h"

namespace tivra::printing {
namespace {

using till::testing::TestApp;

// A manager over a fake shell whose clock reads a fixed instant unless moved.
struct Fixture {
  // Must stay declared before the manager, whose initialiser takes the emitter from this
  // application.
  TestApp t;
  std::shared_ptr<std::chrono::system_clock::time_point> clock =
      std::make_shared<std::chrono::system_clock::time_point>(std::chrono::seconds(1'800'000'000));
  PrintJobManager manager{t.services().emit, nullptr, {}, 0, false};
  Fixture() {
    auto timing = std::make_shared<PrintTiming>();
    // The lambda shares ownership of the time point, so a test that assigns through clock changes
    // what the manager reads next.
    timing->now = [c = clock] { return *c; };
    manager.timing = timing;
  }
  std::vector<std::string> job_events() const {
    std::vector<std::string> out;
    for (auto& e : t.shell->events())
      if (e.name == "print-job-update") out.push_back(e.payload);
    return out;
  }
};

// The first group is the reading in hexadecimal, and the other groups change with it too, so these
// exact values pin the whole derivation.
TEST(PrintJobId, FollowsTheClockReadingInUuidLayout) {
  EXPECT_EQ(print_job_id(0), "00000000-1405-4b7e-9a08-ee1184ba6d32");
  EXPECT_EQ(print_job_id(1), "00000001-6c57-4fac-8268-86b3864a1b1b");
}

TEST(JobHistory, JobsOfOneClockTickGetTheirOwnIdentifiers) {
  Fixture f;
  const auto first = create_print_job(f.manager, "Receipt #1");
  const auto second = create_print_job(f.manager, "Receipt #2");
  EXPECT_NE(first, second);
  // Changing only the second job shows that the lookup by identifier does not stop at the first
  // job made in the same tick.
  set_print_job_state(f.manager, second, PrintJobState::sending());
  EXPECT_EQ(f.manager.jobs[0].state, PrintJobState::queued());
  EXPECT_EQ(f.manager.jobs[1].state, PrintJobState::sending());
}

TEST(JobHistory, AnnouncesCreationAndEveryChangeWithTheWholeJob) {
  Fixture f;
  const auto id = create_print_job(f.manager, "Label: Tea");
  set_print_job_state(f.manager, id, PrintJobState::retrying(7, "Printer busy"));
  // Going from attempt 7 back to 1 must report attempts as 2, the zero-based index plus one, not a
  // figure held up by the earlier, higher attempt.
  set_print_job_state(f.manager, id, PrintJobState::retrying(1, "Printer busy"));
  *f.clock += std::chrono::milliseconds(1500);
  set_print_job_state(f.manager, id, PrintJobState::failed("Printer busy"));
  *f.clock += std::chrono::milliseconds(500);
  // A second final state moves completedAt on from 1.5 s to 2 s.
  set_print_job_state(f.manager, id, PrintJobState::success());
  // An unknown identifier is ignored without an event, which is why five are expected from six
  // calls.
  set_print_job_state(f.manager, "not-a-job", PrintJobState::success());

  const auto events = f.job_events();
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0],
            R"({"id":")" + id +
                R"(","state":{"status":"queued"},"createdAt":"2027-01-15T08:00:00+00:00","completedAt":null,)"
                R"("attempts":0,"description":"Label: Tea"})");
  EXPECT_NE(events[2].find(R"("state":{"status":"retrying","attempt":1,"reason":"Printer busy"})"), std::string::npos);
  EXPECT_NE(events[2].find(R"("attempts":2)"), std::string::npos);
  EXPECT_NE(events[3].find(R"("completedAt":"2027-01-15T08:00:01.500+00:00")"), std::string::npos);
  EXPECT_NE(events[4].find(R"("completedAt":"2027-01-15T08:00:02+00:00")"), std::string::npos);
}

TEST(JobHistory, KeepsTheNewestFifty) {
  Fixture f;
  std::vector<std::string> ids;
  for (int i = 0; i < 51; ++i) ids.push_back(create_print_job(f.manager, "Report: " + std::to_string(i)));
  ASSERT_EQ(f.manager.jobs.size(), 50u);
  EXPECT_EQ(f.manager.jobs.front().description, "Report: 1");
  const auto before = f.job_events().size();
  // The first job was dropped when the 51st arrived, so updating it must announce nothing.
  set_print_job_state(f.manager, ids[0], PrintJobState::success());
  EXPECT_EQ(f.job_events().size(), before);
  // Storage runs oldest first, while this list is reversed.
  const auto recent = recent_print_jobs(f.manager);
  EXPECT_EQ(recent.front().description, "Report: 50");
  EXPECT_EQ(recent.back().description, "Report: 1");
}

TEST(GetRecentPrintJobs, AnswersTheListNewestFirst) {
  TestApp t;
  auto state = std::make_shared<PrintJobManagerState>();
  till::CommandTable table;
  register_job_history_commands(table, state);
  auto empty = t.call(table, "get_recent_print_jobs");
  EXPECT_TRUE(empty.ok);
  EXPECT_EQ(empty.text, "[]");
  EXPECT_TRUE(state->value.has_value());  // the call left an empty manager behind

  // Dereferencing the optional relies on the command call above having filled it.
  create_print_job(*state->value, "Receipt #1");
  create_print_job(*state->value, "Receipt #2");
  auto two = t.call(table, "get_recent_print_jobs");
  EXPECT_LT(two.text.find("Receipt #2"), two.text.find("Receipt #1"));
  EXPECT_EQ(write_print_job_list({}), "[]");
}

}  // namespace
}  // namespace tivra::printing
