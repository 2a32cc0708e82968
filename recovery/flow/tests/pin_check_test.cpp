// The recovery tool's PIN policy against the credential-store layer (a real
// store in a test folder, the account "recovery-verifier"): when a PIN is
// asked at all, the 30-day window, the counting written before the
// comparison, the lockout and the wipe.
#include "recovery/flow/pin_check.h"

#include <gtest/gtest.h>

#include "backup/src/journal.h"
#include "backup/src/state_file.h"
#include "pin_store/store.h"
#include "recovery/flow/tests/flow_fixture.h"

namespace tivra::recovery {
namespace {

using namespace testing;
namespace vs = verifier_state;
using offline_unlock::Record;

constexpr std::int64_t now_ms = 1'797'206'400'000;
constexpr std::int64_t minute = 60'000;
constexpr std::int64_t thirty_days = 2'592'000'000;

class PinCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    platform = std::make_shared<FakePlatform>(dir / "data");
    stdfs::create_directories(dir / "data");
    context = make_context(platform);
    context->now_ms = [] { return now_ms; };
    context->pin_store = verifier_with(dir / "credentials", "u-7", "4321", now_ms - minute);
  }

  Record record() {
    auto r = offline_unlock::read_record(*context->pin_store);
    EXPECT_TRUE(r.ok() && r->has_value());
    return r.ok() && r->has_value() ? **r : Record{};
  }
  bool record_gone() {
    auto r = offline_unlock::read_record(*context->pin_store);
    return r.ok() && !r->has_value();
  }
  void set_record(const Record& r) { ASSERT_TRUE(offline_unlock::write_record(*context->pin_store, r).ok()); }

  // One attempt as the window makes it: the digits typed, then the check.
  Screen attempt(const std::string& pin) {
    context->typed_pin = pin;
    const std::size_t before = sink->screens().size();
    check_pin(PinJob{summary, context, sink, 4});
    const auto all = sink->screens();
    EXPECT_EQ(all.size(), before + 1);
    EXPECT_TRUE(context->typed_pin.empty());  // the digits never outlive the attempt
    return all.back();
  }

  backup::testing::TempDir dir;
  std::shared_ptr<FakePlatform> platform;
  ContextPtr context;
  std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
  BackupSummary summary{"0.4.8", {}, std::string("0.4.9"), true};
};

TEST_F(PinCheck, AVerifierIsUsableForThirtyDaysAndAFewMinutesOfSkew) {
  const struct {
    std::int64_t age;
    bool asked;
  } cases[] = {
      {-14 * minute, true},
      {-16 * minute, false},
      {thirty_days - 1, true},
      {thirty_days, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.age);
    Record r = record();
    r.createdAtMs = now_ms - c.age;
    set_record(r);
    const VerifierState state = pin_verifier_state(*context);
    if (c.asked) EXPECT_EQ(state, VerifierState(vs::Ask{"u-7", 4}));
    else EXPECT_EQ(state, VerifierState(vs::SignInNeeded{}));
    EXPECT_EQ(record(), r);  // looking never changes the record
  }
}

// When no PIN is asked: an unfinished restore, and the automatic restore of
// a pending update. A pending update alone, which the unauthenticated backup
// command can record, spares no PIN to a person's restore; nor does a
// journal that cannot be read.
TEST_F(PinCheck, OnlyAnUnfinishedRestoreOrTheGuardsOwnRestoreSkipsThePin) {
  const path data = dir / "data";
  EXPECT_EQ(pin_verifier_state(*context), VerifierState(vs::Ask{"u-7", 4}));

  ASSERT_TRUE(backup::state_set_pending(data, "0.4.8", "0.4.9").ok());
  EXPECT_EQ(pin_verifier_state(*context), VerifierState(vs::Ask{"u-7", 4}));
  context->failure = backup::FailureReason::StartFailed;
  EXPECT_EQ(pin_verifier_state(*context), VerifierState(vs::NotNeeded{}));
  context->failure.reset();
  context->from_watch = true;
  EXPECT_EQ(pin_verifier_state(*context), VerifierState(vs::NotNeeded{}));
  context->from_watch = false;

  const backup::UpdateState state = backup::read_state(data);
  ASSERT_TRUE(
      backup::write_marker(data, backup::Marker{"0.4.8", backup::RestorePhase::AsideDone, state.seq, {}, {}}).ok());
  EXPECT_EQ(pin_verifier_state(*context), VerifierState(vs::NotNeeded{}));

  // A journal that cannot be read (a folder in its place) proves nothing.
  stdfs::remove(backup::restore_journal_path(data));
  stdfs::create_directories(backup::restore_journal_path(data));
  EXPECT_EQ(pin_verifier_state(*context), VerifierState(vs::Ask{"u-7", 4}));
}

