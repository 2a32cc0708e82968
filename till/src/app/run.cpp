#include "app/run.h"

#include <cstdio>
#include <cstring>
#include <pthread.h>
#include <string_view>

#include "app/display_size.h"
#include "app/menu_events.h"
#include "app/subsystems.h"
#include "core/log.h"
#include "kernel/app_config.h"
#include "kernel/app_exit.h"
#include "platform/paths.h"
#include "shell/pages.h"
#include "shell/shell.h"

namespace tivra::till {

namespace {

constexpr const char* target = "tivra_pos_lib";
constexpr std::size_t config_stack_bytes = 8 * 1024 * 1024;

struct ConfigThreadResult {
  std::optional<AppContext> context;
};

void* build_context(void* out) {
  auto* result = static_cast<ConfigThreadResult*>(out);
  try {
    result->context = generate_app_context();
  } catch (...) {
    result->context.reset();
  }
  return nullptr;
}

// Builds the configuration on a thread of its own with an 8 MiB stack.
Result<AppContext> build_context_on_own_thread() {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, config_stack_bytes);
  ConfigThreadResult result;
  pthread_t thread;
  const int rc = pthread_create(&thread, &attr, build_context, &result);
  pthread_attr_destroy(&attr);
  if (rc != 0) return error("unable to create thread with 8MiB stack");
  pthread_join(thread, nullptr);
  if (!result.context) return error("the generated application context failed during its creation");
  return std::move(*result.context);
}

struct CommandLine {
  shell::Options shell;
  std::optional<std::string> error;
};

CommandLine parse_command_line(int argc, char** argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--bridge") {
      line.shell.mode = shell::Options::Mode::bridge;
    } else if (arg == "--bridge-port" && has_value) {
      const long port = std::strtol(argv[++i], nullptr, 10);
      if (port < 0 || port > 65535) line.error = "--bridge-port needs a port number";
      line.shell.bridge_port = static_cast<std::uint16_t>(port);
    } else if (arg == "--bridge-info" && has_value) {
      line.shell.bridge_info_file = argv[++i];
    } else if (arg == "--automation") {
      line.shell.automation = true;
    }
    // Other arguments (a later start's, an installer's) are not ours to refuse.
  }
  return line;
}

// A command ended the till: closing every window ends the shell's loop, as
// when the person closes the last one.
void close_every_window(App& app) {
  auto* shell = dynamic_cast<shell::MainLoopShell*>(&app.shell());
  if (shell == nullptr) return;
  for (const auto& label : shell->window_labels())
    if (auto window = shell->shell_window(label)) (void)window->destroy();
}

void start_logging() {
  log::Options options;
  if (auto dir = platform::app_log_dir()) options.folder = *dir;
  if (auto r = log::init(options); !r) log::warn(target, r.error().message());
}

}  // namespace

Result<void> setup_app(App& app, const GuardAnswer& guard, DisplaySizeState& display_size, printing::LogoCache& logos) {
  if (guard.on_setup) guard.on_setup();
  if (guard.second_start) {
    log::warn(target, "another Tivra is still starting; this second start ends");
    log::flush();
    std::exit(0);
  }
  restore_display_size(app, display_size);
  auto data_dir = platform::app_data_dir();
  if (!data_dir) return error("failed to resolve app data directory: no data folder is set");
  if (auto opened = open_logo_cache_for(logos, *data_dir); !opened)
    return error("failed to initialise logo cache: " + opened.error().message());
  return {};
}

int run(int argc, char** argv) {
  const CommandLine line = parse_command_line(argc, argv);
  if (line.error) {
    std::fprintf(stderr, "%s\n", line.error->c_str());
    return exit_failed_start;
  }
  // The configuration is built on a thread of its own with an 8 MiB stack,
  // whatever stack the main thread was given, and before any window exists.
  auto context = build_context_on_own_thread();
  if (!context) {
    std::fprintf(stderr, "%s\n", context.error().message().c_str());
    return exit_failed_start;
  }
  // The start-up guard decides, before anything else touches the data folder,
  // whether a safe update or a restore must run first.
  auto data_dir = platform::app_data_dir();
  const GuardAnswer guard =
      run_start_up_guard(data_dir ? std::optional<std::string>(data_dir->string()) : std::nullopt, *context);
  // A later start brings the running till forward and ends, before it opens
  // a log or a database that the running one holds.
  auto instance = shell::SingleInstance::claim(shell::default_instance_socket());
  if (!instance) {
    std::fprintf(stderr, "the single-instance hand-off failed: %s\n", instance.error().message().c_str());
    return exit_failed_start;
  }
  if ((*instance)->handed_over()) return 0;
  // The log starts only in the one till that goes on running.
  start_logging();
  // The states that commands and hooks share, made once and handed to each
  // that uses them; every command, the SQL plug-in's among them, is in the
  // table before the first page can call one.
  auto runtime = std::make_shared<Runtime>();
  const TillStates states = new_till_states(guard, *runtime);
  CommandTable commands;
  register_commands(commands, states);
  shell::Hooks hooks;
  hooks.offer_print_surfaces = [slot = states.printing.surfaces](std::shared_ptr<printing::PrintSurfaceHost> host) {
    slot->offer(std::move(host));
  };
  hooks.setup = [guard, events = states.events, display_size = states.display_size,
                 logos = states.printing.logos](App& app) {
    // The events of work started from now on reach the pages.
    events->join(app);
    return setup_app(app, guard, *display_size, *logos);
  };
  hooks.on_page_load = [mark = mark_up_once_of(states)](App& app, const std::string& label, bool finished) {
    on_main_page_load(app, label, finished, mark);
  };
  hooks.on_second_instance = [](App& app) { on_second_instance(app); };
  hooks.on_menu_event = [display_size = states.display_size](App& app, const std::string& item) {
    handle_menu_event(app, item, display_size);
  };
  set_app_exit_handler(close_every_window);
  auto ran = shell::run(line.shell, runtime, commands, std::move(hooks), **instance);
  runtime->stop();
  log::flush();
  if (!ran) {
    std::fprintf(stderr, "error while running the application: %s\n", ran.error().message().c_str());
    return exit_failed_start;
  }
  return requested_exit_code().value_or(*ran);
}

}  // namespace tivra::till
