// The stand-in the Windows platform's tests start, copied under the till's
// or an installer's name: "/S" (an installer's silent run) ends with 0 when
// the restore variable is set and 5 otherwise; anything else waits a
// minute, as a running till does.
#include <windows.h>

#include <cstring>

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "/S") == 0) {
    char value[8];
    const DWORD n = ::GetEnvironmentVariableA("TIVRA_RECOVERY_RESTORE", value, sizeof value);
    return n == 1 && value[0] == '1' ? 0 : 5;
  }
  ::Sleep(60'000);
  return 0;
}
