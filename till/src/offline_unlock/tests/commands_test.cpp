/*
 * Runs the offline-unlock commands through a command table, as the page would, and compares their
 * JSON answers to the character. Each test has a credential folder of its own and a clock that
 * moves only when the test sets it, so waits and ages are exact and nothing sleeps. Storing a PIN
 * writes two records, the till's own and the recovery copy, and much of the checking is about
 * which of them a command may touch. Where an answer doesn't show enough, the record is read
 * straight from the folder.
 */
#include "offline_unlock/commands.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <mutex>
#include <unistd.h>

#include "kernel/tests/fake_shell.h"
#include "offline_db/sql_commands.h"
#include "pin_store/credential_account.h"
#include "pin_store/record.h"

namespace tivra::till {
namespace {

namespace fs = std::filesystem;

using offline_unlock::Clock;
using offline_unlock::OfflineUnlockSettings;

// Start of the manual clock in milliseconds; expected times are written as offsets from it.
constexpr std::int64_t t0 = 1'765'000'000'000;

class ManualClock : public Clock {
 public:
  std::int64_t now_ms() const override { return now.load(); }
  // Atomic because the test thread sets it while commands read it on pool threads.
  std::atomic<std::int64_t> now{t0};
};

class OfflineUnlockCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep test processes running side by side out of each other's
    // records.
    folder_ = fs::temp_directory_path() / ("tivra-unlock-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that died before TearDown may have left records under the same name; tests that expect
    // "null" at first need an empty folder.
    fs::remove_all(folder_);
    register_offline_unlock_commands(table_, settings(1'000));
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Tables built from these settings share the fixture's clock and folder, so a second table sees
  // the records the first one stored.
  OfflineUnlockSettings settings(std::uint32_t rounds) {
    OfflineUnlockSettings s;
    s.clock = clock_;
    s.iterations = rounds;  // the till's own count makes each check take a noticeable fraction of a second
    // A new store object is made for every call, so what lasts between calls is what lies in the
    // folder. The path is copied into the function, which therefore doesn't depend on the fixture.
    s.credential_store = [folder = folder_] { return platform::CredentialStore(folder); };
    return s;
  }

  Answer call(const std::string& command, const std::string& args = "{}", const std::string& window = "main") {
    return app_.call(table_, command, args, window);
  }
  Answer call(const CommandTable& table, const std::string& command, const std::string& args) {
    return app_.call(table, command, args);
  }
  // The answer's JSON, or "error: <text>".
  std::string answer(const std::string& command, const std::string& args = "{}") {
    const Answer a = call(command, args);
    return a.ok ? a.text : "error: " + a.text;
  }

  // Reads a record without going through the commands, for fields such as `iterations` that no
  // answer carries. The account must hold a readable record, since the results are unwrapped
  // without an assertion.
  offline_unlock::Record stored(std::string_view account) {
    auto text = offline_unlock::get_credential(platform::CredentialStore(folder_), account);
    return offline_unlock::parse_record(text->value()).value();
  }

  fs::path folder_;
  std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
  CommandTable table_;
  testing::TestApp app_;
};

TEST_F(OfflineUnlockCommandsTest, WrongPinsCountWaitAndWipeAsTheTableSays) {
  ASSERT_EQ(answer("offline_unlock_store", R"({"userId":"u-1","pin":"0427"})"), "null");
  struct Row {
    std::int64_t at;  // ms after t0
    const char* pin;
    std::string outcome;
  };
  // An `until` of 0 means no wait and stays a plain 0 in the answer; other values become absolute
  // times, so 30'000 is written as t0 + 30'000.
  auto wrong = [](int before_wait, std::int64_t until) {
    return fmt::format(R"({{"outcome":"wrong","attemptsBeforeWait":{},"lockedUntilMs":{}}})", before_wait,
                       until == 0 ? 0 : t0 + until);
  };
  auto locked = [](std::int64_t until) {
    return fmt::format(R"({{"outcome":"lockedOut","lockedUntilMs":{}}})", t0 + until);
  };
  // The fifth wrong PIN starts a wait of 30 s, and each further one doubles it: 60, 120, 240, 480
  // s. Counted from the moment of the attempt, that gives 30'000 + 60'000 = 90'000, then 210'000,
  // 450'000 and 930'000. The tenth wrong PIN wipes the record. Rows placed exactly on an end time
  // show that the wait is over at that millisecond, and those one millisecond earlier that it
  // still holds.
  const Row rows[] = {
      {0, "1111", wrong(4, 0)},
      {0, "111", wrong(3, 0)},  // not a PIN at all: still a counted attempt
      {0, "2222", wrong(2, 0)},
      {0, "3333", wrong(1, 0)},
      {0, "4444", wrong(0, 30'000)},
      {29'999, "0427", locked(30'000)},  // even the right PIN waits; nothing is counted
      {30'000, "5555", wrong(0, 90'000)},
      {89'999, "5555", locked(90'000)},
      {90'000, "6666", wrong(0, 210'000)},
      {210'000, "7777", wrong(0, 450'000)},
      {450'000, "8888", wrong(0, 930'000)},
      {929'999, "8888", locked(930'000)},
      {930'000, "9999", R"({"outcome":"wiped"})"},
      {930'001, "0427", R"({"outcome":"unavailable","reason":"noVerifier"})"},
  };
  int attempt = 0;
  // Rows build on the failures counted by the rows before them, so their order matters.
  for (const auto& row : rows) {
    clock_->now = t0 + row.at;
    EXPECT_EQ(answer("offline_unlock_verify", fmt::format(R"({{"userId":"u-1","pin":"{}"}})", row.pin)), row.outcome)
        << "row " << ++attempt << " at +" << row.at;
  }
  EXPECT_EQ(answer("offline_unlock_status"), "null");
  EXPECT_EQ(answer("recovery_verifier_status"), R"({"userId":"u-1","fresh":true})")
      << "the till never counts in the recovery copy";
}

TEST_F(OfflineUnlockCommandsTest, TheRightPinAfterNineWrongOnesUnlocksAndResets) {
  ASSERT_EQ(answer("offline_unlock_store", R"({"userId":"u-1","pin":"0427"})"), "null");
  for (int i = 0; i < 9; ++i) {
    const Answer a = call("offline_unlock_verify", R"({"userId":"u-1","pin":"1111"})");
    ASSERT_TRUE(a.ok) << a.text;
    const auto until = json::parse(a.text)->at("lockedUntilMs").get<std::int64_t>();
    // Jumps to the end of the wait; otherwise the next call would be answered "lockedOut" and not
    // counted. After the ninth failure this also clears the way for the right PIN below.
    if (until != 0) clock_->now = until;
  }
  EXPECT_EQ(stored("pin-verifier").failures, 9u);
  // The user is compared as well as the PIN: the right digits under another id don't unlock.
  EXPECT_EQ(answer("offline_unlock_verify", R"({"userId":"u-2","pin":"0427"})"),
            R"({"outcome":"unavailable","reason":"otherUser"})");
  EXPECT_EQ(answer("offline_unlock_verify", R"({"userId":"u-1","pin":"0427"})"), R"({"outcome":"unlocked"})");
  // Unlocking resets the failures and the wait but keeps the creation time, still t0 although the
  // clock now stands 930 s later.
  EXPECT_EQ(answer("offline_unlock_status"),
            fmt::format(R"({{"userId":"u-1","pinLength":4,"createdAtMs":{},"failures":0,"lockedUntilMs":0}})", t0));
}

TEST_F(OfflineUnlockCommandsTest, StatusAnswersAndRecoveryFreshness) {
  EXPECT_EQ(answer("offline_unlock_status"), "null");
  EXPECT_EQ(answer("recovery_verifier_status"), "null");
  // Eight zeros show that the PIN is handled as text: as a number its length would be lost.
  ASSERT_EQ(answer("offline_unlock_store", R"({"userId":"u-1","pin":"00000000"})"), "null");
  EXPECT_EQ(answer("offline_unlock_status"),
            fmt::format(R"({{"userId":"u-1","pinLength":8,"createdAtMs":{},"failures":0,"lockedUntilMs":0}})", t0));
  EXPECT_EQ(answer("recovery_verifier_status"), R"({"userId":"u-1","fresh":true})");
  // 31 days are 2'678'400'000 ms, more than a 32-bit int holds, hence the LL.
  clock_->now = t0 + 31LL * 86'400'000;
  EXPECT_EQ(answer("recovery_verifier_status"), R"({"userId":"u-1","fresh":false})");
  EXPECT_EQ(answer("recovery_verifier_status"), R"({"userId":"u-1","fresh":false})") << "a stale copy stays";
  EXPECT_EQ(stored("recovery-verifier").iterations, 1'000u);
}

TEST_F(OfflineUnlockCommandsTest, ClearsTouchOnlyTheirOwnAccount) {
  ASSERT_EQ(answer("offline_unlock_store", R"({"userId":"u-1","pin":"0427"})"), "null");
  // A clear that names another user leaves the copy alone, and `exceptUserId` spares the record of
  // the user it names.
  EXPECT_EQ(answer("recovery_verifier_clear", R"({"userId":"u-2"})"), "null");
  EXPECT_EQ(answer("offline_unlock_clear", R"({"exceptUserId":"u-1"})"), "null");
  EXPECT_NE(answer("offline_unlock_status"), "null");
  EXPECT_NE(answer("recovery_verifier_status"), "null");

  // With null no user is spared, so the till's record goes whoever owns it.
  EXPECT_EQ(answer("offline_unlock_clear", R"({"exceptUserId":null})"), "null");
  EXPECT_EQ(answer("offline_unlock_status"), "null");
  EXPECT_EQ(answer("recovery_verifier_status"), R"({"userId":"u-1","fresh":true})");
  EXPECT_EQ(answer("offline_unlock_verify", R"({"userId":"u-1","pin":"0427"})"),
            R"({"outcome":"unavailable","reason":"noVerifier"})")
      << "a check reads the till's own record alone";

  // Stores both records again for the opposite case: the recovery copy is cleared, here without
  // naming a user, and the till's record must remain.
  ASSERT_EQ(answer("offline_unlock_store", R"({"userId":"u-1","pin":"0427"})"), "null");
  EXPECT_EQ(answer("recovery_verifier_clear", "{}"), "null");
  EXPECT_EQ(answer("recovery_verifier_status"), "null");
  EXPECT_NE(answer("offline_unlock_status"), "null");
  // The record belongs to u-1, who is not the spared user, so it is removed.
  EXPECT_EQ(answer("offline_unlock_clear", R"({"exceptUserId":"u-2"})"), "null");
  EXPECT_EQ(answer("offline_unlock_status"), "null");
}

TEST_F(OfflineUnlockCommandsTest, BadArgumentsAreAnsweredAndChangeNothing) {
  ASSERT_EQ(answer("offline_unlock_store", R"({"userId":"u-1","pin":"0427"})"), "null");
  const std::pair<const char*, const char*> cases[] = {
      {R"({"userId":"u-1"})",
       "error: invalid args `pin` for command `offline_unlock_verify`: command offline_unlock_verify missing required "
       "key pin"},
      {R"({"pin":"1111"})",
       "error: invalid args `userId` for command `offline_unlock_verify`: command offline_unlock_verify missing "
       "required key userId"},
      {R"({"userId":"u-1","pin":1111})",
       "error: invalid args `pin` for command `offline_unlock_verify`: invalid type: integer `1111`, expected a "
       "string"},
  };
  for (const auto& [args, expected] : cases) EXPECT_EQ(answer("offline_unlock_verify", args), expected) << args;
  EXPECT_EQ(stored("pin-verifier").failures, 0u) << "a refused call counts nothing";

  // Replaces u-1's record, so the refused stores that follow would show up as a change from u-2.
  EXPECT_EQ(answer("offline_unlock_store", R"({"userId":"u-2","pin":"12345"})"), "null");
  for (const char* args : {R"({"userId":"u-3","pin":"123"})", R"({"userId":"","pin":"1234"})"})
    EXPECT_EQ(answer("offline_unlock_store", args), "error: not a PIN this till can keep") << args;
  EXPECT_EQ(stored("pin-verifier").userId, "u-2");
  // A value of the wrong type must not pass for null, which would clear the record.
  EXPECT_EQ(answer("offline_unlock_clear", R"({"exceptUserId":5})"),
            "error: invalid args `exceptUserId` for command `offline_unlock_clear`: invalid type: integer `5`, "
            "expected a string");
  EXPECT_EQ(stored("pin-verifier").userId, "u-2");
}

TEST_F(OfflineUnlockCommandsTest, OnlyTheMainWindowMayCallAndNoArgumentIsLogged) {
  ASSERT_EQ(answer("offline_unlock_store", R"({"userId":"u-1","pin":"0427"})"), "null");
  // The PIN is wrong on purpose: had the call got past the window check, the failure count would
  // no longer be 0.
  const Answer refused = call("offline_unlock_verify", R"({"userId":"u-1","pin":"1111"})", "customer-display");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.text, "offline_unlock_verify not allowed on window customer-display");
  EXPECT_EQ(stored("pin-verifier").failures, 0u);
  for (const char* name : {"offline_unlock_store", "offline_unlock_verify", "offline_unlock_clear",
                           "offline_unlock_status", "recovery_verifier_status", "recovery_verifier_clear"}) {
    const Command* command = table_.find(name);
    ASSERT_NE(command, nullptr) << name;
    EXPECT_EQ(command->kind, RunKind::pool) << name;
    EXPECT_FALSE(command->loggable_args) << name;
  }
}

TEST_F(OfflineUnlockCommandsTest, ChecksUseTheRoundsOfTheStoredRecord) {
  EXPECT_EQ(OfflineUnlockSettings{}.iterations, 600'000u);
  ASSERT_EQ(answer("offline_unlock_store", R"({"userId":"u-1","pin":"0427"})"), "null");
  CommandTable other;
  // This table would store with 3 rounds, but the record was made with 1'000. Deriving with 3
  // would give a different key and refuse the right PIN.
  register_offline_unlock_commands(other, settings(3));
  EXPECT_EQ(app_.call(other, "offline_unlock_verify", R"({"userId":"u-1","pin":"0427"})").text,
            R"({"outcome":"unlocked"})");
}

TEST_F(OfflineUnlockCommandsTest, StoreFailuresAnswerTheStoresText) {
  CommandTable nowhere;
  auto s = settings(1'000);
  s.credential_store = [] { return platform::CredentialStore(std::nullopt); };
  register_offline_unlock_commands(nowhere, s);
  for (const char* command : {"offline_unlock_store", "offline_unlock_verify", "offline_unlock_status"}) {
    // All three commands get the same arguments; the status command has no use for them and still
    // reaches the store's error.
    const Answer a = app_.call(nowhere, command, R"({"userId":"u-1","pin":"0427"})");
    EXPECT_FALSE(a.ok) << command;
    EXPECT_TRUE(a.text.starts_with("Couldn't access platform secure storage: ")) << command << ": " << a.text;
  }
}

// A burst of PIN checks waits on the PIN commands' own threads: a database
// call made meanwhile is answered at once. The checks are held at their first
// step (finding the credential store) until the database has answered.
TEST_F(OfflineUnlockCommandsTest, PinChecksInFlightNeverHoldTheDatabase) {
  std::mutex mutex;
  std::condition_variable changed;
  int inside = 0, most_inside = 0, answered = 0;
  bool released = false;
  auto s = settings(1'000);
  s.credential_store = [&, folder = folder_] {
    std::unique_lock lock(mutex);
    // Highest number of checks seen in the store function at once, compared with the pool's size
    // at the end.
    most_inside = std::max(most_inside, ++inside);
    changed.notify_all();
    // Waiting gives up the mutex, so a second worker can enter and be counted. Once `released` is
    // set, later checks pass straight through.
    changed.wait(lock, [&] { return released; });
    --inside;
    return platform::CredentialStore(folder);
  };
  CommandTable table;
  register_offline_unlock_commands(table, s);
  offline_db::SqlBridgeOptions sql;
  // Lies inside the test's folder, so TearDown removes the database too.
  sql.data_folder = [folder = folder_] { return std::optional<fs::path>(folder / "db"); };
  register_sql_commands(table, std::make_shared<offline_db::SqlBridge>(std::move(sql)));

  constexpr int checks = 100;
  for (int i = 0; i < checks; ++i) {
    // Dispatched with a callback, because a call that waits for its answer would hang on the first
    // held check. No PIN was stored in this test; only the arrival of the answers counts, not
    // their content.
    dispatch_command(app_.app, table,
                     Invoke{"offline_unlock_verify", json::parse(R"({"userId":"u-1","pin":"1111"})").value(), "main"},
                     [&](Answer) {
                       // Notifying under the mutex keeps the test from waking and destroying
                       // `changed` while a callback is still using it.
                       std::lock_guard lock(mutex);
                       ++answered;
                       changed.notify_all();
                     });
  }
  {
    std::unique_lock lock(mutex);
    // At least one check must be held before the database is called, or the calls would prove
    // nothing. The block then lets go of the mutex so that other checks can come in.
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return inside > 0; }));
  }
  // `released` is still false here, so these two calls can return only if they don't depend on a
  // held check finishing.
  const Answer loaded = call(table, "plugin:sql|load", R"({"db":"sqlite:tivra-offline.db"})");
  const Answer counted = call(table, "plugin:sql|select",
                              R"({"db":"sqlite:tivra-offline.db","query":"SELECT count(*) AS n FROM outbox"})");
  std::unique_lock lock(mutex);
  released = true;
  changed.notify_all();
  // Waits for all 100 answers, since the callbacks and the store function use this function's
  // locals by reference.
  ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return answered == checks; }));
  EXPECT_TRUE(loaded.ok) << loaded.text;
  EXPECT_EQ(counted.text, R"([{"n":0}])");
  // An upper bound rather than an equality: the test waits for one held check, not for both
  // threads to be busy.
  EXPECT_LE(most_inside, static_cast<int>(offline_unlock::pin_worker_threads));
}

}  // namespace
}  // namespace tivra::till
