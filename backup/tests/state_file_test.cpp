/*
 * Exercises the transactions on state.json in the recovery folder. update_state takes state.lock,
 * reads the document, gives it a higher seq, applies the caller's change and replaces the file
 * through a temporary one; the state_set and state_clear helpers work the same way with a
 * ready-made change. The cases check the numbering, the handling of damaged and unreadable files,
 * and that a failed step leaves the old document whole. Two processes writing at once then show
 * that the lock loses no change. The fixture fixes the clock, because times end up in records and
 * in file names.
 */
#include "backup/src/state_file.h"

#include <cerrno>
#include <chrono>

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#else
#include <thread>
#endif

#include "backup/src/journal.h"
#include "backup/tests/test_dirs.h"
#include "platform/file_lock.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/registry_values.h"

namespace tivra::backup {
namespace {

using testing::TempDir;
namespace stdfs = std::filesystem;

constexpr std::int64_t dec14 = 1797206400;  // 2026-12-14T00:00:00Z

class StateFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Works out to 2026-12-13 23:44:45.123 UTC: one day back from dec14, then 23 hours, 44 minutes
    // and 45 seconds on.
    set_utc_clock([] { return UtcTime{dec14 - 86400 + 23 * 3600 + 44 * 60 + 45, 123'000'000}; });
  }
  // The lock wait outlives a single case, so those that shorten it must not pass their value on to
  // the next.
  void TearDown() override { set_state_lock_wait(std::chrono::seconds(10)); }

