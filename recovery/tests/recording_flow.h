// A RestoreFlow that records each call with the context it was given and
// answers a set exit code.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "recovery/src/flow_link.h"

namespace tivra::recovery::testing {

// Stands in for the restore flow, so that a test can see which entry point was chosen and with
// what context. The three run methods go through record(), which appends a FlowCall and returns
// the preset answer; the other two return empty results and leave no trace.
struct FlowCall {
  std::string what;  // "window", "automatic", "headless"
  std::optional<Lang> lang;
  OpenReason reason = OpenReason::User;
  std::optional<std::string> detail;
  std::optional<backup::FailureReason> failure;
  bool from_watch = false;
  friend bool operator==(const FlowCall&, const FlowCall&) = default;
};

class RecordingFlow : public RestoreFlow {
 public:
  std::vector<FlowCall> calls;
  int answer = 0;

  FirstScreenFacts first_screen(AppContext&) override { return {}; }
  int run_window(std::optional<Lang> lang, std::shared_ptr<AppContext> c) override {
    return record("window", lang, *c);
  }
  // No language is passed to this entry point, so the call is recorded without one.
  int run_automatic_restore(std::shared_ptr<AppContext> c) override { return record("automatic", std::nullopt, *c); }
  int run_headless_restore(std::shared_ptr<AppContext> c) override { return record("headless", std::nullopt, *c); }
  std::optional<FoundInstaller> fetch_installer(const std::filesystem::path&, const std::string&) override {
    return std::nullopt;
  }

 private:
  // Copies the fields out of the context, so later changes to it do not alter a recorded call.
  int record(const char* what, std::optional<Lang> lang, const AppContext& c) {
    calls.push_back({what, lang, c.open_reason, c.detail, c.failure, c.from_watch});
    return answer;
  }
};

}  // namespace tivra::recovery::testing
