#include "backup/tests/test_dirs.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <sys/stat.h>

#include "backup/src/copy.h"
#include "backup/src/fs.h"
#include "backup/src/utc_time.h"
#include "platform/crypto.h"

namespace tivra::backup::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tivra-backup-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  ::setenv("APPDATA", (path_ / "appdata").c_str(), 1);
  fs::clear_faults();
  set_utc_clock({});
}

TempDir::~TempDir() {
  fs::clear_faults();
  set_utc_clock({});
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
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
    throw std::runtime_error("cannot read " + file.string());
  return bytes;
}

std::map<std::string, std::string> snapshot_tree(const std::filesystem::path& root) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  if (!std::filesystem::exists(root, ec)) return out;
  for (auto it = std::filesystem::recursive_directory_iterator(root); it != decltype(it)(); ++it) {
    const auto rel = it->path().lexically_relative(root).generic_string();
    if (it->is_symlink()) {
      out[rel] = "-> " + std::filesystem::read_symlink(it->path()).string();
    } else if (it->is_regular_file()) {
      out[rel] = read(it->path());
    } else if (it->is_directory() && std::filesystem::is_empty(it->path())) {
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

TillFixture make_till_fixture(const std::filesystem::path& root) {
  TillFixture f{root / "roaming" / "com.grendlaft.tivra", root / "local" / "EBWebView", root / "Program" / "Tivra",
                root / "Downloads" / "Tivra_0.4.8_x64-setup.exe", root / "outside"};
  write(f.data / "tivra-offline.db", "SQLite format 3 (a few pages)");
  write(f.data / "tivra-offline.db-wal", "wal");
  write(f.data / "tivra-offline.db-shm", "shm");
  write(f.data / "settings.json", "{\"size\": 110}");
  write(f.data / "sub" / "recovery", "a file named recovery, one level down");
  write(f.data / "recovery" / "guard.log", "never saved");
  write(f.data / "backups" / "old" / "manifest.json", "never saved");
  write(f.outside / "secret", "never followed");
  std::filesystem::create_directory_symlink(f.outside, f.data / "link");
  if (::mkfifo((f.data / "pipe").c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
  write(f.webview / "Default" / "Local Storage" / "leveldb" / "000003.log", "local storage");
  write(f.webview / "Default" / "Cache" / "data_0", "cache");
  write(f.webview / "Default" / "Code Cache" / "js" / "index", "code cache");
  write(f.webview / "GPUCache" / "data_1", "gpu");
  write(f.webview / "Local State", "state");
  write(f.install / "tivra.exe", "program");
  write(f.install / "resources" / "fonts.dat", std::string(2 * 1024 * 1024 + 5, 'F'));
  write(f.installer, "installer bytes");
  return f;
}

}  // namespace tivra::backup::testing