  // Parses the file directly instead of using read_state, which returns an empty state for a file
  // it cannot open and would hide a failure.
  UpdateState on_disk() {
    auto parsed = parse_state_file(testing::read(state_file_path(dir.path())));
    EXPECT_TRUE(parsed.state) << parsed.error;
    return parsed.state.value_or(UpdateState{});
  }
  std::vector<std::string> recovery_names() {
    std::vector<std::string> names;
    for (const auto& e : stdfs::directory_iterator(dir / "recovery")) names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared
    // with a list.
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir;
};

TEST_F(StateFile, FirstTransactionCreatesTheFolderTheLockAndSeqOne) {
  // A change that does nothing still counts as a transaction: the file is written and seq goes
  // from 0 to 1.
  ASSERT_TRUE(update_state(dir.path(), [](UpdateState&) {}));
  const UpdateState s = on_disk();
  EXPECT_EQ(s.schema, 1u);
  EXPECT_EQ(s.seq, 1u);
  EXPECT_EQ(recovery_names(), (std::vector<std::string>{"state.json", "state.lock"}));
  EXPECT_EQ(testing::read(state_file_path(dir.path())), write_state_json(s));
}

TEST_F(StateFile, SeqRisesAboveTheJournalsSeqAndSaturates) {
  // The journal's 50 is above the state's own number, so the next one is 51. This keeps numbers
  // rising even when the state file is new.
  ASSERT_TRUE(write_marker(dir.path(), Marker{"1", RestorePhase::Started, 50, {}, {}}));
  ASSERT_TRUE(update_state(dir.path(), [](UpdateState&) {}));
  EXPECT_EQ(on_disk().seq, 51u);
  // This is the largest 64-bit value. Another step would wrap to 0 and make new records look older
  // than old ones, so the number stays put.
  testing::write(state_file_path(dir.path()), R"({"seq": 18446744073709551615})");
  ASSERT_TRUE(update_state(dir.path(), [](UpdateState&) {}));
  EXPECT_EQ(on_disk().seq, UINT64_MAX);
}

TEST_F(StateFile, ADamagedFileIsSetAsideAndTheChangeStartsAfresh) {
  // The damaged contents are an empty file, a lone byte order mark, JSON cut short, and complete
  // JSON whose attempts exceeds 32 bits. The last shows that a value out of range counts as damage
  // too.
  for (
      const std::string& damaged :
      {std::string(), std::string("\xEF\xBB\xBF"), std::string(R"({"seq": 4, "pending": {"from")"),
       std::string(
           R"({"pending": {"from": "1", "target": "2", "attempts": 4294967296, "startedAt": "2026-12-14T00:00:00Z"}})")}) {
    stdfs::remove_all(dir / "recovery");
    testing::write(state_file_path(dir.path()), damaged);
    ASSERT_TRUE(state_set_pending(dir.path(), "0.4.8", "0.4.9"));
    // The name carries the fixed clock's time, and the bytes are kept exactly as they were found.
    EXPECT_EQ(testing::read(dir / "recovery" / "state.json.damaged-20261213T234445.123"), damaged);
    const UpdateState s = on_disk();
    // Numbering begins again at 1; the 4 that can still be seen in the cut-off text is not
    // rescued.
    EXPECT_EQ(s.seq, 1u);
    ASSERT_TRUE(s.pending);
    EXPECT_EQ(s.pending->target, "0.4.9");
    ASSERT_TRUE(update_state(dir.path(), [](UpdateState&) {}));
    EXPECT_EQ(on_disk().seq, 2u);
  }
}

TEST_F(StateFile, ALeftoverTemporaryFileIsSweptButNotTheJournals) {
  // Temporary files are named after state.json plus a number, the process id of their writer. One
  // left behind is swept by the next transaction, but the journal's has another prefix and belongs
  // to other code.
  testing::write(dir / "recovery" / "state.json.777.tmp", "{half");
  testing::write(dir / "recovery" / "restore-journal.json.777.tmp", "{half");
  ASSERT_TRUE(update_state(dir.path(), [](UpdateState&) {}));
  EXPECT_EQ(recovery_names(), (std::vector<std::string>{"restore-journal.json.777.tmp", "state.json", "state.lock"}));
}

TEST_F(StateFile, SetPendingTwiceReplacesItWithTheNewSeq) {
  ASSERT_TRUE(state_set_pending(dir.path(), "1", "2"));
  // Raises attempts so that the replacement below can be seen to reset it to 0.
  ASSERT_TRUE(update_state(dir.path(), [](UpdateState& s) { s.pending->attempts = 3; }));
  ASSERT_TRUE(state_set_pending(dir.path(), "1", "3"));
  const UpdateState s = on_disk();
  EXPECT_EQ(s.seq, 3u);
  // The pending update carries the number of the transaction that set it, here the third.
  // Comparing startedAt with utc_now() works only because the clock stands still.
  EXPECT_EQ(s.pending, (Pending{"1", "3", 0, utc_now(), 3}));
}

TEST_F(StateFile, SetOutcomeEndsThePendingUpdateAndRemovesTheCheckValue) {
  platform::registry::Store runonce(*platform::registry::default_root());
  ASSERT_TRUE(runonce.set_string(runonce_key, runonce_check_value, "check"));
  ASSERT_TRUE(state_set_pending(dir.path(), "1", "2"));
  const Outcome o{"1", "install_failed", "the installer ended with 3", true, {dec14, 0}};
  // Recording an outcome closes the update in the same transaction, and the RunOnce check value
  // goes with it, as there is no longer an update to check.
  ASSERT_TRUE(state_set_outcome(dir.path(), o));
  const UpdateState s = on_disk();
  EXPECT_FALSE(s.pending);
  EXPECT_EQ(s.outcome, o);
  EXPECT_FALSE(*runonce.get(runonce_key, runonce_check_value));
}

TEST_F(StateFile, OtherInstancesChangeOnlyTheirRecord) {
  const BackupReport report{"backed-up", "ok", "1", "2", {dec14, 0}, 5, 0, InstallerSource::Cache, 10};
  const RevertRecord revert{"u", "recovery", "2", "1", {dec14, 7}};
  ASSERT_TRUE(state_set_pending(dir.path(), "1", "2"));
  ASSERT_TRUE(state_set_last_backup(dir.path(), report));
  ASSERT_TRUE(state_set_revert(dir.path(), revert));
  // The fourth transaction, hence seq 4 below. It drops pending and must leave the two records
  // written before it alone.
  ASSERT_TRUE(state_clear_pending(dir.path()));
  const UpdateState s = on_disk();
  EXPECT_EQ(s.seq, 4u);
  EXPECT_FALSE(s.pending);
  EXPECT_EQ(s.lastBackup, report);
  EXPECT_EQ(s.revert, revert);
}

TEST_F(StateFile, UnknownKeysAreDroppedAndSchemaBecomesOne) {
  // The state is rewritten from its known fields, so the future key is lost and the schema becomes
  // 1, while seq goes on from 3 to 4.
  testing::write(state_file_path(dir.path()), R"({"schema": 7, "seq": 3, "future": true})");
  ASSERT_TRUE(update_state(dir.path(), [](UpdateState&) {}));
  const std::string text = testing::read(state_file_path(dir.path()));
  EXPECT_EQ(text.find("future"), std::string::npos);
  EXPECT_EQ(on_disk().schema, 1u);
  EXPECT_EQ(on_disk().seq, 4u);
}

TEST_F(StateFile, AFileThatStaysUnreadableFailsAtTheDeadlineAndReadsEmptyAtOnce) {
  ASSERT_TRUE(state_set_pending(dir.path(), "1", "2"));
  // Shortens the default wait, since the refused open below is retried until the deadline.
  set_state_lock_wait(std::chrono::milliseconds(300));
  // The first open is state.lock's; every later one is state.json's.
  fs::fail_nth(fs::Op::open, 2, EACCES, 1000);
  // The file exists but cannot be read, so the call must fail. Taking it for missing or damaged
  // would replace a good document with a new one.
  Status s = update_state(dir.path(), [](UpdateState&) {});
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().message(), "reading the update state, which is there: Permission denied");
  fs::clear_faults();
  fs::fail_nth(fs::Op::open, 1, EACCES, 1000);
  const auto start = std::chrono::steady_clock::now();
  // Plain reading neither waits nor reports an error: it gives an empty state at once, which
  // callers cannot tell from a file that is not there.
  EXPECT_EQ(read_state(dir.path()), UpdateState{});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  fs::clear_faults();
  // The number is still 1, so the failed update wrote nothing.
  EXPECT_EQ(read_state(dir.path()).seq, 1u);
}

