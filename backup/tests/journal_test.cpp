/*
 * Covers the restore journal, a small JSON file in the recovery folder, and the two RunOnce
 * registry values that go with it. A marker is written to a temporary file and renamed over the
 * journal, then read back as one of four outcomes: marker, damaged, unreadable or none. Clearing
 * takes the journal away before the restore value, so a failure leaves both in place. File faults
 * are injected through fs::fail_nth, while the registry values are read back directly from the
 * store.
 */
#include "backup/src/journal.h"

#include <cerrno>
#include <chrono>

#include <gtest/gtest.h>

#include "backup/tests/test_dirs.h"
#include "platform/registry_values.h"

namespace tivra::backup {
namespace {

using testing::TempDir;
namespace stdfs = std::filesystem;
namespace reg = platform::registry;

constexpr std::int64_t dec14 = 1797206400;  // 2026-12-14T00:00:00Z

// Opens the default root, the same one the functions under test write to, so their effect can be
// read without going through them.
reg::Store runonce_store() { return reg::Store(*reg::default_root()); }

std::optional<std::string> runonce_text(const char* name) {
  auto v = runonce_store().get(runonce_key, name);
  // The outer result says whether the read worked, the inner one whether the value exists; both
  // misses come back as nullopt.
  if (!v || !*v) return std::nullopt;
  return reg::utf8_from_utf16le((*v)->data);
}

TEST(RestoreJournal, IsWrittenExactlyAndReadsBack) {
  TempDir dir;
  // Half a second in nanoseconds is written as ".500", with three digits and not nine. The absent
  // last field is still written, as null.
  const Marker m{"0.4.8", RestorePhase::AsideDone, 12, {dec14, 500'000'000}, std::nullopt};
  ASSERT_TRUE(write_marker(dir.path(), m));
  EXPECT_EQ(testing::read(restore_journal_path(dir.path())),
            "{\n  \"version\": \"0.4.8\",\n  \"phase\": \"asideDone\",\n  \"seq\": 12,\n"
            "  \"at\": \"2026-12-14T00:00:00.500Z\",\n  \"by\": null\n}");
  const MarkerRead r = read_marker(dir.path());
  ASSERT_EQ(r.kind, MarkerRead::Kind::marker);
  EXPECT_EQ(r.marker, m);
  // The second write goes over an existing journal, so this also covers replacing one and a text
  // value for "by".
  Marker with_by = m;
  with_by.by = "u-1";
  with_by.phase = RestorePhase::DataDone;
  ASSERT_TRUE(write_marker(dir.path(), with_by));
  EXPECT_EQ(read_marker(dir.path()).marker, with_by);
  // Only the journal itself is left: the temporary file was moved over it.
  EXPECT_EQ(std::distance(stdfs::directory_iterator(dir / "recovery"), {}), 1);
}

TEST(RestoreJournal, ReadingOutcomes) {
  // The closing brace is left off so that a case can append members; used alone, it is a journal
  // cut short. Its time, 01:00 at offset +01:00, is midnight UTC, which is why accepted cases must
  // give dec14.
  const std::string ok = R"({"version": "1", "phase": "started", "seq": 3, "at": "2026-12-14T01:00:00+01:00")";
  // A missing or null "by" and unknown keys are accepted. A missing or repeated "seq", an unknown
  // phase, a phase in the wrong letter case, a byte order mark and trailing text all make the
  // journal damaged.
  const struct {
    std::string text;
    MarkerRead::Kind kind;
  } cases[] = {
      {ok + "}", MarkerRead::Kind::marker},
      {ok + R"(, "by": "u", "extra": [1]})", MarkerRead::Kind::marker},
      {ok + R"(, "by": null})", MarkerRead::Kind::marker},
      {"", MarkerRead::Kind::damaged},
      {ok, MarkerRead::Kind::damaged},
      {R"({"version": "1", "phase": "halfway", "seq": 3, "at": "2026-12-14T00:00:00Z"})", MarkerRead::Kind::damaged},
      {R"({"version": "1", "phase": "Started", "seq": 3, "at": "2026-12-14T00:00:00Z"})", MarkerRead::Kind::damaged},
      {R"({"version": "1", "phase": "started", "at": "2026-12-14T00:00:00Z"})", MarkerRead::Kind::damaged},
      {ok + R"(, "seq": 4})", MarkerRead::Kind::damaged},
      {"\xEF\xBB\xBF" + ok + "}", MarkerRead::Kind::damaged},
      {ok + "} x", MarkerRead::Kind::damaged},
      {"{\"version\": \"\xff\"}", MarkerRead::Kind::damaged},
  };
  for (const auto& c : cases) {
    TempDir dir;
    testing::write(restore_journal_path(dir.path()), c.text);
    const MarkerRead r = read_marker(dir.path());
    EXPECT_EQ(r.kind, c.kind) << c.text;
    if (r.kind == MarkerRead::Kind::marker) {
      EXPECT_EQ(r.marker.at, (UtcTime{dec14, 0}));
    }
  }
  TempDir none;
  // An absent journal has its own outcome, so it is not mistaken for a damaged one.
  EXPECT_EQ(read_marker(none.path()).kind, MarkerRead::Kind::none);
}

TEST(RestoreJournal, ARefusedReadIsRetriedUntilTheWindowEnds) {
  TempDir dir;
  ASSERT_TRUE(write_marker(dir.path(), Marker{"1", RestorePhase::Started, 1, {}, {}}));
  // Three refused opens in a row, then the fourth goes through: the retry must hide a file that is
  // held for a moment.
  fs::fail_nth(fs::Op::open, 1, EACCES, 3);
  EXPECT_EQ(read_marker(dir.path()).kind, MarkerRead::Kind::marker);

  fs::clear_faults();
  fs::fail_nth(fs::Op::open, 1, EACCES, 1000);
  // A thousand refusals are meant to outlast the 300 ms window, after which the last system error
  // is handed back with the outcome.
  const MarkerRead held = read_marker(dir.path(), std::chrono::milliseconds(300));
  EXPECT_EQ(held.kind, MarkerRead::Kind::unreadable);
  EXPECT_EQ(held.sys.code, EACCES);

  fs::clear_faults();
  fs::fail_nth(fs::Op::read, 1, EIO);
  EXPECT_EQ(read_marker(dir.path()).kind, MarkerRead::Kind::unreadable);
  // An error while reading, unlike a refused open, is not retried: exactly one read is made.
  EXPECT_EQ(fs::calls(fs::Op::read), 1u);
}

TEST(RestoreJournal, AFailedRenameLeavesTheEarlierJournalAndNoTemporaryFile) {
  TempDir dir;
  const Marker first{"1", RestorePhase::Started, 1, {}, {}};
  ASSERT_TRUE(write_marker(dir.path(), first));
  // The rename is the step that replaces the journal, so failing it must leave the earlier content
  // whole.
  fs::fail_nth(fs::Op::rename, 1, EXDEV);
  Status s = write_marker(dir.path(), Marker{"1", RestorePhase::AsideDone, 1, {}, {}});
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().message(),
            "replacing " + restore_journal_path(dir.path()).string() + ": Invalid cross-device link");
  EXPECT_EQ(read_marker(dir.path()).marker, first);
  // One entry in the folder means the temporary file was removed on the failure path too.
  EXPECT_EQ(std::distance(stdfs::directory_iterator(dir / "recovery"), {}), 1);
}

TEST(RunOnceValues, RestoreValueIsSetReplacedAndClearedWithTheJournal) {
  TempDir dir;
  const std::string line = "\"/opt/tivra/tivra-recovery\" restore --reason install_failed";
  set_runonce_restore(line);
  auto raw = runonce_store().get(runonce_key, runonce_restore_value);
  ASSERT_TRUE(raw && *raw);
  EXPECT_EQ((*raw)->type, reg::ValueType::sz);
  // UTF-16 takes two bytes for each of these ASCII characters, plus two for the ending zero: 59
  // characters make 120 bytes.
  EXPECT_EQ((*raw)->data.size(), 2 * line.size() + 2);
  EXPECT_EQ((*raw)->data.substr((*raw)->data.size() - 2), std::string(2, '\0'));
  EXPECT_EQ(runonce_text(runonce_restore_value), line);
  // The new text is shorter, so leftovers of the old value would show up here.
  set_runonce_restore("again");
  EXPECT_EQ(runonce_text(runonce_restore_value), "again");

  ASSERT_TRUE(write_marker(dir.path(), Marker{"1", RestorePhase::Started, 1, {}, {}}));
  ASSERT_TRUE(clear_restore_marker(dir.path()));
  EXPECT_FALSE(stdfs::exists(restore_journal_path(dir.path())));
  EXPECT_FALSE(runonce_text(runonce_restore_value));

  set_runonce_restore("once more");
  ASSERT_TRUE(clear_restore_marker(dir.path()));  // no journal: still success
  EXPECT_FALSE(runonce_text(runonce_restore_value));
}

TEST(RunOnceValues, AJournalThatCannotBeRemovedKeepsTheRestoreValue) {
  TempDir dir;
  ASSERT_TRUE(write_marker(dir.path(), Marker{"1", RestorePhase::Started, 1, {}, {}}));
  set_runonce_restore("x");
  // The first removal is the journal's. When it fails, the function returns before it touches the
  // registry, so a journal that stays on disk keeps its restore command.
  fs::fail_nth(fs::Op::remove, 1, EIO);
  Status s = clear_restore_marker(dir.path());
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().message(), "removing the restore marker: Input/output error");
  EXPECT_EQ(runonce_text(runonce_restore_value), "x");
}

TEST(RunOnceValues, CheckValueIsOnlyEverRemoved) {
  TempDir dir;
  clear_runonce_check();  // nothing there: no error, nothing created
  // The value is set through the store itself, since the calls tested here for the check value
  // only remove it.
  ASSERT_TRUE(runonce_store().set_string(runonce_key, runonce_check_value, "check"));
  ASSERT_TRUE(runonce_store().set_string(runonce_key, runonce_restore_value, "restore"));
  clear_runonce_check();
  EXPECT_FALSE(runonce_text(runonce_check_value));
  // Both values live under one key, so clearing must delete by value name and leave its neighbour.
  EXPECT_EQ(runonce_text(runonce_restore_value), "restore");
}

}  // namespace
}  // namespace tivra::backup
