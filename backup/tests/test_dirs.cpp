/*
 * Gives each backup test its own folder and can fill it with a made-up till. TempDir resets the
 * injected file faults and the replaced UTC clock both when it is made and when it goes, so
 * neither reaches the next test. make_till_fixture takes its paths from till_fixture_paths and
 * creates its files with write; snapshot_tree loads file contents with read. On Windows,
 * run_cases_in_child starts the test program again, and child_variable lets that second run see
 * what its parent passed. Helpers that cannot do their work throw, which fails the test that
 * called them.
 */
#include "backup/tests/test_dirs.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>

#include <atomic>
#else
#include <sys/stat.h>
#endif

#include "backup/src/copy.h"
#include "backup/src/fs.h"
#include "backup/src/utc_time.h"
#include "platform/crypto.h"
#include "platform/process.h"

namespace tivra::backup::testing {

#if defined(_WIN32)
// On Windows the folder's name has Arabic letters and spaces, so every
// test also shows that the library's paths reach the system whole. The
// registry is the system's, so APPDATA is left as it is.
TempDir::TempDir() {
  // The process id keeps test programs running at the same time apart, and the counter keeps the
  // folders of one program apart: process 4120 ends its first two names in "4120-0" and "4120-1".
  static std::atomic<unsigned> next{0};
  const std::string number = std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(next++);
  const std::u8string name = u8"\u062f\u0641\u062a\u0631 \u0627\u0644\u0645\u0628\u064a\u0639\u0627\u062a backup " +
                             std::u8string(number.begin(), number.end());
  path_ = std::filesystem::temp_directory_path() / std::filesystem::path(name);
  // Process ids are used again, so a killed run may have left this very name behind;
  // create_directories answers false for a folder that exists, which would throw below.
  std::filesystem::remove_all(path_);
  if (!std::filesystem::create_directories(path_)) throw std::runtime_error("cannot create " + path_.string());
  fs::clear_faults();
  set_utc_clock({});
}
#else
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tivra-backup-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // mkdtemp has written the real name over the X's in place, so the path is taken only after the
  // call.
  path_ = pattern;
  ::setenv("APPDATA", (path_ / "appdata").c_str(), 1);
  fs::clear_faults();
  set_utc_clock({});
}
#endif

TempDir::~TempDir() {
  fs::clear_faults();
  set_utc_clock({});
  // The overload with an error code keeps a failed removal from throwing out of the destructor;
  // the folder then stays behind.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void write(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

// Sized from the file first: the fixture's files go up to a few megabytes,
// and a stream that grows as it reads copies each one several times over.
std::string read(const std::filesystem::path& file) {
  // Opened at the end, so that tellg gives the file's size.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  // A file that became shorter since it was measured fails here instead of returning a tail of
  // zero bytes.
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
    throw std::runtime_error("cannot read " + file.string());
  return bytes;
}

std::map<std::string, std::string> snapshot_tree(const std::filesystem::path& root) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  // A missing root gives the same empty map as an empty one.
  if (!std::filesystem::exists(root, ec)) return out;
  for (auto it = std::filesystem::recursive_directory_iterator(root); it != decltype(it)(); ++it) {
    const auto rel = it->path().lexically_relative(root).generic_string();
    // Links are tested first because is_regular_file and is_directory follow them. A FIFO matches
    // no branch and is left out, as reading it could block.
    if (it->is_symlink()) {
      out[rel] = "-> " + std::filesystem::read_symlink(it->path()).string();
    } else if (it->is_regular_file()) {
      out[rel] = read(it->path());
    } else if (it->is_directory() && std::filesystem::is_empty(it->path())) {
      // Only empty folders get an entry, and the slash tells them from empty files.
      out[rel + "/"] = "";
    }
  }
  return out;
}

std::string sha256_of(std::string_view bytes) {
  platform::crypto::Sha256 digest;
  digest.update(bytes.data(), bytes.size());
  return sha256_hex(*digest.finish());
}

TillFixture till_fixture_paths(const std::filesystem::path& root) {
  // The order must stay that of TillFixture's fields: data, webview, install, installer, outside.
  return {root / "roaming" / "com.grendlaft.tivra", root / "local" / "EBWebView", root / "Program" / "Tivra",
          root / "Downloads" / "Tivra_0.4.8_x64-setup.exe", root / "outside"};
}

TillFixture make_till_fixture(const std::filesystem::path& root) {
  const TillFixture f = till_fixture_paths(root);
  write(f.data / "tivra-offline.db", "SQLite format 3 (a few pages)");
  write(f.data / "tivra-offline.db-wal", "wal");
  write(f.data / "tivra-offline.db-shm", "shm");
  write(f.data / "settings.json", "{\"size\": 110}");
  write(f.data / "sub" / "recovery", "a file named recovery, one level down");
  write(f.data / "recovery" / "guard.log", "never saved");
  write(f.data / "backups" / "old" / "manifest.json", "never saved");
  write(f.outside / "secret", "never followed");
#if !defined(_WIN32)
  // Windows has no FIFO, and links there need a right a shop's user lacks.
  std::filesystem::create_directory_symlink(f.outside, f.data / "link");
  if (::mkfifo((f.data / "pipe").c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
#endif
  write(f.webview / "Default" / "Local Storage" / "leveldb" / "000003.log", "local storage");
  write(f.webview / "Default" / "Cache" / "data_0", "cache");
  write(f.webview / "Default" / "Code Cache" / "js" / "index", "code cache");
  write(f.webview / "GPUCache" / "data_1", "gpu");
  write(f.webview / "Local State", "state");
  write(f.install / "tivra.exe", "program");
  // 2,097,157 bytes: the odd size leaves a partial last block for any copy that works in
  // even-sized blocks.
  write(f.install / "resources" / "fonts.dat", std::string(2 * 1024 * 1024 + 5, 'F'));
  write(f.installer, "installer bytes");
  return f;
}

#if defined(_WIN32)
int run_cases_in_child(std::string_view filter, const std::vector<std::pair<std::string, std::string>>& variables) {
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  auto code = platform::run_to_end(
      {.program = self, .args = {"--gtest_filter=" + std::string(filter)}, .extra_env = variables});
  // Only a failure to run the child throws; a child whose cases fail is reported through the
  // returned code.
  if (!code) throw std::runtime_error(code.error().message());
  return *code;
}

std::optional<std::string> child_variable(std::string_view name) {
  // Widened byte by byte, so the name must be ASCII.
  const std::wstring wide_name(name.begin(), name.end());
  wchar_t value[32768];
  const DWORD n = ::GetEnvironmentVariableW(wide_name.c_str(), value, 32768);
  // Zero covers an empty variable as well as a missing one; a value too long for the buffer makes
  // the call return the size it needs.
  if (n == 0 || n >= 32768) return std::nullopt;
  return std::filesystem::path(std::wstring(value, n)).string();
}
#endif

}  // namespace tivra::backup::testing