TEST_F(StateFile, FailuresNameTheirStepAndLeaveStateJsonWhole) {
  ASSERT_TRUE(state_set_pending(dir.path(), "1", "2"));
  const std::string before = testing::read(state_file_path(dir.path()));
  // The process id in the name keeps the temporary files of two processes apart, and the message
  // has to show this full path.
  const std::string temp =
      (dir / "recovery" / ("state.json." + std::to_string(platform::current_process_id()) + ".tmp")).string();
  const struct {
    fs::Op op;
    unsigned nth;
    int code;
    std::string text;
  } cases[] = {
      {fs::Op::write, 1, ENOSPC, "writing " + temp + ": No space left on device"},
      {fs::Op::sync, 1, EIO, "flushing " + temp + ": Input/output error"},
      {fs::Op::rename, 1, EXDEV, "writing the update state: Invalid cross-device link"},
      {fs::Op::lock, 1, ENOLCK, "locking the update state: No locks available"},
  };
  for (const auto& c : cases) {
    fs::clear_faults();
    fs::fail_nth(c.op, c.nth, c.code);
    // The change removes pending, so a write that got through in spite of the error would differ
    // from the text kept in before.
    Status s = update_state(dir.path(), [](UpdateState& st) { st.pending.reset(); });
    ASSERT_FALSE(s) << c.text;
    EXPECT_EQ(s.error().message(), c.text);
    EXPECT_EQ(testing::read(state_file_path(dir.path())), before);
  }
  fs::clear_faults();
  // Without the folder the next transaction has to create it, which brings the armed make_dir
  // failure into play.
  stdfs::remove_all(dir / "recovery");
  fs::fail_nth(fs::Op::make_dir, 1, EROFS);
  Status s = update_state(dir.path(), [](UpdateState&) {});
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().message(), "creating the recovery folder: Read-only file system");
}

TEST_F(StateFile, ADamagedFileThatCannotBeSetAsideFails) {
  testing::write(state_file_path(dir.path()), "not json");
  // The first rename is the one that moves the damaged file away. If it fails, the update must
  // stop, or the new document would overwrite the sole copy of the damaged one.
  fs::fail_nth(fs::Op::rename, 1, EXDEV);
  Status s = update_state(dir.path(), [](UpdateState&) {});
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().message(), "setting a damaged update state aside: Invalid cross-device link");
  EXPECT_EQ(testing::read(state_file_path(dir.path())), "not json");
}