TEST_F(PinCheck, WrongPinsCountDownAndTheFifthWipesTheVerifier) {
  for (std::uint32_t n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    const Screen s = attempt(n == 2 ? "12" : "1111");  // a PIN of another form counts as wrong too
    ASSERT_TRUE(is<screens::Confirm>(s));
    const PinField pin = *std::get<screens::Confirm>(s).pin;
    EXPECT_EQ(pin.error, std::optional<PinError>(PinWrong{5 - n}));
    EXPECT_EQ(pin.filled, 0);
    EXPECT_FALSE(pin.checking);
    EXPECT_EQ(record().failures, n);
    EXPECT_EQ(record().lockedUntilMs, 0);
  }
  EXPECT_TRUE(is<screens::NeedsSignIn>(attempt("1111")));
  EXPECT_TRUE(record_gone());
  EXPECT_EQ(pin_verifier_state(*context), VerifierState(vs::SignInNeeded{}));
}

TEST_F(PinCheck, TheRightPinResetsTheCountAndStartsTheRestore) {
  for (int n = 0; n < 4; ++n) (void)attempt("1111");
  const Screen s = attempt("4321");
  EXPECT_TRUE(is<screens::NoBackup>(s)) << screen_name(s);  // the restore ran: this folder holds no backup
  EXPECT_EQ(context->confirmed_user(), "u-7");
  EXPECT_EQ(record().failures, 0u);
  EXPECT_EQ(record().lockedUntilMs, 0);
}

TEST_F(PinCheck, TheRightPinAsTheFifthAttemptIsStillAccepted) {
  Record r = record();
  r.failures = 4;
  set_record(r);
  EXPECT_TRUE(is<screens::NoBackup>(attempt("4321")));
  EXPECT_EQ(record().failures, 0u);
}

TEST_F(PinCheck, ALockoutIsShownAndCostsNoAttempt) {
  Record r = record();
  r.failures = 6;
  r.lockedUntilMs = now_ms + 90'000;
  set_record(r);
  const Screen s = attempt("4321");
  ASSERT_TRUE(is<screens::Confirm>(s));
  const auto& error = std::get<screens::Confirm>(s).pin->error;
  ASSERT_TRUE(error && std::holds_alternative<PinWaitUntil>(*error));
  EXPECT_EQ(std::get<PinWaitUntil>(*error).until.utc, (backup::UtcTime{(now_ms + 90'000) / 1000, 0}));
  EXPECT_EQ(record(), r);
}

TEST_F(PinCheck, UnusableRecordsLeadToSignIn) {
  // A hash of 31 bytes never matches, not even the right PIN: counted wrong.
  Record r = record();
  r.hash = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==";
  set_record(r);
  const Screen s = attempt("4321");
  ASSERT_TRUE(is<screens::Confirm>(s));
  EXPECT_EQ(std::get<screens::Confirm>(s).pin->error, std::optional<PinError>(PinWrong{4}));

  // A verifier that passes its 30 days during the attempt: deleted by it.
  r.createdAtMs = now_ms - thirty_days + 1;
  set_record(r);
  auto ticks = std::make_shared<std::int64_t>(0);
  context->now_ms = [ticks] { return now_ms + (*ticks)++; };
  EXPECT_TRUE(is<screens::NeedsSignIn>(attempt("4321")));
  EXPECT_TRUE(record_gone());

  // Text that is no record: deleted on the first read.
  ASSERT_TRUE(context->pin_store->set("not json").ok());
  EXPECT_EQ(pin_verifier_state(*context), VerifierState(vs::SignInNeeded{}));
  EXPECT_FALSE(context->pin_store->get()->has_value());
}

}  // namespace
}  // namespace tivra::recovery
