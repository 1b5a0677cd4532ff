// options_store.cpp: the options record read from and written to the
// current user's registry, whole, as the raw bytes of one binary value.
//
// A load changes only the bytes the stored value supplies: a missing key or
// value changes nothing, a short value replaces the record's first bytes, a
// value of another type is taken byte for byte. A value longer than the
// record makes the query fail with ERROR_MORE_DATA, and what the buffer then
// holds is not defined, so the query goes into a copy and only a successful
// one reaches the record: a long value leaves it as it was.
//
// A store reports the first registry call that failed, so that the dialog
// can tell the user why nothing was saved.
//
// Depends on: the registry services (RegOpenKeyExA, RegQueryValueExA,
// RegCreateKeyExA, RegSetValueExA, RegFlushKey, RegCloseKey).
// Not here: checking the contents; the readers of each field decide what an
// odd value means.
#include "saver/options_store.h"

#include <cstring>

namespace {

constexpr char DesktopKey[] = "Control Panel\\Desktop";
constexpr char SaverKeyPrefix[] = "\\ScreenSaver.";
constexpr char SaverName[] = "Zibe";
constexpr char OptionsValue[] = "Options";
constexpr DWORD SubkeyLength = 80;  // the zero-filled buffer the subkey is built in

using SubkeyText = char[SubkeyLength];

// "Control Panel\Desktop\ScreenSaver.Zibe".
void BuildSubkey(SubkeyText& subkey) {
  std::memset(subkey, 0, sizeof subkey);
  std::strcat(subkey, DesktopKey);
  std::strcat(subkey, SaverKeyPrefix);
  std::strcat(subkey, SaverName);
}

}  // namespace

void LoadSaverOptions(SaverOptions& options) {
  SubkeyText subkey;
  BuildSubkey(subkey);
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;

  SaverOptions stored = options;  // bytes the value does not supply keep the record's
  DWORD type = 0;                 // not looked at: any type's bytes are taken as they are
  DWORD size = sizeof stored;
  const LONG queried = RegQueryValueExA(key, OptionsValue, nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size);
  RegCloseKey(key);

  if (queried != ERROR_SUCCESS) return;  // absent, or longer than the record
  std::memcpy(&options, &stored, size < sizeof stored ? size : sizeof stored);
}

HRESULT StoreSaverOptions(const SaverOptions& options) {
  SubkeyText subkey;
  BuildSubkey(subkey);
  char noClass[] = "";
  HKEY key = nullptr;
  DWORD disposition = 0;
  LONG result = RegCreateKeyExA(HKEY_CURRENT_USER, subkey, 0, noClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                nullptr, &key, &disposition);
  if (result != ERROR_SUCCESS) return HRESULT_FROM_WIN32(result);  // nothing written

  // A failed write is reported too, with its reason: the user was once told
  // of success when nothing had been stored.
  result = RegSetValueExA(key, OptionsValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&options), sizeof options);
  const LONG flushed = RegFlushKey(key);
  if (result == ERROR_SUCCESS) result = flushed;
  RegCloseKey(key);
  return HRESULT_FROM_WIN32(result);
}
