// The password hooks on their own: loading and releasing the verifier, the
// running-state switch, and the password change, against fake PASSWORD.CPL
// and MPR.DLL in the module table and a registry store of the test's own.
#include "shell_test_support.h"

namespace {

using PasswordHookTest = ShellTest;

// A row sets the system family, the registry value and the library's exports, then states what the
// load must leave behind. The size is kept apart from the value so that a row can store more bytes
// than a DWORD holds; when writeValue is false, neither is used.
struct LoadCase {
  const char* name;
  bool windows95;
  bool writeValue;
  DWORD value;
  DWORD size;            // bytes written
  const HostLibraryEntry* exports;  // PASSWORD.CPL's; null: not offered
  BOOL runningBefore;    // the system's state before the load
  bool verifierHeld;     // afterwards
  BOOL runningAfter;
};

// The first two rows differ only in the value, so a check of the low byte alone would fail on
// 0x100. The rows after them each take away one condition, and losing any one leaves no verifier
// held. Two rows start with the running state TRUE, so that a load which switched it off would
// show.
const LoadCase kLoadCases[] = {
    {"PasswordInForce", true, true, 1, 4, kPasswordCplExports, FALSE, true, TRUE},
    {"AnyNonZeroWord", true, true, 0x100, 4, kPasswordCplExports, FALSE, true, TRUE},
    {"ValueZero", true, true, 0, 4, kPasswordCplExports, FALSE, false, FALSE},
    {"NoValue", true, false, 0, 0, kPasswordCplExports, FALSE, false, FALSE},
    {"ValueLongerThanAWord", true, true, 1, 8, kPasswordCplExports, FALSE, false, FALSE},
    {"NoLibrary", true, true, 1, 4, nullptr, FALSE, false, FALSE},
    // The library is freed again and the running state is left alone.
    {"LibraryWithoutVerifier", true, true, 1, 4, kOtherExports, TRUE, false, TRUE},
    // The NT family reads nothing, loads nothing and never switches.
    {"NtFamily", false, true, 1, 4, kPasswordCplExports, TRUE, false, TRUE},
};

class LoadPasswordHookCases : public PasswordHookTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(LoadPasswordHookCases, HoldsTheVerifierExactlyWhenAPasswordIsInForce) {
  const LoadCase& c = GetParam();
  // Without this call the fixture stands for the NT family, which the last row relies on.
  if (c.windows95) UseWindows95();
  if (c.writeValue) SetUsePassword(c.value, c.size);
  if (c.exports) {
    ASSERT_TRUE(AddHostLibrary("PASSWORD.CPL", {c.exports, 1}));
  }
  // Set directly and just before the load, so that runningAfter measures the load alone.
  SystemParametersInfoA(SPI_SCREENSAVERRUNNING, UINT(c.runningBefore), nullptr, 0);

  LoadPasswordHook();

