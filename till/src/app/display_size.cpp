/*
 * Turns a request from a command, the View menu or start-up into a zoom of window "main", a stored
 * current size and a saved file. Commands and the menu both reach change_display_size through the
 * strand in DisplaySizeState, so a step starts from the size the previous change left. The zoom
 * comes first and its failure ends the change; saving comes after and its failure is only logged.
 * Start-up applies the saved size without saving or announcing it. A requested size outside the
 * table falls back to 100, while a saved one marks the file as damaged.
 */
#include "app/display_size.h"

#include <algorithm>
#include <asio/co_spawn.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>
#include <fmt/format.h>

#include "core/json_read.h"
#include "core/log.h"
#include "core/utf8.h"
#include "kernel/args.h"
#include "kernel/command_answer.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"

namespace tivra::till {

namespace {

// Compares all 64 bits, so 4294967396 is refused; narrowed to 32 bits first, it would pass as 100.
bool in_table(std::uint64_t percent) {
  return std::find(display_sizes.begin(), display_sizes.end(), percent) != display_sizes.end();
}

// Applies a size to window "main" on the main thread.
Result<void> apply_zoom(App& app, std::uint32_t percent) {
  return app.run_on_main([&app, percent]() -> Result<void> {
    auto window = app.window("main");
    if (!window) return error("the till window is not open");
    return window->set_zoom(zoom_factor(percent));
  });
}

// Returns nothing because the zoom is already on screen: a failed save must not turn the change
// into an error.
void save_or_log(std::uint32_t percent) {
  auto folder = platform::app_data_dir();
  if (!folder) {
    log::error(
        display_size_target,
        fmt::format("display size: {}% is on screen but has nowhere to be saved: no data folder is set", percent));
    return;
  }
  if (auto saved = save_size(*folder, percent); !saved)
    log::error(display_size_target, fmt::format("display size: {}% is on screen but could not be saved: {}", percent,
                                                saved.error().message()));
}

// Reads the `step` argument: a text, or an object whose only key names it.
Step decode_step_arg(const Invoke& invoke) {
  static constexpr const char* expected = "one of `smaller`, `larger`, `reset`";
  const json::Value* v = arg_member(invoke, "step");
  if (v == nullptr) throw_missing_key(invoke, "step");
  std::string name;
  if (v->is_string()) {
    // The object form carries its name as the key with a null value: {"larger":null} means the
    // same as "larger", while {"larger":1}, {} and an object with two keys are refused below.
    name = v->get<std::string>();
  } else if (v->is_object() && v->size() == 1 && v->begin().value().is_null()) {
    name = v->begin().key();
  } else if (v->is_object()) {
    throw ArgError("step", v->size() == 1 ? "invalid type: non-null value, expected unit"
                                          : "invalid value: map, expected map with a single key");
  } else {
    throw ArgError("step", json::invalid_type_text(*v, "value of enum Step"));
  }
  if (name == "smaller") return Step::smaller;
  if (name == "larger") return Step::larger;
  if (name == "reset") return Step::reset;
  throw ArgError("step", fmt::format("unknown variant `{}`, expected {}", name, expected));
}

// Runs one change on the serial executor and hands back its answer.
asio::awaitable<Answer> change_command(App app, SharedDisplaySize state, std::optional<std::uint32_t> percent,
                                       std::optional<Step> step) {
  // The captures live in the closure, not in the coroutine it starts. As a local of
  // change_command, the closure stays in that frame until the co_await below is done, so they
  // remain valid throughout.
  auto run = [app, state, percent, step]() mutable -> asio::awaitable<Answer> {
    auto changed = change_display_size(app, *state, percent, step);
    co_return answer_of(std::move(changed), [](auto percent_now) { return std::to_string(percent_now); });
  };
  co_return co_await asio::co_spawn(state->serial(), run(), asio::use_awaitable);
}

}  // namespace

// There is no rounding to the nearest size: 95 gives 100, and so does 130, not 125.
std::uint32_t normalize_percent(std::uint64_t percent) {
  return in_table(percent) ? static_cast<std::uint32_t>(percent) : 100;
}

// Steps by position in the table, which must therefore stay in ascending order. The ends hold:
// larger from 125 stays 125, and smaller from 80 stays 80. A current size of 105 counts as 100, so
// larger gives 110.
std::uint32_t next_size(std::uint32_t current, Step step) {
  auto it = std::find(display_sizes.begin(), display_sizes.end(), current);
  // The table must keep its 100, or this search too would end past the last entry and be
  // dereferenced below.
  if (it == display_sizes.end()) it = std::find(display_sizes.begin(), display_sizes.end(), 100u);
  switch (step) {
    case Step::smaller:
      return it == display_sizes.begin() ? *it : *(it - 1);
    case Step::larger:
      return it + 1 == display_sizes.end() ? *it : *(it + 1);
    case Step::reset:
      return 100;
  }
  return 100;
}

// Dividing by 100.0 keeps the fraction, so 110 gives 1.1. The limits equal the smallest and
// largest table sizes and change neither.
double zoom_factor(std::uint32_t percent) { return std::clamp(percent / 100.0, 0.8, 1.25); }

Result<std::optional<std::uint32_t>> read_saved_size(const std::filesystem::path& folder) {
  // Tells an absent file, answered with an empty optional, from a failed read, answered with its
  // error.
  bool missing = false;
  auto text = platform::read_file(folder / display_size_file, &missing);
  if (!text) {
    if (missing) return std::optional<std::uint32_t>{};
    return std::move(text).take_error();
  }
  if (!utf8::is_valid(*text)) return error("stream did not contain valid UTF-8");
  const auto damaged = [&] { return error(std::string(utf8::prefix_code_points(*text, 80))); };
  auto parsed = json::parse(*text);
  if (!parsed || !parsed->is_object()) return damaged();
  auto it = parsed->find("percent");
  // The type is tested before the value is read. A negative number, a fraction or a text is
  // damaged, and so is an unsigned number outside the table, such as 95.
  if (it == parsed->end() || !it->is_number_unsigned() || !in_table(it->get<std::uint64_t>())) return damaged();
  return std::optional<std::uint32_t>(static_cast<std::uint32_t>(it->get<std::uint64_t>()));
}

Result<void> save_size(const std::filesystem::path& folder, std::uint32_t percent) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return error(fmt::format("could not create {}: {}", folder.string(), ec.message()));
  // Normalising here keeps the file within what read_saved_size accepts. The doubled braces print
  // as single ones, giving {"percent":110}.
  return platform::write_file_atomic(folder / display_size_file,
                                     fmt::format(R"({{"percent":{}}})", normalize_percent(percent)));
}

