/*
 * Drives restore_backup against a real backup of a small fixture and checks what is left on disk.
 * A restore verifies the backup, sets the live data and WebView folders aside, copies the
 * manifest's files back and records its progress in a journal that goes through Started, AsideDone
 * and DataDone. The Restore fixture saves 0.4.8, alters the live folders and remembers them, so
 * expect_restored can compare both the restored and the set-aside trees. Later cases break off a
 * restore by injected errors or by killing the process and demand that a second call finishes it.
 * The last case covers restore_status, which decides from the journal and the pending update
 * whether a restore is still open.
 */
#include "backup/src/restore.h"

#include <cerrno>
#include <csignal>
#include <fstream>

#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "backup/src/journal.h"
#include "backup/src/layout.h"
#include "backup/src/state_file.h"
#include "backup/src/writer.h"
#include "backup/tests/test_dirs.h"
#include "platform/paths.h"
#include "platform/registry_values.h"

namespace tivra::backup {
namespace {

using testing::TempDir;
using Tree = std::map<std::string, std::string>;
namespace stdfs = std::filesystem;

// 2026-12-14T00:00:00Z in Unix seconds. The backup is stamped with it and the restore runs at an
// hour later, so the two times cannot be mistaken for each other.
constexpr std::int64_t dec14 = 1797206400;

// Answers the free-space question with the largest value, so that saving the fixture does not
// depend on the disk of the machine running the tests.
fs::SysError plenty(const stdfs::path&, std::uint64_t& free) {
  free = UINT64_MAX;
  return {};
}

// The live data folder without the store and the recovery folder, which a
// restore never touches.
Tree live_data(const stdfs::path& data) {
  Tree t = testing::snapshot_tree(data);
  // The trailing slash matters: it drops what lies beneath the two folders but would keep a file
  // merely named recovery.txt.
  std::erase_if(t,
                [](const auto& kv) { return kv.first.starts_with("backups/") || kv.first.starts_with("recovery/"); });
  return t;
}

Tree without_caches(Tree t) {
  // cache_path_filter answers true for paths worth keeping, so what it refuses is erased. The
  // set-aside WebView folder is compared with this reduced tree, because caches are not expected
  // there.
  std::erase_if(t, [](const auto& kv) { return !cache_path_filter(stdfs::path(kv.first)); });
  return t;
}

// A backup of 0.4.8 of the fixture, then the live folders as a newer
// version left them.
class Restore : public ::testing::Test {
 protected:
  void SetUp() override { prepare(); }

  // Also called by the looping cases to start each round from a fresh folder. The order matters:
  // the backup is saved first, then the live folders are altered, and the snapshots come last
  // because they describe what a restore must set aside.
  void prepare() {
    dir = std::make_unique<TempDir>();
    f = testing::make_till_fixture(dir->path());
    set_utc_clock([] { return UtcTime{dec14, 0}; });
    BackupRequest r{f.data, "0.4.8", plenty, BackupReason::Installer, "https://r"};
    auto m = write_backup(r, BackupSources{f.install, f.webview, std::nullopt, std::nullopt});
    ASSERT_TRUE(m) << m.error().message();
    auto listed = list_backups(f.data);
    // Two questions in one: whether listing succeeded, and whether it found a backup at all.
    ASSERT_TRUE(listed && *listed);
    backup = std::move(**listed);
    // The alterations cover a changed file, a new one, a deleted one, newer WebView data and an
    // extra cache file, so a restore that merely copied over the live folders would leave traces.
    testing::write(f.data / "settings.json", "{\"size\": 90}");
    testing::write(f.data / "new-in-0.4.9.txt", "new");
    stdfs::remove(f.data / "tivra-offline.db-shm");
    testing::write(f.webview / "Default" / "Local Storage" / "leveldb" / "000004.log", "newer");
    testing::write(f.webview / "Default" / "Cache" / "data_9", "more cache");
    // Moves the clock on before any restore, so a journal's time can be told from the backup's
    // creation time.
    set_utc_clock([] { return UtcTime{dec14 + 3600, 0}; });
    live_before = live_data(f.data);
    webview_before = testing::snapshot_tree(f.webview);
  }