TEST_F(StateFile, ALockHeldThroughAnotherHandleRunsOutAtTheDeadline) {
  stdfs::create_directories(dir / "recovery");
  platform::FileLock::Attempt attempt{};
  // The lock counts per handle, so a second handle in this same process is enough to keep
  // update_state out.
  auto held = platform::FileLock::try_lock(dir / "recovery" / "state.lock", &attempt);
  ASSERT_TRUE(held.ok() && attempt == platform::FileLock::Attempt::acquired);
  set_state_lock_wait(std::chrono::milliseconds(250));
  const auto start = std::chrono::steady_clock::now();
  Status s = update_state(dir.path(), [](UpdateState&) {});
  const auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().message(), "waiting for the update state: another program kept it locked");
  EXPECT_EQ(s.error().sys.code, ETIMEDOUT);
  EXPECT_GE(waited, std::chrono::milliseconds(250));
  // At one try every 5 ms, 250 ms allow about 50; asking for more than 10 leaves room for a slow
  // machine.
  EXPECT_GT(fs::calls(fs::Op::lock), 10u);  // tried every 5 ms, not once
  held->release();
  EXPECT_TRUE(update_state(dir.path(), [](UpdateState&) {}));
}

// Each change bumps a counter kept in the document itself.
void count_one(UpdateState& s) {
  if (!s.lastBackup) s.lastBackup = BackupReport{};
  ++s.lastBackup->durationMs;
}

#if defined(_WIN32)
// The other process's half of the case below.
TEST(StateFileChild, ChangesItTwoHundredTimes) {
  const auto folder = testing::child_variable("TIVRA_STATE_CHILD_DIR");
  // Skips in an ordinary run; the parent case starts this one with the folder set in the
  // environment.
  if (!folder) GTEST_SKIP() << "run by TwoProcessesChangingItUnderTheLockLoseNothing only";
  int failures = 0;
  for (int i = 0; i < 200; ++i) failures += !update_state(platform::path_from_utf8(*folder), count_one);
  EXPECT_EQ(failures, 0);
}
#endif

TEST_F(StateFile, TwoProcessesChangingItUnderTheLockLoseNothing) {
  set_utc_clock({});
  // Makes sure that folder, lock and file exist before both processes start, so the race is about
  // changes and not about creation.
  ASSERT_TRUE(update_state(dir.path(), [](UpdateState&) {}));
  const std::uint64_t seq_before = on_disk().seq;
#if defined(_WIN32)
  int child_code = -1;
  // Waiting for the child blocks, so it happens on a thread while this one makes its own 200
  // changes at the same time. child_code is read only after the join.
  std::thread child([&] {
    child_code = testing::run_cases_in_child("StateFileChild.*", {{"TIVRA_STATE_CHILD_DIR", dir.path().string()}});
  });
  int failures = 0;
  for (int i = 0; i < 200; ++i) failures += !update_state(dir.path(), count_one);
  child.join();
  EXPECT_EQ(child_code, 0);
#else
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child reports through its exit status, as its counters are not shared with the parent, and
  // _exit keeps it from going on with the rest of the suite.
  if (child == 0) {
    int failures = 0;
    for (int i = 0; i < 200; ++i) failures += !update_state(dir.path(), count_one);
    ::_exit(failures == 0 ? 0 : 1);
  }
  int failures = 0;
  for (int i = 0; i < 200; ++i) failures += !update_state(dir.path(), count_one);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
#endif
  EXPECT_EQ(failures, 0);
  const UpdateState s = on_disk();
  // Two times 200 changes must all have landed. seq rises by the same 400, one number for each
  // transaction.
  EXPECT_EQ(s.lastBackup->durationMs, 400u);
  EXPECT_EQ(s.seq, seq_before + 400);
}

TEST_F(StateFile, CameUpSinceComparesVersionExactlyAndTimeInclusively) {
  const UtcTime at{dec14, 500};
  // The stored time is 500 ns past the second, so the checks at 499, 500 and 501 sit right around
  // the limit: an equal time counts as since, a later one does not.
  ASSERT_TRUE(update_state(dir.path(), [&](UpdateState& s) { s.cameUp = CameUp{"0.4.9-Beta", at}; }));
  EXPECT_TRUE(came_up_since(dir.path(), "0.4.9-Beta", at));
  EXPECT_TRUE(came_up_since(dir.path(), "0.4.9-Beta", {dec14, 499}));
  EXPECT_FALSE(came_up_since(dir.path(), "0.4.9-Beta", {dec14, 501}));
  EXPECT_FALSE(came_up_since(dir.path(), "0.4.9-beta", at));
  TempDir empty;
  // A folder without a state file answers false rather than failing.
  EXPECT_FALSE(came_up_since(empty.path(), "0.4.9-Beta", at));
}

}  // namespace
}  // namespace tivra::backup
