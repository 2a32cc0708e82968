/*
 * Fixes the JSON form of the update state from both sides. write_state_json must give an exact
 * text with a fixed key order, and parse_state_file must accept that text and some looser variants
 * but refuse malformed, duplicate or out-of-range input. The parser returns either a state or an
 * error text, so the refusal cases only check that no state came back. A last case keeps the
 * failure reasons and their words in step.
 */
#include "backup/src/state_doc.h"

#include <gtest/gtest.h>

namespace tivra::backup {
namespace {

constexpr std::int64_t dec14 = 1797206400;  // 2026-12-14T00:00:00Z

// Fills each record so that one document exercises optional fields both set and empty, a negative
// exit code, characters that need escaping and times with different fractions.
UpdateState full_state() {
  UpdateState s;
  s.schema = 1;
  s.seq = 42;
  // Fractions are nanoseconds and are written in groups of three digits, as few as needed:
  // 250'000'000 becomes .250, 1000 becomes .000001, 123'456'700 needs all nine digits, and 0 gives
  // no fraction.
  s.pending = Pending{"0.4.8", "0.4.9", 2, {dec14, 250'000'000}, 41};
  s.cameUp = CameUp{"0.4.8", {dec14 - 60, 0}};
  s.lastBackup = BackupReport{"backed-up", "said \"ok\"\nthen\x01",   std::nullopt, "0.4.9", {dec14, 123'456'700}, 1500,
                              -1,          InstallerSource::Download, 4096};
  s.outcome = Outcome{"0.4.8", "install_failed", std::nullopt, true, {dec14, 0}};
  s.revert = RevertRecord{"u-7", "recovery", std::nullopt, "0.4.8", {dec14, 1000}};
  s.lastRestored = LastRestored{"0.4.8", {dec14 - 3600, 0}};
  return s;
}

TEST(StateDocument, WritesTheExactText) {
  const char* expected = R"({
  "schema": 1,
  "seq": 42,
  "pending": {
    "from": "0.4.8",
    "target": "0.4.9",
    "attempts": 2,
    "startedAt": "2026-12-14T00:00:00.250Z",
    "seq": 41
  },
  "cameUp": {
    "version": "0.4.8",
    "at": "2026-12-13T23:59:00Z"
  },
  "lastBackup": {
    "result": "backed-up",
    "reason": "said \"ok\"\nthen\u0001",
    "oldVersion": null,
    "newVersion": "0.4.9",
    "at": "2026-12-14T00:00:00.123456700Z",
    "durationMs": 1500,
    "exitCode": -1,
    "installer": "download",
    "backupBytes": 4096
  },
  "outcome": {
    "version": "0.4.8",
    "reason": "install_failed",
    "detail": null,
    "restored": true,
    "at": "2026-12-14T00:00:00Z"
  },
  "revert": {
    "by": "u-7",
    "verifier": "recovery",
    "from": null,
    "to": "0.4.8",
    "at": "2026-12-14T00:00:00.000001Z"
  },
  "lastRestored": {
    "version": "0.4.8",
    "backupCreatedAt": "2026-12-13T23:00:00Z"
  }
})";
  const std::string text = write_state_json(full_state());
  EXPECT_EQ(text, expected);
  const auto back = parse_state_file(text);
  ASSERT_TRUE(back.state) << back.error;
  EXPECT_EQ(*back.state, full_state());
  // Writing the parsed state again must give the same text, so repeated saves do not drift.
  EXPECT_EQ(write_state_json(*back.state), text);
}

TEST(StateDocument, EmptyDocumentHasAllEightKeys) {
  // Empty records are written as null rather than left out, and the text ends without a newline.
  EXPECT_EQ(write_state_json({}),
            "{\n  \"schema\": 0,\n  \"seq\": 0,\n  \"pending\": null,\n  \"cameUp\": null,\n"
            "  \"lastBackup\": null,\n  \"outcome\": null,\n  \"revert\": null,\n"
            "  \"lastRestored\": null\n}");
}