  // Passes the backup member as it stands, so a case can damage its folder or edit its manifest
  // before calling. The default "u-7" is the name that resumed restores must keep.
  Status run(std::optional<std::string> by = "u-7") { return restore_backup(f.data, backup, f.webview, by); }

  // Expects the live trees to equal the backup's own folders, so it does not suit a case that
  // plants extra files in the backup. The journal must still be there in phase DataDone:
  // restore_backup does not remove it on success.
  void expect_restored() {
    EXPECT_EQ(live_data(f.data), testing::snapshot_tree(backup.dir / "data"));
    EXPECT_EQ(testing::snapshot_tree(f.webview), testing::snapshot_tree(backup.dir / "webview"));
    // Nothing of the replaced data may be lost: the set-aside copy must equal the live tree from
    // just before the restore.
    EXPECT_EQ(testing::snapshot_tree(last_revert_dir(f.data) / "data"), live_before);
    EXPECT_EQ(testing::snapshot_tree(last_revert_sibling(f.webview)), without_caches(webview_before));
    EXPECT_TRUE(stdfs::exists(backup.dir / "manifest.json"));
    const MarkerRead m = read_marker(f.data);
    ASSERT_EQ(m.kind, MarkerRead::Kind::marker);
    EXPECT_EQ(m.marker.phase, RestorePhase::DataDone);
    EXPECT_EQ(m.marker.version, "0.4.8");
  }

  std::unique_ptr<TempDir> dir;
  testing::TillFixture f;
  SavedBackup backup;
  Tree live_before, webview_before;
};

TEST_F(Restore, PutsTheBackupBackAndSetsTheLiveDataAside) {
  ASSERT_TRUE(run()) << run().error().message();
  expect_restored();
  const Marker m = read_marker(f.data).marker;
  EXPECT_EQ(m.by, "u-7");
  EXPECT_EQ(m.at, (UtcTime{dec14 + 3600, 0}));
  // The restore's number is the one the state file holds, which lets restore_status later compare
  // it with the number of a pending update.
  EXPECT_EQ(m.seq, read_state(f.data).seq);
  // The recovery folder is neither set aside nor restored; it holds the journal and the state that
  // the restore itself depends on.
  EXPECT_EQ(testing::read(f.data / "recovery" / "guard.log"), "never saved");
  EXPECT_TRUE(stdfs::exists(backups_dir(f.data) / "0.4.8" / "manifest.json"));
  // The link came back as nothing and stays aside as a link, never followed.
  EXPECT_EQ(testing::read(f.outside / "secret"), "never followed");
}

TEST_F(Restore, ACallInPhaseDataDoneTouchesNothing) {
  ASSERT_TRUE(run());
  // Stands for work done after the restore. A second call that started over would move this file
  // aside, so the whole tree is compared before and after.
  testing::write(f.data / "after.txt", "written after the restore");
  const Tree before = testing::snapshot_tree(dir->path());
  ASSERT_TRUE(run());
  EXPECT_EQ(testing::snapshot_tree(dir->path()), before);
}

TEST_F(Restore, AJournalOfAnotherVersionIsRefusedAndNothingChanges) {
  // The journal names 0.4.7 while the backup is 0.4.8. Going on would mix the files of two
  // versions, so the call must refuse before touching the disk.
  ASSERT_TRUE(write_marker(f.data, Marker{"0.4.7", RestorePhase::Started, 3, {}, {}}));
  const Tree before = testing::snapshot_tree(dir->path());
  Status s = run();
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().message(), "a restore to 0.4.7 is in progress; this backup is 0.4.8");
  EXPECT_EQ(testing::snapshot_tree(dir->path()), before);
}

TEST_F(Restore, ADamagedBackupOrUnreadableJournalStopsBeforeAnyChange) {
  // The manifest still describes the earlier content, so the check of the backup fails. It has to
  // run before the live data is moved, which the unchanged tree proves.
  testing::write(backup.dir / "data" / "settings.json", "tampered");
  const Tree before = testing::snapshot_tree(dir->path());
  Status s = run();
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().message(), "the backup of 0.4.8 is damaged: data/settings.json has changed since it was saved");
  EXPECT_EQ(testing::snapshot_tree(dir->path()), before);
}

