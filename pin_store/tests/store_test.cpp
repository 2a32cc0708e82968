/*
 * Drives the PIN operations against MemoryStore with times passed in as plain numbers, so expiry
 * and waits are tested to the millisecond without a clock. seeded() makes a record through
 * store_pin_verifier, and holding() plants one in a chosen state; tests then compare the outcome
 * with the text left in the store, the number of sets and the list of texts written. That list
 * shows the two writes of a right PIN, the count and then the reset, and fail_set picks which one
 * fails.
 */
#include "pin_store/store.h"

#include <barrier>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

#include "pin_store/base64.h"
#include "pin_store/pin_key.h"
#include "pin_store/tests/memory_store.h"

namespace tivra::offline_unlock {
namespace {

using testing::MemoryStore;
using Kind = UnlockOutcome::Kind;

constexpr std::int64_t t0 = 1'765'000'000'000;
constexpr std::uint32_t test_rounds = 10;  // the stored count is what a check uses; kept small for speed

// A store holding a fresh record of "u-1" with PIN "0427", made at t0.
MemoryStore seeded(std::uint32_t rounds = test_rounds) {
  // One set is already counted in the returned store, which is why tests that make a later write
  // fail reckon from sets.
  MemoryStore store;
  VerifierStore* const stores[] = {&store};
  EXPECT_TRUE(store_pin_verifier(stores, "u-1", "0427", t0, rounds).ok());
  return store;
}

// Puts the text in directly, so sets stays 0 and written starts empty; the first entry a test
// finds there comes from the call it makes.
MemoryStore holding(const Record& r) {
  MemoryStore store;
  store.text = serialize_record(r);
  return store;
}

TEST(StorePin, WritesOneFreshRecordToEveryStoreInOrder) {
  MemoryStore pin;
  MemoryStore recovery;
  VerifierStore* const stores[] = {&pin, &recovery};
  ASSERT_TRUE(store_pin_verifier(stores, "u-1", "0427", t0, test_rounds).ok());
  ASSERT_TRUE(pin.text && recovery.text);
  EXPECT_EQ(*pin.text, *recovery.text);
  const Record r = pin.record();
  EXPECT_EQ(r.v, 1);
  EXPECT_EQ(r.userId, "u-1");
  EXPECT_EQ(r.iterations, test_rounds);
  EXPECT_EQ(r.pinLength, 4);
  EXPECT_EQ(r.createdAtMs, t0);
  EXPECT_EQ(r.failures, 0u);
  EXPECT_EQ(r.lockedUntilMs, 0);
  const auto salt = base64_decode(r.salt);
  const auto hash = base64_decode(r.hash);
  ASSERT_TRUE(salt && hash);
  EXPECT_EQ(salt->size(), 16u);
  const auto key = derive_pin_key("0427", *salt, test_rounds);
  EXPECT_TRUE(keys_equal(*key, *hash)) << "the PIN is text: its leading zero counts";

  // A new store replaces a record in any state.
  pin.text = serialize_record(Record{1, "u-9", "", "", 1, 4, t0, 7, t0 + 5});
  // The planted record had 7 failures and a wait; the new one starts at zero because it is built
  // afresh, not from what was stored.
  ASSERT_TRUE(store_pin_verifier(stores, "u-1", "99887766", t0 + 1, test_rounds).ok());
  EXPECT_EQ(pin.record().failures, 0u);
  EXPECT_EQ(pin.record().pinLength, 8);
}

TEST(StorePin, RefusesWhatIsNotAPinAndTouchesNothing) {
  const std::pair<const char*, const char*> cases[] = {
      {"u-1", "123"}, {"u-1", "123456789"}, {"u-1", "12 4"}, {"u-1", "١٢٣٤"}, {"", "0427"}};
  for (const auto& [user, pin_text] : cases) {
    MemoryStore pin;
    MemoryStore recovery;
    VerifierStore* const stores[] = {&pin, &recovery};
    auto stored = store_pin_verifier(stores, user, pin_text, t0, test_rounds);
    ASSERT_FALSE(stored.ok()) << pin_text;
    EXPECT_EQ(stored.error().message(), "not a PIN this till can keep");
    EXPECT_EQ(pin.sets + recovery.sets, 0) << pin_text;
  }
}

TEST(StorePin, StopsAtTheFirstStoreThatFails) {
  MemoryStore pin;
  MemoryStore recovery;
  // The second store refuses its first write, by which time the first already holds the new
  // record; it is not rolled back.
  recovery.fail_set = 1;
  VerifierStore* const stores[] = {&pin, &recovery};
  auto stored = store_pin_verifier(stores, "u-1", "0427", t0, test_rounds);
  ASSERT_FALSE(stored.ok());
  EXPECT_EQ(stored.error().message(), "the store refused the write");
  EXPECT_EQ(pin.record().userId, "u-1");

  MemoryStore first;
  MemoryStore second;
  first.fail_set = 1;
  VerifierStore* const others[] = {&first, &second};
  EXPECT_FALSE(store_pin_verifier(others, "u-1", "0427", t0, test_rounds).ok());
  EXPECT_EQ(second.sets, 0) << "stores after the failing one are not written";
}

TEST(VerifyPin, UnlocksTheOwnerAndCountsWrongOrMalformedPins) {
  auto store = seeded();
  EXPECT_EQ(*verify_offline_pin(store, "u-1", "427", t0), UnlockOutcome::wrong(4, 0)) << "a short PIN counts as wrong";
  EXPECT_EQ(*verify_offline_pin(store, "u-1", "0428", t0), UnlockOutcome::wrong(3, 0));
  EXPECT_EQ(store.record().failures, 2u);
  EXPECT_EQ(*verify_offline_pin(store, "u-1", "0427", t0), UnlockOutcome::unlocked());
  EXPECT_EQ(store.record().failures, 0u);

  const int sets = store.sets;
  EXPECT_EQ(*verify_offline_pin(store, "u-2", "0427", t0), UnlockOutcome::unavailable(UnavailableReason::otherUser));
  EXPECT_EQ(store.sets, sets) << "another user's attempt is not counted";
  MemoryStore empty;
  EXPECT_EQ(*verify_offline_pin(empty, "u-1", "0427", t0), UnlockOutcome::unavailable(UnavailableReason::noVerifier));
}

TEST(VerifyPin, AWaitRefusesAttemptsWithoutCountingThem) {
  auto store = seeded();
  // Counts 1 to 4 impose no wait; the fifth leaves no tries and sets one of 30,000 ms.
  for (int i = 0; i < 4; ++i) (void)verify_offline_pin(store, "u-1", "1111", t0);
  EXPECT_EQ(*verify_offline_pin(store, "u-1", "1111", t0), UnlockOutcome::wrong(0, t0 + 30'000));
  const int sets = store.sets;
  // One millisecond before the end even the right PIN is turned away, with no write and the count
  // still at 5.
  EXPECT_EQ(*verify_offline_pin(store, "u-1", "0427", t0 + 29'999), UnlockOutcome::locked_out(t0 + 30'000));
  EXPECT_EQ(store.sets, sets);
  EXPECT_EQ(store.record().failures, 5u);
  // At the tenth count the capped wait is written first; a right PIN still unlocks.
  auto tenth = holding([] {
    Record r = seeded().record();
    r.failures = 9;
    return r;
  }());
  EXPECT_EQ(*verify_offline_pin(tenth, "u-1", "0427", t0), UnlockOutcome::unlocked());
  EXPECT_EQ(Record(tenth.record()).failures, 0u);
  ASSERT_GE(tenth.written.size(), 2u);
  // The last text is the reset, so the one before it is the count written ahead of the check:
  // 30,000 ms doubled five times is 960,000, capped at 900,000.
  const Record counted = parse_record(tenth.written[tenth.written.size() - 2]).value();
  EXPECT_EQ(counted.failures, 10u);
  EXPECT_EQ(counted.lockedUntilMs, t0 + 900'000);
}

TEST(VerifyPin, ExpiresRecordsOutsideTheirValidity) {
  struct Case {
    std::int64_t age;
    bool usable;
  };
  // Each limit is tried on both sides: a record may lie 900,000 ms in the future, and is expired
  // from an age of exactly 86,400,000 ms.
  const Case cases[] = {{-900'000, true}, {-900'001, false}, {86'399'999, true}, {86'400'000, false}, {0, true}};
  for (const auto& c : cases) {
    Record r = seeded().record();
    r.createdAtMs = t0 - c.age;
    r.failures = 6;
    r.lockedUntilMs = t0 + 60'000;  // expiry wins over a running wait
    auto store = holding(r);
    auto outcome = verify_offline_pin(store, "u-1", "0427", t0);
    ASSERT_TRUE(outcome.ok());
    if (c.usable) {
      EXPECT_EQ(*outcome, UnlockOutcome::locked_out(t0 + 60'000)) << c.age;
      EXPECT_TRUE(store.text.has_value()) << c.age;
    } else {
      EXPECT_EQ(*outcome, UnlockOutcome::unavailable(UnavailableReason::expired)) << c.age;
      EXPECT_FALSE(store.text.has_value()) << c.age;
    }
  }
}

TEST(VerifyPin, UnusableVerifiersAreCountedThenDeleted) {
  // Captureless lambdas convert to the function pointer in the table. Zh== has set bits under its
  // padding, and 10,000,001 is one above the highest count accepted.
  const std::pair<const char*, void (*)(Record&)> cases[] = {
      {"salt not base64", [](Record& r) { r.salt = "not base64!"; }},
      {"hash with stray bits", [](Record& r) { r.hash = "Zh=="; }},
      {"planted round count", [](Record& r) { r.iterations = 10'000'001; }},
  };
  for (const auto& [what, spoil] : cases) {
    Record r = seeded().record();
    spoil(r);
    auto store = holding(r);
    EXPECT_EQ(*verify_offline_pin(store, "u-1", "0427", t0), UnlockOutcome::unavailable(UnavailableReason::noVerifier))
        << what;
    ASSERT_EQ(store.written.size(), 1u) << what;
    EXPECT_EQ(parse_record(store.written[0])->failures, 1u) << what << ": the attempt was written first";
    EXPECT_FALSE(store.text.has_value()) << what;
  }

  // A hash of 31 bytes decodes but never matches: the right PIN counts up to the wipe.
  Record short_hash = seeded().record();
  auto bytes = *base64_decode(short_hash.hash);
  bytes.pop_back();
  short_hash.hash = base64_encode(bytes);
  auto store = holding(short_hash);
  std::int64_t now = t0;
  // Nine misses are counted here. From the fifth on they set waits of 30, 60, 120, 240 and 480
  // seconds, 930 in all, far inside the day a record is valid.
  for (int attempt = 1; attempt < 10; ++attempt) {
    auto outcome = *verify_offline_pin(store, "u-1", "0427", now);
    ASSERT_EQ(outcome.kind, Kind::wrong) << attempt;
    // Moving now to the end of the wait is enough, as a check at that very instant is let through.
    if (outcome.lockedUntilMs != 0) now = outcome.lockedUntilMs;
  }
  EXPECT_EQ(*verify_offline_pin(store, "u-1", "0427", now), UnlockOutcome::wiped());
}

TEST(VerifyPin, StoredExtremesSaturateInsteadOfWrapping) {
  Record r = seeded().record();
  // The count stays at its maximum instead of wrapping to 0, which would lift the wait and the
  // wipe.
  r.failures = std::numeric_limits<std::uint32_t>::max();
  auto worn = holding(r);
  EXPECT_EQ(*verify_offline_pin(worn, "u-1", "0427", t0), UnlockOutcome::unlocked());
  EXPECT_EQ(parse_record(worn.written[0])->failures, std::numeric_limits<std::uint32_t>::max());

  constexpr std::int64_t late = std::numeric_limits<std::int64_t>::max() - 10;
  r = seeded().record();
  r.createdAtMs = late;
  r.failures = 4;
  auto at_end_of_time = holding(r);
  // The fifth failure would set the wait 30,000 ms past a time only 10 ms short of the 64-bit end,
  // so it stops at the maximum.
  EXPECT_EQ(*verify_offline_pin(at_end_of_time, "u-1", "1111", late),
            UnlockOutcome::wrong(0, std::numeric_limits<std::int64_t>::max()));

  // t0 minus the lowest time overflows upward to the maximum age, so the record counts as expired,
  // not as made in the future.
  r.createdAtMs = std::numeric_limits<std::int64_t>::min();
  auto ancient = holding(r);
  EXPECT_EQ(*verify_offline_pin(ancient, "u-1", "0427", t0), UnlockOutcome::unavailable(UnavailableReason::expired));
  EXPECT_FALSE(recovery_is_fresh(std::numeric_limits<std::int64_t>::min(), t0));
  // With now at -t0 the difference overflows downward to the lowest value, far beyond the allowed
  // 15 minutes ahead.
  EXPECT_FALSE(recovery_is_fresh(std::numeric_limits<std::int64_t>::max(), -t0));
}

TEST(VerifyPin, StoreFailuresEndTheCheckExceptTheReset) {
  auto counting_fails = seeded();
  // The next set is the count; when it fails the stored text stays as it was, with no failures.
  counting_fails.fail_set = counting_fails.sets + 1;
  auto refused = verify_offline_pin(counting_fails, "u-1", "0427", t0);
  ASSERT_FALSE(refused.ok()) << "a right PIN must not unlock when its attempt cannot be counted";
  EXPECT_EQ(refused.error().message(), "the store refused the write");
  EXPECT_EQ(counting_fails.record().failures, 0u);

  auto reset_fails = seeded();
  (void)verify_offline_pin(reset_fails, "u-1", "1111", t0);
  // The next set, the count, goes through and the one after it, the reset, fails. The first wrong
  // PIN made the count 1, this check made it 2.
  reset_fails.fail_set = reset_fails.sets + 2;
  EXPECT_EQ(*verify_offline_pin(reset_fails, "u-1", "0427", t0), UnlockOutcome::unlocked());
  EXPECT_EQ(reset_fails.record().failures, 2u) << "the lost reset leaves the count standing";

  auto unreadable = seeded();
  unreadable.get_error = "Platform secure storage failure: disk";
  EXPECT_EQ(verify_offline_pin(unreadable, "u-1", "0427", t0).error().message(),
            "Platform secure storage failure: disk");

  Record old = seeded().record();
  // The age is exactly at the limit, so the check tries to delete; the caller gets the deletion's
  // error in place of the expired outcome.
  old.createdAtMs = t0 - 86'400'000;
  auto undeletable = holding(old);
  undeletable.remove_error = "cannot delete";
  EXPECT_EQ(verify_offline_pin(undeletable, "u-1", "0427", t0).error().message(), "cannot delete");
}

TEST(VerifyPin, ChecksAtTheSameInstantEachCountOnce) {
  auto store = seeded(1000);
  constexpr int threads = 10;
  std::barrier start(threads);
  std::vector<UnlockOutcome> outcomes(threads);
  std::vector<std::thread> workers;
  for (int i = 0; i < threads; ++i)
    workers.emplace_back([&, i] {
      start.arrive_and_wait();
      // The vector is sized beforehand and each thread writes only its own slot, so the results
      // need no lock.
      outcomes[i] = verify_offline_pin(store, "u-1", "9999", t0).value();
    });
  for (auto& w : workers) w.join();
  std::vector<std::uint32_t> before_wait;
  int locked_out = 0;
  for (const auto& o : outcomes) {
    if (o.kind == Kind::wrong) before_wait.push_back(o.attemptsBeforeWait);
    else if (o == UnlockOutcome::locked_out(t0 + 30'000)) ++locked_out;
  }
  // Threads take the lock in no fixed order, so the values are sorted; two checks reading the same
  // count would show as a repeated number.
  std::sort(before_wait.begin(), before_wait.end());
  EXPECT_EQ(before_wait, (std::vector<std::uint32_t>{0, 1, 2, 3, 4})) << "each count was read by one check alone";
  EXPECT_EQ(locked_out, 5) << "once the fifth had counted, the wait held the others back";
  EXPECT_EQ(store.record().failures, 5u);
}

TEST(ClearRecords, KeepOrDeleteByOwner) {
  auto owner = seeded();
  ASSERT_TRUE(clear_except_user(owner, "u-1").ok());
  EXPECT_TRUE(owner.text.has_value());
  ASSERT_TRUE(clear_if_user(owner, "u-2").ok());
  EXPECT_TRUE(owner.text.has_value());
  ASSERT_TRUE(clear_if_user(owner, "u-1").ok());
  EXPECT_FALSE(owner.text.has_value());

  auto other = seeded();
  ASSERT_TRUE(clear_except_user(other, "u-2").ok());
  EXPECT_FALSE(other.text.has_value());

  MemoryStore unreadable;
  unreadable.text = "{not json";
  unreadable.get_error.clear();
  MemoryStore also_unreadable = unreadable;
  // With no user the text is removed without being read, while clear_if_user below deletes it only
  // because read_record cannot parse it.
  ASSERT_TRUE(clear_except_user(unreadable, std::nullopt).ok());
  EXPECT_FALSE(unreadable.text.has_value());
  ASSERT_TRUE(clear_if_user(also_unreadable, "u-1").ok());
  EXPECT_FALSE(also_unreadable.text.has_value()) << "reading it deleted it";

  MemoryStore failing = seeded();
  failing.remove_error = "cannot delete";
  EXPECT_EQ(clear_except_user(failing, std::nullopt).error().message(), "cannot delete");
  EXPECT_EQ(clear_if_user(failing, "u-1").error().message(), "cannot delete");
}

TEST(VerifierStatusAndFreshness, ShowOnlyPublicFields) {
  MemoryStore empty;
  EXPECT_FALSE(read_verifier_status(empty)->has_value());
  auto store = seeded();
  (void)verify_offline_pin(store, "u-1", "1111", t0 + 5);
  // The check at t0 + 5 raised the count to 1 but left createdAtMs at t0: attempts do not extend a
  // record's life.
  EXPECT_EQ(**read_verifier_status(store), (VerifierStatus{"u-1", 4, t0, 1, 0}));

  // The same 15 minutes ahead are allowed as in a check; the far end is 30 days, with exactly
  // 2,592,000,000 ms already stale.
  const std::pair<std::int64_t, bool> ages[] = {
      {-900'000, true}, {2'591'999'999, true}, {-900'001, false}, {2'592'000'000, false}, {0, true}};
  for (const auto& [age, fresh] : ages) EXPECT_EQ(recovery_is_fresh(t0 - age, t0), fresh) << age;
}

}  // namespace
}  // namespace tivra::offline_unlock