TEST(StateDocument, AcceptsWhatTheRulesAllow) {
  // A byte order mark, surrounding whitespace and unknown keys at any depth are allowed, and
  // missing keys keep their defaults. Schema 7 is kept as read; it is not a reason to refuse.
  const struct {
    const char* text;
    UpdateState expected;
  } cases[] = {
      {"{}", {}},
      {"\xEF\xBB\xBF{\"seq\": 3}", {0, 3}},
      {" \t\r\n{\"pending\": null}\n", {}},
      {R"({"schema": 7, "extra": {"deep": [1, 2]}, "seq": 5})", {7, 5}},
  };
  for (const auto& c : cases) {
    const auto r = parse_state_file(c.text);
    ASSERT_TRUE(r.state) << c.text << ": " << r.error;
    EXPECT_EQ(*r.state, c.expected) << c.text;
  }
  // Keys may come in another order, and the unknown x is ignored. A missing seq becomes 0, and
  // 01:00 at +01:00 is converted to midnight UTC, which is dec14.
  const auto p = parse_state_file(
      R"({"pending": {"target": "2", "from": "1", "attempts": 0, "startedAt": "2026-12-14T01:00:00+01:00", "x": 1}})");
  ASSERT_TRUE(p.state) << p.error;
  EXPECT_EQ(p.state->pending->seq, 0u);
  EXPECT_EQ(p.state->pending->startedAt, (UtcTime{dec14, 0}));
  // 2147483647 is the largest exit code that fits; one more is refused in the next case. The
  // versions and backupBytes are absent, and a null installer means the same as none.
  const auto b = parse_state_file(
      R"({"lastBackup": {"result": "skipped", "reason": "r", "at": "2026-12-14T00:00:00Z", "durationMs": 0, "exitCode": 2147483647, "installer": null}})");
  ASSERT_TRUE(b.state) << b.error;
  EXPECT_FALSE(b.state->lastBackup->installer);
  EXPECT_FALSE(b.state->lastBackup->backupBytes);
}

TEST(StateDocument, RejectsEverythingElse) {
  // Holds the required fields except attempts, so each case built from it differs in that field
  // alone. Used without it, the record is refused.
  const char* pending_ok = R"("from": "1", "target": "2", "startedAt": "2026-12-14T00:00:00Z")";
  // The large numbers lie one past their limits: 4294967296 for 32 bits, 18446744073709551616 for
  // 64 bits and 2147483648 for a signed exit code. 1.0 and 1e2 are refused although their values
  // are whole, and a repeated key is refused even when both values agree.
  const std::string cases[] = {
      "",
      "\xEF\xBB\xBF",
      "   ",
      "{\"seq\": 1",
      "{} {}",
      "[]",
      "\xEF\xBB\xBF\xEF\xBB\xBF{}",
      R"({"seq": 1, "seq": 2})",
      std::string(R"({"pending": {)") + pending_ok + R"(, "attempts": 1, "attempts": 1}})",
      std::string(R"({"pending": {)") + pending_ok + "}}",
      std::string(R"({"pending": {)") + pending_ok + R"(, "attempts": 4294967296}})",
      std::string(R"({"pending": {)") + pending_ok + R"(, "attempts": 1.0}})",
      std::string(R"({"pending": {)") + pending_ok + R"(, "attempts": -1}})",
      std::string(R"({"pending": {)") + pending_ok + R"(, "attempts": 1e2}})",
      R"({"seq": 18446744073709551616})",
      R"({"seq": "1"})",
      R"({"schema": null})",
      R"({"pending": 5})",
      R"({"cameUp": {"version": "1", "at": "yesterday"}})",
      R"({"lastBackup": {"result": "x", "reason": "r", "at": "2026-12-14T00:00:00Z", "durationMs": 0, "exitCode": 0, "installer": "usb"}})",
      R"({"lastBackup": {"result": "x", "reason": "r", "at": "2026-12-14T00:00:00Z", "durationMs": 0, "exitCode": 2147483648}})",
      R"({"outcome": {"version": "1", "reason": "revert", "restored": "yes", "at": "2026-12-14T00:00:00Z"}})",
      "{\"cameUp\": {\"version\": \"\xff\", \"at\": \"2026-12-14T00:00:00Z\"}}",
  };
  for (const auto& text : cases) EXPECT_FALSE(parse_state_file(text).state) << text;
}

TEST(FailureReasons, OnlyTheExactWordsAreReasons) {
  EXPECT_EQ(parse_failure_reason("first_start_failed"), FailureReason::FirstStartFailed);
  EXPECT_EQ(parse_failure_reason("revert"), FailureReason::Revert);
  // Pins the numeric value as well as the word, so reordering the enumeration would fail here.
  EXPECT_EQ(static_cast<int>(*parse_failure_reason("install_failed")), 3);
  for (const char* word : {"Revert", " revert", "revert ", "", "unknown"})
    EXPECT_FALSE(parse_failure_reason(word)) << word;
  // Walks the values 0 to 4 and checks that word and reason convert back to each other. A reason
  // added after these needs the bound raised to be covered.
  for (int i = 0; i <= 4; ++i) {
    const auto r = static_cast<FailureReason>(i);
    EXPECT_EQ(parse_failure_reason(failure_reason_word(r)), r);
  }
}

}  // namespace
}  // namespace tivra::backup
