// The application's configuration, built once at start-up: the package
// identity, the main window, the updater's settings and the permissions
// granted to the pages (see kernel/permissions.h). Nothing in it changes while
// the till runs.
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

// The updater: the update document on the release host, and the minisign
// public key that every package must be signed with (the base64 text of the
// key file, 152 characters). Both are settings of the build.
struct UpdaterConfig {
  std::string endpoint = TIVRA_UPDATE_ENDPOINT;
  std::string public_key = TIVRA_UPDATER_PUBKEY;
};

struct AppContext {
  std::string product_name = "Tivra";
  std::string version = TIVRA_VERSION;
  std::string identifier = "com.grendlaft.tivra";
  std::string description = "Tivra POS Desktop Application";
  std::string package_name = "tivra-pos";
  WindowConfig main_window;
  UpdaterConfig updater;
};

// Builds the configuration value.
AppContext generate_app_context();

}  // namespace tivra::till