TEST_F(Restore, ADamagedJournalIsReplacedByANewRestore) {
  testing::write(restore_journal_path(f.data), "{\"version\": ");
  // Plants 20 in the state file. The broken journal offers no usable number, so the new restore
  // must take its own from here and end up with 21.
  ASSERT_TRUE(update_state(f.data, [](UpdateState& s) { s.seq = 20; }));
  ASSERT_TRUE(run());
  expect_restored();
  EXPECT_EQ(read_marker(f.data).marker.seq, 21u);
}

TEST_F(Restore, EarlierAsidePlacesAreNumberedWhenNotEmptyAndReusedWhenEmpty) {
  // The two aside places start out differently: the data one holds a file and must be renamed to
  // last-revert-<seq>, while the WebView one is empty and is simply used again, leaving no
  // numbered sibling.
  testing::write(last_revert_dir(f.data) / "data" / "from-an-earlier-restore", "e");
  stdfs::create_directories(last_revert_sibling(f.webview));
  ASSERT_TRUE(run());
  const std::uint64_t seq = read_marker(f.data).marker.seq;
  EXPECT_EQ(
      testing::read(f.data / "recovery" / ("last-revert-" + std::to_string(seq)) / "data" / "from-an-earlier-restore"),
      "e");
  EXPECT_FALSE(stdfs::exists(f.webview.parent_path() / ("EBWebView.last-revert-" + std::to_string(seq))));
  expect_restored();
}

TEST_F(Restore, ABackupWithoutWebViewDataLeavesTheLiveWebViewEmpty) {
  // The entries leave the manifest together with the files, otherwise the check would report the
  // backup as damaged before the restore began.
  std::erase_if(backup.manifest.files, [](const FileEntry& e) { return e.path.starts_with("webview/"); });
  stdfs::remove_all(backup.dir / "webview");
  ASSERT_TRUE(run());
  EXPECT_TRUE(testing::snapshot_tree(f.webview).empty());
  // Even with nothing to put back, the live WebView data is set aside rather than deleted.
  EXPECT_EQ(testing::snapshot_tree(last_revert_sibling(f.webview)), without_caches(webview_before));
}

TEST_F(Restore, OnlyTheManifestsFilesComeBack) {
  // This file is in the backup folder but not in the manifest. The three below are also listed
  // there with their true size of 2 and hash, so they pass the check and only the rule about their
  // paths keeps them out.
  testing::write(backup.dir / "data" / "planted.dll", "not in the manifest");
  testing::write(backup.dir / "data" / "recovery" / "restore-journal.json", "{}");
  testing::write(backup.dir / "data" / "recovery" / "planted.txt", "{}");
  testing::write(backup.dir / "data" / "backups" / "planted.txt", "{}");
  // Nor the store or the recovery folder when a "." segment hides its name.
  for (const char* path : {"data/recovery/restore-journal.json", "data/./recovery/planted.txt",
                           "data/./backups/planted.txt", "data/././recovery/planted.txt"})
    backup.manifest.files.push_back({path, 2, testing::sha256_of("{}")});
  ASSERT_TRUE(run());
  EXPECT_FALSE(stdfs::exists(f.data / "planted.dll"));
  EXPECT_FALSE(stdfs::exists(f.data / "recovery" / "planted.txt"));
  EXPECT_FALSE(stdfs::exists(f.data / "backups" / "planted.txt"));
  // Had the planted "{}" replaced the journal, it would hold neither version nor phase and could
  // not be read as a marker.
  EXPECT_EQ(read_marker(f.data).kind, MarkerRead::Kind::marker);
}

