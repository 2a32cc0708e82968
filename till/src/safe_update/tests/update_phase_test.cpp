// The update state's records and their JSON, the version comparison, the
// skip record, and what SafeUpdate starts with and announces.
#include "safe_update/update_phase.h"

#include <gtest/gtest.h>

#include "kernel/tests/fake_shell.h"
#include "safe_update/safe_update.h"
#include "safe_update/tests/support.h"

namespace tivra::safe_update {
namespace {

using namespace testing;

// Compares whole strings, so a changed member order, a missing null or a lost escape fails as well
// as a wrong value. Downloading appears twice because an unknown total is null while a known total
// of zero is 0.
TEST(UpdatePhaseJson, EveryKindWithItsMembersInOrder) {
  const std::pair<UpdatePhase, const char*> cases[] = {
      {phase::Idle{}, R"({"kind":"idle"})"},
      {phase::Checking{}, R"({"kind":"checking"})"},
      {phase::Downloading{"0.4.10", 37, 1234567, std::nullopt},
       R"({"kind":"downloading","version":"0.4.10","pct":37,"bytes":1234567,"totalBytes":null})"},
      {phase::Downloading{"0.4.10", 0, 0, 0},
       R"({"kind":"downloading","version":"0.4.10","pct":0,"bytes":0,"totalBytes":0})"},
      {phase::BackingUp{"0.4.10", 100}, R"({"kind":"backing_up","version":"0.4.10","pct":100})"},
      {phase::Ready{"0.4.10", std::nullopt, true, std::vector{BlockReason::sale_open, BlockReason::printing}},
       R"({"kind":"ready","version":"0.4.10","notes":null,"needsConfirm":true,"blocked":["sale_open","printing"]})"},
      {phase::Ready{"0.4.10", "Faster \"receipts\"", true, std::nullopt},
       R"({"kind":"ready","version":"0.4.10","notes":"Faster \"receipts\"","needsConfirm":true,"blocked":null})"},
      {phase::Installing{"0.4.10"}, R"({"kind":"installing","version":"0.4.10"})"},
      {phase::Restarting{"0.4.8"}, R"({"kind":"restarting","version":"0.4.8"})"},
      {phase::Done{"0.4.9"}, R"({"kind":"done","version":"0.4.9"})"},
      {phase::Failed{UpdateFailure::install_failed, "it broke", true},
       R"({"kind":"failed","reason":"install_failed","detail":"it broke","restored":true})"},
      {phase::Failed{UpdateFailure::revert_failed, std::nullopt, false},
       R"({"kind":"failed","reason":"revert_failed","detail":null,"restored":false})"},
  };
  for (const auto& [p, json] : cases) EXPECT_EQ(update_phase_json(p), json);
}

// First with the three optional members absent, each written as null, then with the same status
// filled in, where previous and skipped become nested objects.
TEST(UpdatePhaseJson, TheStatusSnapshot) {
  UpdateStatus s{phase::Done{"0.4.9"}, "0.4.9", std::nullopt, std::nullopt, std::nullopt};
  EXPECT_EQ(
      update_status_json(s),
      R"({"state":{"kind":"done","version":"0.4.9"},"current":"0.4.9","previous":null,"minimumVersion":null,"skipped":null})");
  s.previous = PreviousVersion{"0.4.8", "2025-03-01T09:15:00Z"};
  s.minimum_version = "0.4.9";
  s.skipped = SkippedVersion{"0.4.10", "start_failed"};
  EXPECT_EQ(
      update_status_json(s),
      R"({"state":{"kind":"done","version":"0.4.9"},"current":"0.4.9","previous":{"version":"0.4.8","savedAt":"2025-03-01T09:15:00Z"},)"
      R"("minimumVersion":"0.4.9","skipped":{"version":"0.4.10","reason":"start_failed"}})");
}

TEST(Versions, OlderByDottedNumbers) {
  struct Case {
    const char* a;
    const char* b;
    bool older;
  };
  // Rows that look odd follow from unreadable parts counting as 0. "" and "0" both give one part 0
  // and are equal; "1.0.0-beta" becomes 1, 0, 0 and so equals "1.0.0"; "1.-2" equals "1.0".
  // 18446744073709551616 is one more than 64 bits hold, so it counts as 0 and is older than "1".
  const Case cases[] = {
      {"0.4.9", "0.4.10", true}, {"0.4.10", "0.4.9", false},          {"1.2", "1.2.0", true},
      {"1.2.0", "1.2", false},   {"0.4.9", "0.4.9", false},           {"", "0", false},
      {"a", "1", true},          {"1.0.0-beta", "1.0.0", false},      {"+1.2", "1.3", true},
      {"1.-2", "1.0", false},    {"18446744073709551616", "1", true},
  };
  for (const auto& c : cases) EXPECT_EQ(is_older_version(c.a, c.b), c.older) << c.a << " vs " << c.b;
  // The empty part and the letter each keep their place as 0, so later parts do not move forward.
  EXPECT_EQ(parse_version_parts("1..x.+7"), (std::vector<std::uint64_t>{1, 0, 0, 7}));
}

// Checks which bytes give a version and which are refused, since a refused file must not be
// mistaken for one that names a version.
TEST(SkipFile, TheVersionOrWhyNot) {
  struct Case {
    const char* bytes;
    const char* version;  // null: refused
  };
  // Accepted are an object, with or without other members, a list holding the version, and white
  // space around either. Refused are a number as version, a missing closing brace, a byte order
  // mark in front, the same member twice, no version at all, and text after the object.
  const Case cases[] = {
      {R"({"version":"0.4.10","reason":"start_failed","at":"x"})", "0.4.10"},
      {"[\"0.4.10\"]\n", "0.4.10"},
      {" {\"version\":\"0.4.10\"} \r\n\t", "0.4.10"},
      {R"({"version":5})", nullptr},
      {R"({"version":"0.4.10")", nullptr},
      {"\xEF\xBB\xBF{\"version\":\"0.4.10\"}", nullptr},
      {R"({"version":"0.4.10","version":"0.4.11"})", nullptr},
      {R"({"reason":"start_failed"})", nullptr},
      {R"({"version":"0.4.10"} x)", nullptr},
  };
  for (const auto& c : cases) {
    auto v = read_skip_file(c.bytes);
    if (c.version) {
      ASSERT_TRUE(v.ok()) << c.bytes << ": " << v.error().message();
      EXPECT_EQ(*v, c.version);
    } else {
      EXPECT_FALSE(v.ok()) << c.bytes;
    }
  }
}

struct SafeUpdateStart : ::testing::Test {
  // Builds the state anew from the data folder for the running version 0.4.9, so a test can change
  // files between calls and see what the next start makes of them.
  std::shared_ptr<SafeUpdate> start(const std::optional<backup::Outcome>& outcome = std::nullopt) {
    return new_safe_update(home.data(), "0.4.9", outcome, std::nullopt, false, {});
  }
  TillHome home;
};

TEST_F(SafeUpdateStart, TheOutcomeSetsTheFirstPhase) {
  struct Case {
    const char* reason;
    const char* json;
  };
  // A known failure word is kept as the reason. "revert" is not one of those words, so it ends as
  // install_failed just like a word that means nothing; detail and restored pass through unchanged
  // in each row.
  const Case cases[] = {
      {"migration_failed",
       R"({"kind":"failed","reason":"migration_failed","detail":"migrate the till database: x","restored":false})"},
      {"revert",
       R"({"kind":"failed","reason":"install_failed","detail":"migrate the till database: x","restored":false})"},
      {"no such word",
       R"({"kind":"failed","reason":"install_failed","detail":"migrate the till database: x","restored":false})"},
  };
  for (const auto& c : cases) {
    auto s = start(backup::Outcome{"0.4.9", c.reason, "migrate the till database: x", false, {}});
    EXPECT_EQ(update_phase_json(take_status_snapshot(*s).state), c.json) << c.reason;
  }
  // Without an outcome the first phase is idle.
  EXPECT_EQ(update_phase_json(start()->lock()->phase), R"({"kind":"idle"})");
  // With no data folder there is nothing to read a backup or a skip record from, so these members
  // are null.
  auto none = new_safe_update(std::nullopt, "0.4.9", std::nullopt, std::nullopt, false, {});
  EXPECT_EQ(update_status_json(take_status_snapshot(*none)),
            R"({"state":{"kind":"idle"},"current":"0.4.9","previous":null,"minimumVersion":null,"skipped":null})");
}

// Goes through the skip record's cases on one file, starting anew after each change: newer than
// the running version, equal to it, older, and unreadable. Only the older one is deleted.
TEST_F(SafeUpdateStart, TheSkipRecordIsReportedKeptOrRemoved) {
  const auto file = backup::skip_version_path(home.data());
  write_file(file, R"({"version":"0.4.10"})");
  auto s = start();
  ASSERT_TRUE(s->lock()->skipped.has_value());
  // The file names no reason, so start_failed is filled in.
  EXPECT_EQ(s->lock()->skipped, (SkippedVersion{"0.4.10", "start_failed"}));
  // The same file, but now the outcome handed to the start supplies the reason instead.
  s = start(backup::Outcome{"0.4.9", "migration_failed", std::nullopt, true, {}});
  EXPECT_EQ(s->lock()->skipped->reason, "migration_failed");

  write_file(file, R"({"version":"0.4.9"})");  // the running version itself stays and is reported
  EXPECT_EQ(start()->lock()->skipped->version, "0.4.9");
  EXPECT_TRUE(fs::exists(file));

  write_file(file, R"({"version":"0.4.8"})");  // older than the running one: gone
  EXPECT_FALSE(start()->lock()->skipped.has_value());
  EXPECT_FALSE(fs::exists(file));

  write_file(file, "{\"version\":");  // unreadable: kept, not reported
  EXPECT_FALSE(start()->lock()->skipped.has_value());
  EXPECT_TRUE(fs::exists(file));
}

TEST_F(SafeUpdateStart, ThePreviousVersionIsTheNewestBackup) {
  // Two backups, so that the answer has to be chosen; both carry a quarter second that must not
  // show in the result.
  for (auto [version, created] : {std::pair{"0.4.7", 1'740'000'000}, std::pair{"0.4.8", 1'740'820'500}}) {
    backup::Manifest m;
    m.version = version;
    m.createdAt = backup::UtcTime{created, 250'000'000};
    fs::create_directories(backup::backup_dir(home.data(), version));
    ASSERT_TRUE(backup::write_manifest(backup::backup_dir(home.data(), version), m));
  }
  // 1,740,820,500 s is 2025-03-01 09:15:00 UTC, and the 250,000,000 ns are dropped. The function
  // and a fresh start must agree.
  EXPECT_EQ(read_previous_version(home.data()), (PreviousVersion{"0.4.8", "2025-03-01T09:15:00Z"}));
  EXPECT_EQ(start()->lock()->previous, (PreviousVersion{"0.4.8", "2025-03-01T09:15:00Z"}));
}

// Five phases are set but three events come out: the first Downloading, the first Ready, and the
// Ready whose blocked list turned from null to empty. The two repeats stay silent.
TEST(SetStateAndEmit, OnlyAChangedPhaseIsAnnounced) {
  till::testing::TestApp t;
  auto s = new_safe_update(std::nullopt, "0.4.9", std::nullopt, std::nullopt, false, {});
  const UpdatePhase sequence[] = {
      phase::Downloading{"0.4.10", 30, 300, 1000},
      phase::Downloading{"0.4.10", 30, 300, 1000},  // equal: nothing
      phase::Ready{"0.4.10", std::nullopt, true, std::nullopt},
      phase::Ready{"0.4.10", std::nullopt, true, std::vector<BlockReason>{}},  // null differs from []
      phase::Ready{"0.4.10", std::nullopt, true, std::vector<BlockReason>{}},
  };
  for (const auto& p : sequence) set_state_and_emit(*s, t.app, p);
  const auto events = t.shell->events();
  ASSERT_EQ(events.size(), 3u);
  for (const auto& e : events) EXPECT_EQ(e.name, "tivra://update-state");
  // The payload is the whole status snapshot and not just the phase, so a listener needs no second
  // request for the other members.
  EXPECT_EQ(
      events[2].payload,
      R"({"state":{"kind":"ready","version":"0.4.10","notes":null,"needsConfirm":true,"blocked":[]},"current":"0.4.9",)"
      R"("previous":null,"minimumVersion":null,"skipped":null})");
}

}  // namespace
}  // namespace tivra::safe_update
