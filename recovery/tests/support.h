// Helpers of the recovery tool's tests: a till's home of its own (APPDATA,
// LOCALAPPDATA and USERPROFILE inside one temporary folder, the registry
// store with them), the installer's record of the installed version, and a
// real run of the built program with its output and exit code.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "backup/tests/test_dirs.h"

namespace tivra::recovery::testing {

namespace stdfs = std::filesystem;
using backup::testing::read;
using backup::testing::write;

class Home {
 public:
  Home();
  ~Home();
  Home(const Home&) = delete;
  Home& operator=(const Home&) = delete;

  stdfs::path root() const { return dir_.path(); }
  stdfs::path roaming() const { return dir_ / "roaming"; }
  stdfs::path data() const { return roaming() / "com.grendlaft.tivra"; }
  stdfs::path recovery() const { return data() / "recovery"; }
  stdfs::path local_data() const { return dir_ / "local" / "com.grendlaft.tivra"; }
  stdfs::path documents() const { return dir_ / "profile" / "Documents"; }
  stdfs::path install() const { return dir_ / "install"; }
  stdfs::path registry() const { return roaming() / "registry"; }

  // The Uninstall key's value, as the installer records it.
  void set_uninstall_value(const std::string& name, const std::string& text) const;
  void set_installed_version(const std::string& version) const { set_uninstall_value("DisplayVersion", version); }

 private:
  backup::testing::TempDir dir_;
};

struct RunResult {
  int exit_code = -1;
  std::string out;
  std::string err;
  std::vector<std::string> out_lines() const;
};

// Runs the built tivra-recovery with these arguments and the test's own
// environment plus `env` (an empty value removes the variable), within a
// time limit of 60 s, in a process namespace of its own.
RunResult run_recovery(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {});

// Runs a tool to its end; fails the test unless it ends with 0.
void run_tool(const std::vector<std::string>& argv);

// Signs `file` as the maker does (its minisign signature beside it, as a
// download leaves it) with a key pair of the test's own, made once in
// `keys`, which the built program trusts through TIVRA_UPDATER_PUBKEY (set
// here).
void sign_as_maker(const stdfs::path& keys, const stdfs::path& file);

// A stand-in program (a copy of sleep) under the given file name, so the
// process list sees it by that name.
stdfs::path copy_sleep_as(const stdfs::path& file);

}  // namespace tivra::recovery::testing
