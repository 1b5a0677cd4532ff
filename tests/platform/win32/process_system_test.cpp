// process_system_test.cpp: GetVersionExA for both families, the tick counter
// across its wrap, Sleep, and the screen saver state of
// SystemParametersInfoA.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <gtest/gtest.h>
#include <sys/time.h>
#include <windows.h>

#include "win32/process_test_hooks.h"

namespace {

// The tests set or read process-wide state through the hooks, then check what the Win32 calls
// report about it. Tests that change such state end by setting it again: the family to Nt, the
// tick offset to 0, the SIGALRM action to the previous one and the screen saver state to FALSE.
// Tests that share the process rely on this.
TEST(GetVersionExA, ReportsTheFamilyTheHostPlays) {
  struct Case {
    HostWindowsFamily family;
    DWORD platform, major, minor, build;
  } cases[] = {
      {HostWindowsFamily::Nt, VER_PLATFORM_WIN32_NT, 5, 1, 2600},
      {HostWindowsFamily::Windows95, VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0x040A07CEu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.platform);
    SetHostWindowsFamily(c.family);
    OSVERSIONINFOA info;
    // The fill makes an unwritten field fail its comparison. It has to come before the size is
    // set, or it would wipe the size out.
    std::memset(&info, 0xA5, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwOSVersionInfoSize, sizeof info);
    EXPECT_EQ(info.dwPlatformId, c.platform);
    EXPECT_EQ(info.dwMajorVersion, c.major);
    EXPECT_EQ(info.dwMinorVersion, c.minor);
    // For the Windows 95 family the high word repeats the version: 0x040A is 4 and 10, and the low
    // word 0x07CE is 1998.
    EXPECT_EQ(info.dwBuildNumber, c.build);
    EXPECT_STREQ(info.szCSDVersion, "");
  }
  SetHostWindowsFamily(HostWindowsFamily::Nt);
}

TEST(GetVersionExA, RefusesARecordOfAnotherSize) {
  for (DWORD size : {DWORD(0), DWORD(sizeof(OSVERSIONINFOA) - 1), DWORD(sizeof(OSVERSIONINFOA) + 8)}) {
    SCOPED_TRACE(size);
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = size;
    EXPECT_FALSE(GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, 0u);  // untouched
  }
  EXPECT_FALSE(GetVersionExA(nullptr));
}

TEST(GetTickCount, WrapsAndStillCountsByUnsignedDifference) {
  SetTickCountOffset(0);
  // The offset is cleared first so that GetTickCount gives the raw count here. With a raw count of
  // 1000 the sum becomes 0xFFFFFF37, whatever the host's uptime.
  SetTickCountOffset(0xFFFFFFFFu - 200u - GetTickCount());  // 200 ms before the wrap
  const DWORD before = GetTickCount();
  Sleep(250);
  const DWORD after = GetTickCount();
  SetTickCountOffset(0);
  EXPECT_LT(after, before);                // the counter went round
  // If after is 49, 49 - 0xFFFFFF37 modulo 2^32 is 250. The cast keeps the subtraction in 32 bits.
  EXPECT_GE(DWORD(after - before), 250u);  // and the difference is still the time slept
}

volatile sig_atomic_t theAlarms = 0;
void OnAlarm(int) { theAlarms = theAlarms + 1; }

double SecondsNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

TEST(Sleep, SleepsTheWholeTimeThroughASignal) {
  struct sigaction action {}, previous{};
  action.sa_handler = OnAlarm;  // no SA_RESTART: the signal cuts nanosleep short
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);
  itimerval alarm{};
  // This fires after 5 ms, well inside the 40 ms sleep. it_interval stays zero, so there is one
  // alarm.
  alarm.it_value.tv_usec = 5000;
  theAlarms = 0;
  ASSERT_EQ(setitimer(ITIMER_REAL, &alarm, nullptr), 0);
  const double start = SecondsNow();
  Sleep(40);
  const double slept = SecondsNow() - start;
  sigaction(SIGALRM, &previous, nullptr);
  EXPECT_EQ(theAlarms, 1);
  // A Sleep that gave up at the signal would measure about 0.005.
  EXPECT_GE(slept, 0.040);
}

TEST(SystemParametersInfoA, KeepsTheScreenSaverStateAndGivesThePreviousOne) {
  struct Case {
    UINT newState;
    BOOL previous;
    BOOL now;
  } cases[] = {
      {TRUE, FALSE, TRUE},
      {TRUE, TRUE, TRUE},
      {FALSE, TRUE, FALSE},
      {FALSE, FALSE, FALSE},
      {7, FALSE, TRUE},  // any non-zero state means running
      {FALSE, TRUE, FALSE},
  };
  ASSERT_EQ(ScreenSaverRunningState(), FALSE);
  // The rows form a chain: each previous is the now of the row before, so their order matters.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.newState);
    // 0x5A5A is neither TRUE nor FALSE, so a call that does not write the result is noticed.
    BOOL previous = 0x5A5A;
    EXPECT_TRUE(SystemParametersInfoA(SPI_SCREENSAVERRUNNING, c.newState, &previous, 0));
    EXPECT_EQ(previous, c.previous);
    EXPECT_EQ(ScreenSaverRunningState(), c.now);
  }
  EXPECT_TRUE(SystemParametersInfoA(SPI_SCREENSAVERRUNNING, TRUE, nullptr, 0));  // the previous state is optional
  EXPECT_EQ(ScreenSaverRunningState(), TRUE);
  UINT previous = 0x5A5A;
  EXPECT_FALSE(SystemParametersInfoA(SPI_SCREENSAVERRUNNING + 1, FALSE, &previous, 0));
  EXPECT_EQ(previous, 0x5A5Au);
  EXPECT_EQ(ScreenSaverRunningState(), TRUE);
  EXPECT_TRUE(SystemParametersInfoA(SPI_SCREENSAVERRUNNING, FALSE, &previous, 0));
  EXPECT_EQ(previous, UINT(TRUE));
}

}  // namespace
