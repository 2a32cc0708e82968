// The program the process tests start. "report <file>": writes its
// arguments (one per line, in brackets), its working folder, the variable
// TIVRA_TEST_EXTRA and whether it was given standard handles, all as UTF-8,
// into <file> through a rename. "sleep": waits a minute. "exit <n>": ends
// with code n.
#include <windows.h>

#include <shellapi.h>

#include <string>

namespace {

std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int n =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring variable(const wchar_t* name) {
  wchar_t value[4096];
  const DWORD n = ::GetEnvironmentVariableW(name, value, 4096);
  return n > 0 && n < 4096 ? std::wstring(value, n) : std::wstring(L"(none)");
}

int report(int argc, wchar_t** argv) {
  std::string text;
  for (int i = 3; i < argc; ++i) text += "[" + utf8(argv[i]) + "]\n";
  wchar_t cwd[MAX_PATH];
  ::GetCurrentDirectoryW(MAX_PATH, cwd);
  text += "cwd=" + utf8(cwd) + "\n";
  text += "extra=" + utf8(variable(L"TIVRA_TEST_EXTRA")) + "\n";
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  text += std::string("stdout=") + (out == nullptr || out == INVALID_HANDLE_VALUE ? "none" : "given") + "\n";
  const std::wstring file = argv[2];
  const std::wstring part = file + L".part";
  const HANDLE f =
      ::CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 3;
  DWORD written = 0;
  ::WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  ::CloseHandle(f);
  return ::MoveFileExW(part.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 4;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 2) return 2;
  const std::wstring mode = argv[1];
  if (mode == L"report" && argc >= 3) return report(argc, argv);
  if (mode == L"sleep") {
    ::Sleep(60'000);
    return 0;
  }
  if (mode == L"exit" && argc >= 3) return std::stoi(argv[2]);
  return 2;
}