TEST_F(Restore, AnEntryBothInPlaceAndAsideStopsTheMove) {
  // The first run moves some entries aside and stops; then one comes back.
  fs::fail_nth(fs::Op::rename, 4, EIO);
  ASSERT_FALSE(run());
  const Tree aside = testing::snapshot_tree(last_revert_dir(f.data) / "data");
  // Guards the case itself: the fourth rename has to come after at least one entry has moved, or
  // there would be nothing to bring back.
  ASSERT_FALSE(aside.empty());
  // Snapshot keys are relative paths, while the move works on top-level entries, so "a/b.txt" is
  // reduced to "a".
  const std::string name = stdfs::path(aside.begin()->first).begin()->string();
  testing::write(f.data / name, "came back");
  fs::clear_faults();
  // With two copies under one name the restore cannot tell which to keep, so it stops instead of
  // overwriting either.
  Status s = run();
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().message(), name + " is both in place and aside; nothing more is moved");
}

TEST_F(Restore, AFileChangedBetweenCopyAndCheckIsReported) {
  const auto live = f.data / "settings.json";
  int opens = 0;
  fs::set_call_hook([&](fs::Op op, const stdfs::path& p) {
    // The first open of this file is the copy, the second the check that follows it. The counter
    // rises only for this path, and the std::ofstream goes around the fs layer, so the hook does
    // not call itself.
    if (op == fs::Op::open && p == live && ++opens == 2) std::ofstream(live, std::ios::trunc) << "changed";
  });
  Status s = run();
  // The hook refers to locals of this case, so it is taken off before anything else runs.
  fs::set_call_hook({});
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().message(), live.string() + " did not come back as the backup holds it");
  // The journal stays at AsideDone because the data was not confirmed. The next call therefore
  // copies again without moving the live data aside a second time.
  EXPECT_EQ(read_marker(f.data).marker.phase, RestorePhase::AsideDone);
  ASSERT_TRUE(run());
  expect_restored();
}

// Every change the restore makes to the disk, failed in turn, then the same
// call without faults: it always ends restored, and a journal written by
// the interrupted run keeps its seq, at and by.
TEST_F(Restore, InterruptedAtEachMutatingStepThenResumed) {
  unsigned step = 1;
  for (;; ++step) {
    SCOPED_TRACE("failing mutation " + std::to_string(step));
    if (step > 1) prepare();
    fs::clear_faults();
    // Armed after the fixture is ready, so step counts the restore's own changes. Step 1 breaks
    // the first change, step 2 the second, and so on.
    fs::fail_nth(fs::Op::mutation, step, EIO);
    Status first = run();
    // Read before the faults are cleared. When fewer changes than step took place, the fault was
    // never hit, each change has had its turn and the loop can end.
    const bool reached = fs::calls(fs::Op::mutation) >= step;
    fs::clear_faults();
    if (!reached) {
      ASSERT_TRUE(first) << first.error().message();
      break;
    }
    const MarkerRead after_first = read_marker(f.data);
    // A later clock and another name make it visible if the resumed run writes its own time or
    // user over those of the interrupted one.
    set_utc_clock([] { return UtcTime{dec14 + 7200, 0}; });
    Status second = run("someone-else");
    ASSERT_TRUE(second) << second.error().message();
    expect_restored();
    const Marker final_marker = read_marker(f.data).marker;
    // If the fault struck before the journal was written, the second call is a new restore under
    // its own name, and there is nothing to compare.
    if (after_first.kind == MarkerRead::Kind::marker) {
      EXPECT_EQ(final_marker.seq, after_first.marker.seq);
      EXPECT_EQ(final_marker.at, after_first.marker.at);
      EXPECT_EQ(final_marker.by, "u-7");
    }
    // Ends the loop if the number of changes keeps growing with step, instead of running on
    // forever.
    ASSERT_LT(step, 500u);
  }
  EXPECT_GT(step, 20u);  // the fixture's restore makes many changes
}

