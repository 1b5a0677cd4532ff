// process_module_test.cpp: the module table: what LoadLibraryA offers, the
// reference count, GetModuleHandleA and GetProcAddress.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include <windows.h>

#include "win32/module_table.h"
#include "win32/process_test_hooks.h"

namespace {

// Exercises the host's module table from both sides: fake entry arrays go in through
// AddHostLibrary, then LoadLibraryA, GetModuleHandleA, GetProcAddress and FreeLibrary are called
// as a program would call them. The ModuleTable tests find both fakes already on offer, while the
// ModuleTableOfTheHost tests start from a table without them. The table outlives a single test, so
// whatever a test offers has to be withdrawn before the next one runs.
BOOL WINAPI FakeVerifyScreenSavePwd(HWND) { return TRUE; }
void WINAPI FakePwdChangePasswordA(LPCSTR, HWND, DWORD, DWORD) {}

const HostLibraryEntry kPasswordEntries[] = {HostExport("VerifyScreenSavePwd", &FakeVerifyScreenSavePwd)};
const HostLibraryEntry kMprEntries[] = {HostExport("PwdChangePasswordA", &FakePwdChangePasswordA)};

// As a caller casts an entry back to its type.
template <class Function>
Function* EntryAs(FARPROC entry) {
  // The step through void (*)() keeps GCC's -Wcast-function-type quiet, which lets that type
  // convert to and from other function pointers. The result may be called only when Function is
  // the entry's real type.
  return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(entry));
}

// Each test offers its fakes and withdraws them, so no test sees another's.
class ModuleTable : public testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT here skips the test body, but GoogleTest still runs TearDown.
    ASSERT_TRUE(AddHostLibrary("PASSWORD.CPL", kPasswordEntries));
    ASSERT_TRUE(AddHostLibrary("MPR.DLL", kMprEntries));
  }
  void TearDown() override {
    // The results go unchecked: RemoveHostLibrary answers false for a library not on offer, as
    // after a SetUp that stopped early.
    RemoveHostLibrary("PASSWORD.CPL");
    RemoveHostLibrary("MPR.DLL");
  }
};

TEST(ModuleTableOfTheHost, OffersNoneOfTheSaversOptionalLibraries) {
  for (LPCSTR name : {"PASSWORD.CPL", "MPR.DLL", "IMM32.DLL", "imm32", "KERNEL32.DLL"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(LoadLibraryA(name), nullptr);
    EXPECT_EQ(GetModuleHandleA(name), nullptr);
  }
  // Null is no library name here, though GetModuleHandleA takes it to mean the program.
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
}

TEST(ModuleTableOfTheHost, NamesTheProgramItselfWithoutLoadingAnything) {
  EXPECT_EQ(GetModuleHandleA(nullptr), HostInstanceHandle());
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(HostInstanceHandle()), kHostInstanceValue);
  EXPECT_EQ(GetProcAddress(GetModuleHandleA(nullptr), "WinMain"), nullptr);
  // The program's own handle holds no counted reference, so there is nothing to release.
  EXPECT_FALSE(FreeLibrary(GetModuleHandleA(nullptr)));
}

