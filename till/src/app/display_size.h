// The display size: the zoom of window "main" in five fixed steps, kept in
// display-size.json in the data folder, restored at every start and
// announced to the pages with "tivra://display-size".
//
// Changes run one at a time on a serial executor of the blocking pool: each
// applies the zoom on the main thread, then stores and saves the size. The
// main thread never waits for that executor (the menu handler only posts to
// it), so the two cannot deadlock.
#pragma once

#include <array>
#include <asio/strand.hpp>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "kernel/app.h"
#include "kernel/dispatcher.h"

namespace tivra::till {

inline constexpr std::array<std::uint32_t, 5> display_sizes = {80, 90, 100, 110, 125};
inline constexpr const char* display_size_file = "display-size.json";
inline constexpr const char* display_size_target = "tivra_pos_lib::display_size";

enum class Step { smaller, larger, reset };

// A size of the table stays; anything else becomes 100.
std::uint32_t normalize_percent(std::uint64_t percent);
// The size after one step from `current` (a size outside the table counts as 100).
std::uint32_t next_size(std::uint32_t current, Step step);
// The zoom factor of a size, clamped to 0.8 .. 1.25.
double zoom_factor(std::uint32_t percent);

// Reads the saved size from `folder`: none when nothing was saved, an error
// with the file system's text or the first 80 characters of a damaged file.
Result<std::optional<std::uint32_t>> read_saved_size(const std::filesystem::path& folder);
// Writes {"percent":N} through display-size.json.partial and a rename.
Result<void> save_size(const std::filesystem::path& folder, std::uint32_t percent);

// The process's current size and the executor that serialises changes:
// made once at start-up and handed to the commands, the menu and the setup.
class DisplaySizeState {
 public:
  explicit DisplaySizeState(asio::thread_pool& pool) : serial_(asio::make_strand(pool)) {}
  std::uint32_t current() const { return current_.load(); }
  void set_current(std::uint32_t percent) { current_.store(percent); }
  asio::strand<asio::thread_pool::executor_type>& serial() { return serial_; }

 private:
  std::atomic<std::uint32_t> current_{100};
  asio::strand<asio::thread_pool::executor_type> serial_;
};

using SharedDisplaySize = std::shared_ptr<DisplaySizeState>;

// One change (set or step), run on the serial executor: apply, store, save,
// then announce. Answers the size applied or the error text.
Result<std::uint32_t> change_display_size(App& app, DisplaySizeState& state, std::optional<std::uint32_t> percent,
                                          std::optional<Step> step);

// The View menu's step: posted to the serial executor; a failure is logged.
void step_display_size_from_menu(App& app, const SharedDisplaySize& state, Step step);

// At start, in the setup step (main thread): read the saved size and apply
// it to window "main"; failures are logged and the till starts at 100.
void restore_display_size(App& app, DisplaySizeState& state);

void register_display_size_commands(CommandTable& table, SharedDisplaySize state);

}  // namespace tivra::till