Result<std::uint32_t> change_display_size(App& app, DisplaySizeState& state, std::optional<std::uint32_t> percent,
                                          std::optional<Step> step) {
  // A given percent wins over a step; without one, step must be set. Reading the current size and
  // storing the new one are separate operations, hence the serial executor: two larger steps from
  // 100 give 110 and then 125, where overlapping ones could both read 100.
  const std::uint32_t size = percent ? normalize_percent(*percent) : next_size(state.current(), *step);
  // Returning before the store keeps the current size equal to what the window shows.
  if (auto applied = apply_zoom(app, size); !applied) return std::move(applied).take_error();
  state.set_current(size);
  save_or_log(size);
  (void)app.emit("tivra://display-size", std::to_string(size));  // a page that is gone misses it
  return size;
}

void step_display_size_from_menu(App& app, const SharedDisplaySize& state, Step step) {
  // App and state are captured by value because the posted work can run after the menu handler has
  // returned.
  asio::post(state->serial(), [app, state, step]() mutable {
    if (auto r = change_display_size(app, *state, std::nullopt, step); !r)
      log::warn("tivra_pos_lib", "display size: the View menu could not change it: " + r.error().message());
  });
}

void restore_display_size(App& app, DisplaySizeState& state) {
  std::uint32_t size = 100;
  auto folder = platform::app_data_dir();
  auto saved = folder ? read_saved_size(*folder) : Result<std::optional<std::uint32_t>>(error("no data folder is set"));
  if (!saved) {
    log::warn(display_size_target, fmt::format("display size: the saved size could not be read ({}); starting at 100%",
                                               saved.error().message()));
  } else if (saved->has_value()) {
    size = **saved;
  }
  if (auto applied = apply_zoom(app, size); !applied) {
    log::warn(display_size_target,
              fmt::format("display size: {}% could not be applied at start: {}", size, applied.error().message()));
    // The stored size keeps its initial 100, so later steps count from there.
    return;
  }
  state.set_current(size);
  if (size != 100) log::info(display_size_target, fmt::format("display size: {}%, as saved on this till", size));
}

void register_display_size_commands(CommandTable& table, SharedDisplaySize state) {
  table.add_main("display_size_get",
                 [state](App&, const Invoke&) { return Answer::value(std::to_string(state->current())); });
  // Plain lambdas that hand their copy of the state to the coroutine, which
  // keeps it in its own frame: a capture does not outlive the call.
  table.add_task("display_size_set", [state](App app, Invoke invoke) {
    const std::uint32_t percent = decode_u32_arg(invoke, "percent");
    return change_command(std::move(app), state, percent, std::nullopt);
  });
  table.add_task("display_size_step", [state](App app, Invoke invoke) {
    // A bad argument throws here, before any change is queued on the serial executor.
    const Step step = decode_step_arg(invoke);
    return change_command(std::move(app), state, std::nullopt, step);
  });
}

}  // namespace tivra::till
