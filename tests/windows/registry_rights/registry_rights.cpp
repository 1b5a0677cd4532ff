// registry_rights.cpp: registry-rights.exe deny|allow KEY, where KEY is below
// HKEY_CURRENT_USER: the key made read only for everyone (created when
// missing), or given every right again. Exit 0 when done, 1 when not, 2 for
// a wrong command line. Driven by tests/windows/saver_failed_save_test.sh.
#include <cstring>

#include "registry_rights.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  if (std::strcmp(argv[1], "deny") == 0) return DenyWritingKey(HKEY_CURRENT_USER, argv[2]) ? 0 : 1;
  if (std::strcmp(argv[1], "allow") == 0) return AllowWritingKey(HKEY_CURRENT_USER, argv[2]) ? 0 : 1;
  return 2;
}