#if defined(_WIN32)
// The killed program of the case below: the restore of the fixture under
// the folder it is given, ended by TerminateProcess (as the task manager
// ends a program) right after the journal says the phase it is given.
constexpr unsigned killed_code = 9;

TEST(RestoreChild, IsKilledAfterTheJournalSaysThePhase) {
  const auto root = testing::child_variable("TIVRA_RESTORE_CHILD_ROOT");
  const auto phase = testing::child_variable("TIVRA_RESTORE_CHILD_PHASE");
  // Without the two variables this is an ordinary run of the whole suite, where the case has
  // nothing to do.
  if (!root || !phase) GTEST_SKIP() << "run by ARealCrashAfterAJournalWriteIsResumed only";
  const auto f = testing::till_fixture_paths(platform::path_from_utf8(*root));
  auto listed = list_backups(f.data);
  ASSERT_TRUE(listed && *listed);
  const auto journal = restore_journal_path(f.data);
  const std::string wanted = "\"phase\": \"" + *phase + "\"";
  fs::set_call_hook([&](fs::Op op, const stdfs::path& p) {
    // The flush of the journal's folder is the moment to look: the new journal can then be read
    // under its final name. Other flushes are ignored.
    if (op != fs::Op::sync || p != journal.parent_path()) return;
    std::ifstream in(journal);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    if (text.find(wanted) != std::string::npos) ::TerminateProcess(::GetCurrentProcess(), killed_code);
  });
  (void)restore_backup(f.data, **listed, f.webview, "u-7");
  // Reached when no journal write carried the wanted phase. The exit code then differs from
  // killed_code and the parent's check fails.
  FAIL() << "the restore ended without being killed";
}

// A child process killed right after a journal write; the parent resumes.
TEST_F(Restore, ARealCrashAfterAJournalWriteIsResumed) {
  for (const RestorePhase phase : {RestorePhase::Started, RestorePhase::AsideDone, RestorePhase::DataDone}) {
    SCOPED_TRACE(restore_phase_word(phase));
    prepare();
    const int code = testing::run_cases_in_child(
        "RestoreChild.*",
        {{"TIVRA_RESTORE_CHILD_ROOT", dir->path().string()}, {"TIVRA_RESTORE_CHILD_PHASE", restore_phase_word(phase)}});
    // The special code separates the intended kill from a child that failed or finished normally.
    ASSERT_EQ(code, static_cast<int>(killed_code));
    const MarkerRead crashed = read_marker(f.data);
    ASSERT_EQ(crashed.kind, MarkerRead::Kind::marker);
    EXPECT_EQ(crashed.marker.phase, phase);
    ASSERT_TRUE(run("parent"));
    expect_restored();
    // The parent resumed under another name, yet the journal keeps the one that began the restore.
    EXPECT_EQ(read_marker(f.data).marker.by, "u-7");
    EXPECT_EQ(read_marker(f.data).marker.seq, crashed.marker.seq);
  }
}
#else
// A child process killed right after a journal write; the parent resumes.
TEST_F(Restore, ARealCrashAfterAJournalWriteIsResumed) {
  for (const RestorePhase phase : {RestorePhase::Started, RestorePhase::AsideDone, RestorePhase::DataDone}) {
    SCOPED_TRACE(restore_phase_word(phase));
    prepare();
    const auto journal = restore_journal_path(f.data);
    // The child inherits the prepared fixture, and the hook it sets exists in its own memory only,
    // so the parent's later run is not affected.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const std::string wanted = std::string("\"phase\": \"") + restore_phase_word(phase) + "\"";
      fs::set_call_hook([&](fs::Op op, const stdfs::path& p) {
        if (op != fs::Op::sync || p != journal.parent_path()) return;
        std::ifstream in(journal);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        // SIGKILL cannot be caught and runs no destructors, so the disk stays as a crash would
        // leave it. A child that gets past the restore leaves through _exit with 0, which the
        // parent's signal check rejects.
        if (text.find(wanted) != std::string::npos) ::raise(SIGKILL);
      });
      (void)run();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const MarkerRead crashed = read_marker(f.data);
    ASSERT_EQ(crashed.kind, MarkerRead::Kind::marker);
    EXPECT_EQ(crashed.marker.phase, phase);
    ASSERT_TRUE(run("parent"));
    // For DataDone the resumed call has nothing left to do, while for the two earlier phases it
    // must finish the move or the copy; the end result has to be the same.
    expect_restored();
    EXPECT_EQ(read_marker(f.data).marker.by, "u-7");
    EXPECT_EQ(read_marker(f.data).marker.seq, crashed.marker.seq);
  }
}
#endif

