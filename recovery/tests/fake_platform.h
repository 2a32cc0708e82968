// A Platform whose answers a test sets, recording what was asked of it.
#pragma once

#include <chrono>
#include <mutex>
#include <vector>

#include "recovery/src/platform/platform.h"

namespace tivra::recovery::testing {

class FakePlatform : public Platform {
 public:
  std::filesystem::path data;
  std::optional<std::filesystem::path> local;
  std::optional<std::string> installed;
  bool running = false;
  // When false, a till that is running stays running and kill_till answers false.
  bool kill_works = true;
  std::filesystem::path documents;
  Result<void> start_answer;
  // Left empty, it is skipped, as calling an empty std::function throws.
  std::function<void()> on_start;  // runs when the till is started

  std::vector<std::chrono::milliseconds> kill_timeouts;
  std::vector<std::pair<std::uint32_t, std::chrono::milliseconds>> waits;
  int starts = 0;

  std::filesystem::path data_dir() const override { return data; }
  std::optional<std::filesystem::path> local_data_dir() const override { return local; }
  std::optional<std::string> installed_version() const override { return installed; }
  bool till_running() const override { return running; }
  bool kill_till(std::chrono::milliseconds timeout) override {
    kill_timeouts.push_back(timeout);
    if (kill_works) running = false;
    // Answers whether the till is gone, not whether the kill worked: with nothing running it is
    // true even when kill_works is false.
    return !running;
  }
  Result<void> run_installer(const std::filesystem::path&) override { return {}; }
  Result<void> start_till() override {
    // Counted before on_start runs, so the hook already sees this start; the hook also runs when
    // start_answer is a failure.
    ++starts;
    if (on_start) on_start();
    return start_answer;
  }
  bool wait_for_exit(std::uint32_t pid, std::chrono::milliseconds timeout) override {
    // Nothing is waited for: the request is recorded and the process counts as ended at once, so a
    // limit of a minute costs no time.
    waits.emplace_back(pid, timeout);
    return true;
  }
  std::filesystem::path documents_dir() const override { return documents; }
  std::optional<std::filesystem::path> current_exe() const override { return std::nullopt; }
};

}  // namespace tivra::recovery::testing