TEST_F(ModuleTable, MatchesNamesAsWindowsMatchesModuleNames) {
  struct Case {
    LPCSTR name;
    LPCSTR offered;  // the library it names, or null
  } cases[] = {
      {"PASSWORD.CPL", "PASSWORD.CPL"},
      {"password.cpl", "PASSWORD.CPL"},
      {"PASSWORD", nullptr},  // no extension means .DLL
      {"MPR.DLL", "MPR.DLL"},
      {"mpr", "MPR.DLL"},
      {"Mpr.Dll", "MPR.DLL"},
      {"MPR.", nullptr},      // a trailing dot: no extension, and none added
      {"MPR.DLL.", "MPR.DLL"},
      {"C:\\WINDOWS\\SYSTEM\\MPR.DLL", nullptr},  // never a file: no directories
      {"C:\\WINDOWS\\SYSTEM32\\MPR.DLL", "MPR.DLL"},  // but the system directory is the table
      {"c:\\windows\\system32\\password.cpl", "PASSWORD.CPL"},
      {"C:\\WINDOWS\\SYSTEM32\\SUB\\MPR.DLL", nullptr},
      {"C:\\WINDOWS\\SYSTEM32MPR.DLL", nullptr},
      {"D:\\PLANTED\\PASSWORD.CPL", nullptr},
      {"./MPR.DLL", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HMODULE library = LoadLibraryA(c.name);
    if (c.offered == nullptr) {
      EXPECT_EQ(library, nullptr);
      continue;
    }
    ASSERT_NE(library, nullptr);
    // Looking the library up by its plain name shows which one was matched, not merely that
    // something loaded.
    EXPECT_EQ(library, GetModuleHandleA(c.offered));
    // Gives the reference back so that each case starts with the library unloaded.
    EXPECT_TRUE(FreeLibrary(library));
  }
}

TEST(ModuleTableOfTheHost, ReportsTheSystemDirectoryItsNamesLiveIn) {
  char small[4] = "xyz";
  // The size needed counts the terminating null, the length returned on success does not: for a
  // directory of 19 characters, needed is 20 and the second call returns 19.
  const UINT needed = GetSystemDirectoryA(small, sizeof small);
  EXPECT_STREQ(small, "xyz");  // too small: untouched, the size needed comes back
  std::vector<char> buffer(needed);
  EXPECT_EQ(GetSystemDirectoryA(buffer.data(), needed), needed - 1);
  EXPECT_EQ(std::strlen(buffer.data()), needed - 1);
  const std::string path = std::string(buffer.data()) + "\\MPR.DLL";
  ASSERT_TRUE(AddHostLibrary("MPR.DLL", kMprEntries));
  const HMODULE library = LoadLibraryA(path.c_str());
  // EXPECT rather than ASSERT, so that a failure still reaches RemoveHostLibrary; without the
  // fixture nothing else withdraws the library.
  EXPECT_NE(library, nullptr);
  EXPECT_TRUE(FreeLibrary(library));
  RemoveHostLibrary("MPR.DLL");
}

TEST_F(ModuleTable, CountsReferencesAndUnloadsAtTheLast) {
  EXPECT_EQ(GetModuleHandleA("PASSWORD.CPL"), nullptr);  // offered, but not loaded
  const HMODULE first = LoadLibraryA("PASSWORD.CPL");
  ASSERT_NE(first, nullptr);
  // The count for PASSWORD.CPL is now 2. The first FreeLibrary leaves 1 and the handle still
  // works; the second leaves 0 and the handle is dead.
  EXPECT_EQ(LoadLibraryA("password.cpl"), first);
  // This reference to MPR.DLL is kept in no variable; the last line of the test finds the handle
  // again to release it.
  EXPECT_NE(LoadLibraryA("MPR.DLL"), first);
  EXPECT_EQ(GetModuleHandleA("PASSWORD.CPL"), first);  // does not count
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(GetModuleHandleA("PASSWORD.CPL"), first);
  EXPECT_NE(GetProcAddress(first, "VerifyScreenSavePwd"), nullptr);
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(GetModuleHandleA("PASSWORD.CPL"), nullptr);
  EXPECT_EQ(GetProcAddress(first, "VerifyScreenSavePwd"), nullptr);
  EXPECT_FALSE(FreeLibrary(first));
  EXPECT_NE(GetModuleHandleA("MPR.DLL"), nullptr);  // the other library is still loaded
  EXPECT_TRUE(FreeLibrary(GetModuleHandleA("MPR.DLL")));
}

TEST_F(ModuleTable, GivesTheOfferedEntriesByExactName) {
  const HMODULE password = LoadLibraryA("PASSWORD.CPL");
  const HMODULE mpr = LoadLibraryA("MPR.DLL");
  ASSERT_TRUE(password && mpr);
  const auto verify = EntryAs<BOOL WINAPI(HWND)>(GetProcAddress(password, "VerifyScreenSavePwd"));
  // Comparing addresses shows that the table hands out the offered function itself, not a wrapper.
  ASSERT_EQ(verify, &FakeVerifyScreenSavePwd);
  EXPECT_TRUE(verify(nullptr));
  EXPECT_EQ(EntryAs<void WINAPI(LPCSTR, HWND, DWORD, DWORD)>(GetProcAddress(mpr, "PwdChangePasswordA")),
            &FakePwdChangePasswordA);
  struct Case {
    HMODULE module;
    LPCSTR name;
  } missing[] = {
      {password, "verifyscreensavepwd"},  // entry names keep their case
      {password, "PwdChangePasswordA"},   // another library's entry
      {mpr, "PwdChangePasswordW"},
      {mpr, ""},
      {mpr, nullptr},
      {mpr, reinterpret_cast<LPCSTR>(std::uintptr_t(1))},  // an ordinal
      {nullptr, "PwdChangePasswordA"},
      {reinterpret_cast<HMODULE>(std::uintptr_t(0x10000001)), "PwdChangePasswordA"},
  };
  for (const Case& c : missing) {
    // Null and the ordinal 1 point at no text, so they must not be traced as strings. Ordinals fit
    // in 16 bits, hence the bound 0xFFFF.
    SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(c.name) > 0xFFFF ? c.name : "ordinal or null");
    EXPECT_EQ(GetProcAddress(c.module, c.name), nullptr);
  }
  EXPECT_TRUE(FreeLibrary(password));
  EXPECT_TRUE(FreeLibrary(mpr));
}

TEST_F(ModuleTable, AWithdrawnLibraryLeavesOnlyDeadHandles) {
  const HMODULE old = LoadLibraryA("MPR.DLL");
  ASSERT_NE(old, nullptr);
  // The name gains .DLL and is compared without case, so "mpr" clashes with MPR.DLL.
  EXPECT_FALSE(AddHostLibrary("mpr", kMprEntries));  // already offered under that name
  // Withdrawal succeeds although a reference is still held, and the handle dies without a
  // FreeLibrary.
  ASSERT_TRUE(RemoveHostLibrary("MPR.DLL"));
  EXPECT_FALSE(RemoveHostLibrary("MPR.DLL"));
  EXPECT_EQ(LoadLibraryA("MPR.DLL"), nullptr);
  EXPECT_EQ(GetProcAddress(old, "PwdChangePasswordA"), nullptr);
  // Offered again, it takes the same slot under a new handle.
  ASSERT_TRUE(AddHostLibrary("MPR.DLL", kMprEntries));
  const HMODULE again = LoadLibraryA("MPR.DLL");
  EXPECT_NE(again, nullptr);
  EXPECT_NE(again, old);
  EXPECT_EQ(GetProcAddress(old, "PwdChangePasswordA"), nullptr);
  // The stale handle must not touch the count of the new load; the FreeLibrary that follows
  // succeeds only if that reference is still there.
  EXPECT_FALSE(FreeLibrary(old));
  EXPECT_TRUE(FreeLibrary(again));
}

}  // namespace