TEST(RestoreStatus, TellsAnUnfinishedRestoreFromADamagedJournal) {
  TempDir dir;
  auto status = restore_status(dir.path());
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, RestoreStatus::none);

  // A journal that does not parse, or cannot be read, is no restore of ours.
  testing::write(restore_journal_path(dir.path()), "damaged");
  EXPECT_EQ(*restore_status(dir.path()), RestoreStatus::damaged);
  // Both fields are present but the closing brace is missing; a journal cut short is not used for
  // the parts that can still be read.
  testing::write(restore_journal_path(dir.path()), "{\"version\": \"1\", \"phase\": \"started\"");
  EXPECT_EQ(*restore_status(dir.path()), RestoreStatus::damaged);

  fs::fail_nth(fs::Op::read, 1, EIO);
  EXPECT_EQ(*restore_status(dir.path()), RestoreStatus::damaged);
  fs::clear_faults();

  ASSERT_TRUE(write_marker(dir.path(), Marker{"1", RestorePhase::DataDone, 9, {}, {}}));
  EXPECT_EQ(*restore_status(dir.path()), RestoreStatus::unfinished);  // no pending update
  testing::write(
      state_file_path(dir.path()),
      R"({"pending": {"from": "1", "target": "2", "attempts": 0, "startedAt": "2026-12-14T00:00:00Z", "seq": 9}})");
  EXPECT_EQ(*restore_status(dir.path()), RestoreStatus::unfinished);  // equal numbers: not stale

  platform::registry::Store runonce(*platform::registry::default_root());
  // The value's text does not matter here; it is set only to see it disappear together with the
  // stale journal.
  ASSERT_TRUE(runonce.set_string(runonce_key, runonce_restore_value, "x"));
  // The number 7 lies below the pending update's 9, so this restore belongs to a time before that
  // update and must not be resumed.
  ASSERT_TRUE(write_marker(dir.path(), Marker{"1", RestorePhase::Started, 7, {}, {}}));
  status = restore_status(dir.path());
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, RestoreStatus::none);  // older than the pending update: cleared
  EXPECT_FALSE(stdfs::exists(restore_journal_path(dir.path())));
  EXPECT_FALSE(*runonce.get(runonce_key, runonce_restore_value));

  ASSERT_TRUE(write_marker(dir.path(), Marker{"1", RestorePhase::Started, 7, {}, {}}));
  // If a stale journal cannot be deleted, the status is an error rather than none, since the
  // journal would still be found next time.
  fs::fail_nth(fs::Op::remove, 1, EIO);
  status = restore_status(dir.path());
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message(), "removing the restore marker: Input/output error");
}

}  // namespace
}  // namespace tivra::backup
