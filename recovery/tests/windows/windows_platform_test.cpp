// The recovery tool's Windows platform: the installer's records from the
// registry, finding and ending the till (a stand-in copied under the till's
// name into a folder with Arabic letters and spaces), the installer's
// silent run, the till's start from its recorded folder, and the waits.
#include "recovery/src/platform/windows_platform.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "platform/process.h"
#include "platform/registry_values.h"

namespace tivra::recovery {
namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

stdfs::path stand_in() {
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  return stdfs::path(self).parent_path() / "tivra_recovery_stand_in.exe";
}

class WindowsPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string number = std::to_string(::GetCurrentProcessId());
    // The process id and the test's name keep runs and tests apart. The parts are UTF-8 strings
    // because Windows reads a path made from plain chars in the active code page, which may lack
    // these letters.
    folder_ = stdfs::temp_directory_path() /
              stdfs::path(u8"\u0645\u062c\u0644\u062f \u062a\u064a\u0641\u0631\u0627 " +
                          std::u8string(number.begin(), number.end()) + u8" " +
                          std::u8string(reinterpret_cast<const char8_t*>(
                              ::testing::UnitTest::GetInstance()->current_test_info()->name())));
    stdfs::create_directories(folder_);
  }
  void TearDown() override {
    // The tills end first, since Windows does not delete the file of a running program.
    WindowsPlatform(folder_, seams()).kill_till(5s);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tivra");
    // With an error code, a file that is still held does not throw out of TearDown.
    std::error_code ec;
    stdfs::remove_all(folder_, ec);
  }

  // Only the tills started from this test's folder count.
  WindowsPlatformSeams seams() const {
    WindowsPlatformSeams s;
    // The folder is captured by value, so the check does not depend on the fixture.
    s.in_scope = [folder = folder_](const WindowsProcess& p) { return p.executable.parent_path() == folder; };
    return s;
  }

  stdfs::path copy_as(std::string_view name) const {
    const stdfs::path to = folder_ / stdfs::path(std::u8string(name.begin(), name.end()));
    stdfs::copy_file(stand_in(), to, stdfs::copy_options::overwrite_existing);
    return to;
  }

  // Writes to the real hive of the current user, which is why TearDown deletes the Uninstall key:
  // the next test may expect no record.
  void record(std::string_view name, std::string_view text) const {
    ASSERT_TRUE(platform::registry::Store("HKEY_CURRENT_USER").set_string(uninstall_key, name, text).ok());
  }

  // Waits up to about 10 seconds (200 rounds of 50 ms), then checks one last time after the final
  // pause. A new process may take a moment to show in the list.
  bool eventually(const std::function<bool()>& done) const {
    for (int i = 0; i < 200; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(50ms);
    }
    return done();
  }

  stdfs::path folder_;
};

TEST_F(WindowsPlatformTest, TheInstallersRecordsComeFromTheUninstallKey) {
  WindowsPlatform p(folder_, seams());
  EXPECT_FALSE(p.installed_version().has_value());
  // Blanks, a tab and quotes around the version must not reach the caller.
  record("DisplayVersion", "  \"0.4.9\"\t");
  EXPECT_EQ(p.installed_version(), "0.4.9");
  record("DisplayVersion", "   ");
  EXPECT_FALSE(p.installed_version().has_value()) << "a blank record is no version";
  EXPECT_EQ(p.current_exe().value_or("").filename(), "tivra_recovery_platform_tests.exe");
}

TEST_F(WindowsPlatformTest, FindsAndEndsTheTillAndWaitsForItsEnd) {
  WindowsPlatform p(folder_, seams());
  EXPECT_FALSE(p.till_running());
  const auto till = copy_as("Tivra.exe");
  auto pid = platform::start_detached({.program = till, .args = {"run"}});
  ASSERT_TRUE(pid.ok()) << pid.error().message();
  ASSERT_TRUE(eventually([&] { return p.till_running(); }));
  const auto found = p.find_till_processes();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].pid, static_cast<std::uint32_t>(*pid));
  EXPECT_EQ(found[0].executable, till);
  // Running out of time answers false, which also shows that the till is still alive before
  // kill_till.
  EXPECT_FALSE(p.wait_for_exit(found[0].pid, 400ms));
  EXPECT_TRUE(p.kill_till(10s));
  EXPECT_TRUE(p.wait_for_exit(found[0].pid, 10s));
  EXPECT_FALSE(p.till_running());
}

TEST_F(WindowsPlatformTest, OnlyATillAsListedIsEnded) {
  const auto other = copy_as("helper.exe");
  auto pid = platform::start_detached({.program = other, .args = {"run"}});
  ASSERT_TRUE(pid.ok());
  WindowsPlatform p(folder_, seams());
  const auto listed = [&]() -> std::optional<WindowsProcess> {
    for (const auto& proc : list_windows_processes())
      if (proc.pid == static_cast<std::uint32_t>(*pid)) return proc;
    return std::nullopt;
  };
  ASSERT_TRUE(eventually([&] { return listed().has_value(); }));
  EXPECT_FALSE(p.till_running()) << "no till by its name";
  // A true listing is altered step by step, first the name and then the path as well, while the
  // process stays helper.exe. Each try must be refused, since end_windows_till goes by the running
  // image.
  WindowsProcess pretend = *listed();
  EXPECT_FALSE(end_windows_till(pretend)) << "not a till's image";
  pretend.name = "tivra.exe";
  EXPECT_FALSE(end_windows_till(pretend)) << "what runs is checked, not what was listed";
  pretend = *listed();
  pretend.executable = folder_ / "tivra.exe";
  pretend.name = "tivra.exe";
  EXPECT_FALSE(end_windows_till(pretend));
  EXPECT_TRUE(windows_process_alive(static_cast<std::uint32_t>(*pid)));
  // kill_till passes over this process, as it is no till by name, so the test ends it itself;
  // otherwise it would hold its file in the folder that TearDown removes.
  auto process = ::OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(*pid));
  ::TerminateProcess(process, 0);
  ::CloseHandle(process);
}

TEST_F(WindowsPlatformTest, TheInstallerRunsSilentlyAndTheTillStartsFromItsFolder) {
  WindowsPlatform p(folder_, seams());
  const auto installer = copy_as("Tivra_0.4.8_x64-setup.exe");
  EXPECT_TRUE(p.run_installer(installer).ok());
  EXPECT_FALSE(p.run_installer(folder_ / "missing-setup.exe").ok());

  copy_as("tivra-pos.exe");
  // The folder is recorded in quotes, which start_till has to take off before it joins the
  // program's name to it.
  record("InstallLocation", "\"" + folder_.string() + "\"");
  record("MainBinaryName", "tivra-pos.exe");
  ASSERT_TRUE(p.start_till().ok());
  ASSERT_TRUE(eventually([&] { return p.till_running(); }));
  EXPECT_EQ(p.find_till_processes().at(0).name, "tivra-pos.exe");
  EXPECT_TRUE(p.kill_till(10s));
}

}  // namespace
}  // namespace tivra::recovery
