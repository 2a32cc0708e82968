// The application's configuration, built once at start-up: the package
// identity, the main window and the permissions granted to the pages (see
// lib/permissions.h). Nothing in it changes while the till runs.
#pragma once

#include <cstdint>
#include <string>

namespace tivra::till {

struct WindowConfig {
  std::string label = "main";
  std::string page = "index.html";
  std::string title = "Tivra POS";
  int width = 1280;
  int height = 800;
  std::uint8_t background[3] = {10, 10, 11};
  bool resizable = true;
  bool zoom_hotkeys = false;
  bool drag_drop = true;
};

struct AppContext {
  std::string product_name = "Tivra";
  std::string version = TIVRA_VERSION;
  std::string identifier = "com.grendlaft.tivra";
  std::string description = "Tivra POS Desktop Application";
  std::string package_name = "tivra-pos";
  WindowConfig main_window;
};

// Builds the configuration value.
AppContext generate_app_context();

}  // namespace tivra::till