  // The pointer, the library handle and the module table must agree: a library without the
  // verifier may not stay loaded, and no pointer may outlive its library.
  EXPECT_EQ(theShellState.verifyPassword != nullptr, c.verifierHeld);
  EXPECT_EQ(theShellState.passwordLibrary != nullptr, c.verifierHeld);
  EXPECT_EQ(Loaded("PASSWORD.CPL"), c.verifierHeld);
  EXPECT_EQ(ScreenSaverRunningState(), c.runningAfter);
  if (c.verifierHeld) {
    // Calling through the pointer shows that it leads to the fake, which counts its calls.
    EXPECT_EQ(theShellState.verifyPassword(nullptr), FALSE);
    EXPECT_EQ(theFakes.verifyCalls, 1) << "the entry held is the library's VerifyScreenSavePwd";
  }
}

// The row's name becomes part of the test's name, so GoogleTest needs it to be unique within the
// table and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Rows, LoadPasswordHookCases, testing::ValuesIn(kLoadCases),
                         [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST_F(PasswordHookTest, UnloadFreesTheLibraryAndSwitchesTheRunningStateOff) {
  UsePassword(TRUE);
  LoadPasswordHook();
  ASSERT_TRUE(Loaded("PASSWORD.CPL"));
  ASSERT_EQ(ScreenSaverRunningState(), TRUE);

  UnloadPasswordHook();

  EXPECT_FALSE(Loaded("PASSWORD.CPL"));
  EXPECT_EQ(theShellState.passwordLibrary, nullptr);
  EXPECT_EQ(theShellState.verifyPassword, nullptr);
  EXPECT_EQ(ScreenSaverRunningState(), FALSE);
  UnloadPasswordHook();  // nothing held: nothing to free
  EXPECT_EQ(ScreenSaverRunningState(), FALSE);
}

TEST_F(PasswordHookTest, LoadingTwiceLeavesOneLibraryLoaded) {
  UsePassword(TRUE);
  LoadPasswordHook();
  // If the second load left another reference behind, the single unload below would not empty the
  // module table.
  LoadPasswordHook();
  ASSERT_TRUE(Loaded("PASSWORD.CPL"));
  EXPECT_EQ(ScreenSaverRunningState(), TRUE);

  UnloadPasswordHook();  // one release frees the one reference held

  EXPECT_FALSE(Loaded("PASSWORD.CPL"));
}

TEST_F(PasswordHookTest, RunningSwitchActsOnTheWindows95FamilyOnly) {
  SystemParametersInfoA(SPI_SCREENSAVERRUNNING, FALSE, nullptr, 0);
  SetScreenSaverRunning(TRUE);
  EXPECT_EQ(ScreenSaverRunningState(), FALSE) << "NT family";

  UseWindows95();
  SetScreenSaverRunning(TRUE);
  EXPECT_EQ(ScreenSaverRunningState(), TRUE);
  SetScreenSaverRunning(FALSE);
  EXPECT_EQ(ScreenSaverRunningState(), FALSE);
}

TEST_F(PasswordHookTest, CloseWithoutAPasswordIsAcceptedAndStaysAccepted) {
  UseWindows95();
  // No hook was loaded, so there is no verifier to ask and the close is accepted. closeAccepted
  // then works as a latch: once it is 1, ConfirmClose returns FALSE.
  EXPECT_EQ(ConfirmClose(nullptr), TRUE);
  EXPECT_EQ(theShellState.closeAccepted, 1u);
  EXPECT_EQ(ConfirmClose(nullptr), FALSE) << "already closing: a second request is refused";
  EXPECT_EQ(theShellState.closeAccepted, 1u);
}

struct ChangeCase {
  const char* name;
  const HostLibraryEntry* exports;  // MPR.DLL's; null: not offered
  int calls;
};

// The two rows without a usable entry must end quietly, with nothing called.
const ChangeCase kChangeCases[] = {
    {"SystemChangeDialog", kMprExports, 1},
    {"LibraryWithoutTheEntry", kOtherExports, 0},
    {"NoLibrary", nullptr, 0},
};

class ChangeSaverPasswordCases : public PasswordHookTest, public testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeSaverPasswordCases, CallsTheSystemDialogWhenThereIsOneAndFreesTheLibrary) {
  const ChangeCase& c = GetParam();
  if (c.exports) {
    ASSERT_TRUE(AddHostLibrary("MPR.DLL", {c.exports, 1}));
  }
  // No window stands behind this value; the test checks only that it reaches the dialog unchanged.
  const HWND owner = reinterpret_cast<HWND>(std::uintptr_t{0x00400123});

  ChangeSaverPassword(owner);

  EXPECT_EQ(theFakes.changeCalls, c.calls);
  // Checked for every row, since the library must be released whether or not the entry was found.
  EXPECT_FALSE(Loaded("MPR.DLL"));
  if (c.calls) {
    EXPECT_EQ(theFakes.changeProvider, "SCRSAVE");
    EXPECT_EQ(theFakes.changeOwner, owner);
    EXPECT_EQ(theFakes.changeReserved1, 0u);
    EXPECT_EQ(theFakes.changeReserved2, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ChangeSaverPasswordCases, testing::ValuesIn(kChangeCases),
                         [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

}  // namespace
