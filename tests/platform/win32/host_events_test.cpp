// host_events_test.cpp: what the host's events become, injected through the
// offscreen window host so they take the real path: input messages and their
// parameters, WM_SETCURSOR, characters, activation, close requests, exposure,
// a foreign parent going away, power events (from the host's thread and
// noted from other threads) and termination signals.
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "window_test_support.h"

namespace {

// The lParam bits of a key message that the table below puts together: the repeat count in the low
// word, bit 29 for Alt held, bit 30 for a key that was down already, bit 31 for a release. Escape
// going up is 1 + bit 30 + bit 31 = 0xC0000001.
constexpr LPARAM kRepeatOne = 1;
constexpr LPARAM kAltBit = LPARAM(1) << 29;
constexpr LPARAM kWasDown = LPARAM(1) << 30;
// Shifted as a DWORD because 1 << 31 does not fit a signed 32-bit int. Where LPARAM is wider the
// value stays positive, so the test compares only the low 32 bits.
constexpr LPARAM kReleased = LPARAM(DWORD(1) << 31);

// [SECTION] Input
struct InputCase {
  const char* name;
  // Gets the host and the window as arguments because the table is built before a test has made
  // either.
  std::function<void(OffscreenWindows&, HWND)> inject;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class InputTest : public HostedWindowTest, public testing::WithParamInterface<InputCase> {};

// Each row injects one event and must get exactly one message out of the queue: the first peek
// takes it, the last one must find nothing.
TEST_P(InputTest, BecomesTheMessageWindowsSends) {
  HWND w = Make(WS_POPUP | WS_VISIBLE, nullptr, RECT{100, 100, 300, 300});
  // A visible window starts out needing paint. Validating it keeps a WM_PAINT from turning up as
  // an extra message in the peeks below.
  ValidateRect(w, nullptr);
  // Wheel messages carry the cursor's screen position, so it is set to a known point. It lies
  // outside the window (100 to 300 each way), so client coordinates could not pass for it.
  Host().SetCursorPosition(POINT{500, 400});
  GetParam().inject(Host(), w);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, w);
  EXPECT_EQ(m.message, GetParam().message) << MessageName(m.message);
  EXPECT_EQ(m.wParam, GetParam().wParam);
  EXPECT_EQ(DWORD(m.lParam), DWORD(GetParam().lParam));
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

// Mouse rows expect client coordinates as injected, so Move gives MAKELPARAM(3, 4) = 0x00040003. A
// wheel row has the keys in the low word of wParam and the signed distance in the high word: one
// notch towards the user is -120 = 0xFF88, with MK_SHIFT 0xFF880004. F10 counts as a system key
// even without Alt.
INSTANTIATE_TEST_SUITE_P(
    WindowEvents, InputTest,
    testing::Values(
        InputCase{"KeyDown", [](OffscreenWindows& h, HWND w) { h.InjectKey(w, 'A', true); }, WM_KEYDOWN, 'A', kRepeatOne},
        InputCase{"KeyRepeat", [](OffscreenWindows& h, HWND w) { h.InjectKey(w, 'A', true, false, true); }, WM_KEYDOWN,
                  'A', kRepeatOne | kWasDown},
        InputCase{"KeyUp", [](OffscreenWindows& h, HWND w) { h.InjectKey(w, VK_ESCAPE, false); }, WM_KEYUP, VK_ESCAPE,
                  kRepeatOne | kWasDown | kReleased},
        InputCase{"AltKeyDown", [](OffscreenWindows& h, HWND w) { h.InjectKey(w, 'X', true, true); }, WM_SYSKEYDOWN,
                  'X', kRepeatOne | kAltBit},
        InputCase{"AltKeyUp", [](OffscreenWindows& h, HWND w) { h.InjectKey(w, 'X', false, true); }, WM_SYSKEYUP, 'X',
                  kRepeatOne | kAltBit | kWasDown | kReleased},
        InputCase{"AltItself", [](OffscreenWindows& h, HWND w) { h.InjectKey(w, VK_MENU, true); }, WM_SYSKEYDOWN,
                  VK_MENU, kRepeatOne},
        InputCase{"F10", [](OffscreenWindows& h, HWND w) { h.InjectKey(w, 0x79, true); }, WM_SYSKEYDOWN, 0x79, kRepeatOne},
        InputCase{"Move", [](OffscreenWindows& h, HWND w) { h.InjectMouseMove(w, POINT{3, 4}, MK_LBUTTON); },
                  WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(3, 4)},
        InputCase{"LeftDown", [](OffscreenWindows& h, HWND w) { h.InjectMouseButton(w, WM_LBUTTONDOWN, POINT{7, 8}, MK_LBUTTON); },
                  WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 8)},
        InputCase{"RightUp", [](OffscreenWindows& h, HWND w) { h.InjectMouseButton(w, WM_RBUTTONUP, POINT{1, 2}); },
                  WM_RBUTTONUP, 0, MAKELPARAM(1, 2)},
        InputCase{"MiddleDown", [](OffscreenWindows& h, HWND w) { h.InjectMouseButton(w, WM_MBUTTONDOWN, POINT{0, 0}, MK_MBUTTON); },
                  WM_MBUTTONDOWN, MK_MBUTTON, 0},
        InputCase{"WheelTowardsTheUser", [](OffscreenWindows& h, HWND w) { h.InjectMouseWheel(w, -1, MK_SHIFT); },
                  WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, -WHEEL_DELTA), MAKELPARAM(500, 400)},  // screen coordinates
        InputCase{"WheelTwoNotchesAway", [](OffscreenWindows& h, HWND w) { h.InjectMouseWheel(w, 2); }, WM_MOUSEWHEEL,
                  MAKEWPARAM(0, 2 * WHEEL_DELTA), MAKELPARAM(500, 400)}),
    [](const testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

// Moves merge only while nothing stands between them: the first three leave one at (3, 3), while
// the one after the button press stays separate. Merging across the press would lose the order of
// move and click.
TEST_F(HostedWindowTest, MouseMessagesAreAnnouncedWithSetCursorAndMovesMerge) {
  HWND w = Make(WS_POPUP, nullptr, RECT{100, 100, 300, 300});
  Host().InjectMouseMove(w, POINT{1, 1});
  Host().InjectMouseMove(w, POINT{2, 2});
  Host().InjectMouseMove(w, POINT{3, 3});  // the three become one, as on Windows
  Host().InjectMouseButton(w, WM_LBUTTONDOWN, POINT{3, 3}, MK_LBUTTON);
  Host().InjectMouseMove(w, POINT{4, 4}, MK_LBUTTON);
  Host().InjectMouseWheel(w, 1);
  // Clearing after the injections drops what creating the window recorded. The injected events
  // must still be to come, which shows that they reach the procedure from the pump and not from
  // inside the Inject calls.
  theRecorder.seen.clear();
  PumpAll();
  const std::vector<Step> expected{
      {0, WM_SETCURSOR}, {0, WM_MOUSEMOVE}, {0, WM_SETCURSOR}, {0, WM_LBUTTONDOWN},
      {0, WM_SETCURSOR}, {0, WM_MOUSEMOVE}, {0, WM_MOUSEWHEEL},  // the wheel does not set the cursor
  };
  EXPECT_EQ(Steps(), expected);
  EXPECT_EQ(theRecorder.seen[0].wParam, reinterpret_cast<WPARAM>(w));
  EXPECT_EQ(theRecorder.seen[0].lParam, MAKELPARAM(1, WM_MOUSEMOVE));  // HTCLIENT, then the mouse message
  EXPECT_EQ(theRecorder.seen[1].lParam, MAKELPARAM(3, 3));
  POINT cursor{};
  GetCursorPos(&cursor);
  // The last move was to client point (4, 4) in a window at (100, 100), hence 104 on the screen;
  // the wheel leaves the cursor where it is.
  EXPECT_EQ(cursor.x, 104);
  EXPECT_EQ(cursor.y, 104);
}

// The host delivers a key and its UTF-8 text separately. TranslateMessage must bring them together
// again as single-byte characters: the bytes C3 A9 become the one character 0xE9.
TEST_F(HostedWindowTest, TranslateMessageTypesTheHostsText) {
  HWND w = Make(WS_POPUP);
  struct Row {
    int key;
    bool alt;
    const char* text;
    UINT character;
    std::vector<WPARAM> characters;
  } rows[] = {
      {'A', false, "a", WM_CHAR, {'a'}},
      {'E', false, "\xC3\xA9", WM_CHAR, {0xE9}},        // e acute: the same in Latin-1
      {'E', false, "\xE2\x82\xAC", WM_CHAR, {'?'}},     // the euro sign has no single byte there
      {'F', true, "f", WM_SYSCHAR, {'f'}},
      {VK_SHIFT, false, "", WM_CHAR, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    Host().InjectKey(w, r.key, true, r.alt);
    if (*r.text) Host().InjectText(w, r.text);
    MSG m;
    ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), 1);
    EXPECT_EQ(m.wParam, WPARAM(r.key));
    // The result says that this was a key message, not that a character came of it: Shift gives
    // TRUE as well and types nothing.
    EXPECT_TRUE(TranslateMessage(&m));
    EXPECT_TRUE(TranslateMessage(&m));  // the second time types nothing more
    std::vector<WPARAM> typed;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      EXPECT_EQ(m.message, r.character);
      typed.push_back(m.wParam);
    }
    EXPECT_EQ(typed, r.characters);
  }
  MSG notKey{w, WM_USER, 0, 0, 0, {}};
  EXPECT_FALSE(TranslateMessage(&notKey));
}

// [SECTION] Activation and the rest
TEST_F(HostedWindowTest, FocusChangesSendActivationMessages) {
  HWND w = Make(WS_POPUP);
  struct Row {
    bool gained;
    std::vector<Step> steps;
    std::vector<WPARAM> wParams;
    HWND foreground;
  } rows[] = {
      {true, {{0, WM_ACTIVATEAPP}, {0, WM_ACTIVATE}, {0, WM_SETFOCUS}}, {TRUE, WA_ACTIVE, 0}, w},
      {false, {{0, WM_ACTIVATE}, {0, WM_ACTIVATEAPP}, {0, WM_KILLFOCUS}}, {WA_INACTIVE, FALSE, 0}, nullptr},
  };
  // The rows share one window and depend on their order: the loss of focus needs the gain before
  // it.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.gained);
    theRecorder.seen.clear();
    Host().InjectFocus(w, r.gained);
    MSG m;
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));  // sent while the host delivered, nothing queued
    EXPECT_EQ(Steps(), r.steps);
    std::vector<WPARAM> wParams;
    for (const Seen& s : theRecorder.seen) wParams.push_back(s.wParam);
    EXPECT_EQ(wParams, r.wParams);
    EXPECT_EQ(GetForegroundWindow(), r.foreground);
  }
}

// Only WM_SYSCOMMAND is the host's doing. DefWindowProc turns SC_CLOSE into WM_CLOSE, and its
// answer to that is to destroy the window, which sends the last two. A procedure that handles
// WM_CLOSE itself can therefore keep its window.
TEST_F(HostedWindowTest, CloseRequestEndsInDestructionThroughDefWindowProc) {
  HWND w = Make(WS_POPUP | WS_VISIBLE);
  // Keeps the first paint out of the exact list of steps below.
  ValidateRect(w, nullptr);
  Host().InjectCloseRequest(w);
  theRecorder.seen.clear();
  PumpAll();
  const std::vector<Step> expected{{0, WM_SYSCOMMAND}, {0, WM_CLOSE}, {0, WM_DESTROY}, {0, WM_NCDESTROY}};
  EXPECT_EQ(Steps(), expected);
  EXPECT_EQ(theRecorder.seen[0].wParam, SC_CLOSE);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(Host().Shown(w), nullptr);
}

// A window manager puts a frame around a top-level window and the client
// area lands inside it, away from where the window was made; or the user
// drags it. Screen points must still come to the right client points.
TEST_F(HostedWindowTest, MovesReportedByTheHostMoveTheWindowAndItsChildren) {
  struct Row {
    const char* name;
    bool reportTheChild;     // the host reports the child (which it never should): nothing happens
    POINT to;
    bool moved;              // WM_MOVE comes, with `to`
    // Always 200 by 150, as made: a move to (101, 120) gives right 101 + 200 = 301 and bottom 120
    // + 150 = 270.
    RECT topRect;            // GetWindowRect of the top-level window afterwards
    // The child sits at (10, 5) in its parent and follows it without a message of its own: 101 +
    // 10 = 111, 120 + 5 = 125.
    POINT childOrigin;       // the child's client origin on the screen afterwards
  } rows[] = {
      {"FramedByAManager", false, {101, 120}, true, {101, 120, 301, 270}, {111, 125}},
      {"PartlyOffTheLeftAndTop", false, {-30, -5}, true, {-30, -5, 170, 145}, {-20, 0}},
      {"WhereItWas", false, {100, 100}, false, {100, 100, 300, 250}, {110, 105}},
      {"AChild", true, {300, 300}, false, {100, 100, 300, 250}, {110, 105}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, RECT{100, 100, 300, 250});
    HWND child = Make(WS_CHILD | WS_VISIBLE, top, RECT{10, 5, 60, 45});
    // Gets the messages of creation and first paint out of the way, so that what is recorded
    // afterwards comes from the reported move.
    PumpAll();
    theRecorder.seen.clear();
    Host().InjectMoved(r.reportTheChild ? child : top, r.to);
    PumpAll();
    const std::vector<Step> moves = r.moved ? std::vector<Step>{{IndexOf(top), WM_MOVE}} : std::vector<Step>{};
    // The messages given to Steps are the ones it leaves out; painting is not what this test is
    // about. The index is looked up because each row makes new windows.
    EXPECT_EQ(Steps({WM_PAINT, WM_ERASEBKGND}), moves);
    if (r.moved) {
      // The GET_ macros read the halves as signed. For x = -30 the low word is 0xFFE2, which
      // LOWORD would give as 65506.
      EXPECT_EQ(GET_X_LPARAM(theRecorder.seen[0].lParam), r.to.x);
      EXPECT_EQ(GET_Y_LPARAM(theRecorder.seen[0].lParam), r.to.y);
    }
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(top, &rect));
    EXPECT_EQ(std::vector<LONG>({rect.left, rect.top, rect.right, rect.bottom}),
              std::vector<LONG>({r.topRect.left, r.topRect.top, r.topRect.right, r.topRect.bottom}));
    ASSERT_TRUE(GetClientRect(top, &rect));
    EXPECT_EQ(std::vector<LONG>({rect.right, rect.bottom}), std::vector<LONG>({200, 150}));  // the size stays
    // A point 20, 30 into the client area where the window now is on the screen.
    POINT point{r.topRect.left + 20, r.topRect.top + 30};
    ASSERT_TRUE(ScreenToClient(top, &point));
    EXPECT_EQ(std::vector<LONG>({point.x, point.y}), std::vector<LONG>({20, 30}));
    POINT origin{0, 0};
    ASSERT_TRUE(ClientToScreen(child, &origin));
    EXPECT_EQ(std::vector<LONG>({origin.x, origin.y}), std::vector<LONG>({r.childOrigin.x, r.childOrigin.y}));
    DestroyWindow(top);
  }
}

// PumpAll returns what was retrieved from the queue, Steps what the procedure saw. WM_ERASEBKGND
// is sent while WM_PAINT is being handled, so it is in the second list only, after the paint.
TEST_F(HostedWindowTest, ExposedWindowIsPaintedOnce) {
  HWND w = Make(WS_POPUP | WS_VISIBLE);
  // The first paint is done here; otherwise the WM_PAINT below could be left over from creation.
  PumpAll();
  theRecorder.seen.clear();
  Host().InjectExposed(w);
  EXPECT_EQ(PumpAll(), std::vector<UINT>({WM_PAINT}));
  EXPECT_EQ(Steps(), std::vector<Step>({{0, WM_PAINT}, {0, WM_ERASEBKGND}}));
}

// The child goes without being asked: no WM_CLOSE comes before WM_DESTROY. The unrelated popup
// shows that just the windows under the lost parent are taken down.
TEST_F(HostedWindowTest, ForeignParentGoneDestroysTheChild) {
  const DWORD parent = Host().AddForeignWindow(RECT{0, 0, 152, 112}, POINT{40, 40});
  HWND preview = Make(WS_CHILD | WS_VISIBLE, reinterpret_cast<HWND>(std::uintptr_t{parent}), RECT{0, 0, 152, 112});
  HWND other = Make(WS_POPUP);
  // Without this the null at the end would prove nothing, as the host might not have shown the
  // window at all.
  ASSERT_NE(Host().Shown(preview), nullptr);
  Host().RemoveForeignWindow(parent);
  theRecorder.seen.clear();
  PumpAll();
  EXPECT_EQ(Steps({WM_PAINT, WM_ERASEBKGND}), std::vector<Step>({{0, WM_DESTROY}, {0, WM_NCDESTROY}}));
  EXPECT_FALSE(IsWindow(preview));
  EXPECT_TRUE(IsWindow(other));
  EXPECT_EQ(Host().Shown(preview), nullptr);
}

// Four windows are made, with indexes 0 to 3, and only the two popups (0 and 3) get the broadcast.
// A child is left out whether its parent is an own window or a foreign one.
TEST_F(HostedWindowTest, PowerEventsArePostedToTopLevelWindows) {
  const DWORD foreign = Host().AddForeignWindow(RECT{0, 0, 10, 10}, POINT{0, 0});
  HWND top = Make(WS_POPUP);
  Make(WS_CHILD, top);
  Make(WS_CHILD, reinterpret_cast<HWND>(std::uintptr_t{foreign}));
  HWND second = Make(WS_POPUP);
  for (bool suspending : {true, false}) {
    Host().InjectPower(suspending);
    std::vector<Step> got;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      got.push_back(Step{IndexOf(m.hwnd), m.message});
      EXPECT_EQ(m.wParam, suspending ? PBT_APMSUSPEND : PBT_APMRESUMEAUTOMATIC);
    }
    EXPECT_EQ(got, std::vector<Step>({{0, WM_POWERBROADCAST}, {IndexOf(second), WM_POWERBROADCAST}}));
  }
}

// [SECTION] Power notes from other threads
struct PowerNotesCase {
  const char* name;
  // Up to sixteen notes are kept until the next retrieval; beyond that wParams is shorter than
  // notes.
  std::vector<bool> notes;      // suspending?, in the order noted
  std::vector<WPARAM> wParams;  // what each top-level window then gets, in order
};

// GoogleTest finds this by argument lookup and prints the case's name in its messages instead of
// the raw bytes.
void PrintTo(const PowerNotesCase& c, std::ostream* os) { *os << c.name; }

constexpr WPARAM kSuspend = PBT_APMSUSPEND;
constexpr WPARAM kResume = PBT_APMRESUMEAUTOMATIC;

std::vector<bool> Suspends(int count) { return std::vector<bool>(std::size_t(count), true); }
// The parentheses matter: with braces the vector would hold the two values count and wParam
// instead of count copies.
std::vector<WPARAM> Repeated(WPARAM wParam, int count) { return std::vector<WPARAM>(std::size_t(count), wParam); }
// Works on its own copy and returns it, so calls nest in the table: Then(Suspends(15), false) is
// sixteen notes, the last a resume.
template <typename T>
std::vector<T> Then(std::vector<T> first, T last) {
  first.push_back(last);
  return first;
}

// A retrieved message as the table compares it: window index, message, wParam.
struct Broadcast {
  int window;
  UINT message;
  WPARAM wParam;
  bool operator==(const Broadcast&) const = default;
};

// MessageName can return null, which must not go into a stream as text. The stream is set back to
// decimal because GoogleTest goes on writing to it.
void PrintTo(const Broadcast& b, std::ostream* os) {
  *os << "{" << b.window << ", " << (MessageName(b.message) ? MessageName(b.message) : "?") << ", 0x" << std::hex
      << b.wParam << std::dec << "}";
}

class PowerNotesTest : public HostedWindowTest, public testing::WithParamInterface<PowerNotesCase> {};

// Notes carry no window: the retrieving thread turns each into one message per top-level window,
// finishing one note before the next. Suspend then resume gives suspend to 0 and 2, then resume to
// 0 and 2.
TEST_P(PowerNotesTest, BecomeBroadcastsAtTheNextRetrieval) {
  HWND top = Make(WS_POPUP);
  Make(WS_CHILD, top);
  HWND second = Make(WS_POPUP);
  std::thread source([] {
    for (bool suspending : GetParam().notes) NoteHostPower(suspending);
  });
  // Joined before the first peek, so all notes are waiting together and the limit on them is
  // really reached.
  source.join();
  std::vector<Broadcast> expected;
  for (WPARAM wParam : GetParam().wParams) {
    expected.push_back(Broadcast{0, WM_POWERBROADCAST, wParam});
    expected.push_back(Broadcast{IndexOf(second), WM_POWERBROADCAST, wParam});
  }
  std::vector<Broadcast> got;
  MSG m;
  // The bound ends the loop should messages keep coming; the longest row needs 16 notes for 2
  // windows = 32.
  for (int n = 0; n < 100 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++n) {
    got.push_back(Broadcast{IndexOf(m.hwnd), m.message, m.wParam});
  }
  EXPECT_EQ(got, expected);
}

// The limit is sixteen. Of 40 suspends and a resume the first fifteen stay and each later note
// overwrites the sixteenth place, so the resume ends up there. Dropping the newest instead would
// leave the windows believing that the machine still sleeps.
INSTANTIATE_TEST_SUITE_P(
    WindowEvents, PowerNotesTest,
    testing::Values(PowerNotesCase{"Suspend", {true}, {kSuspend}},
                    PowerNotesCase{"Resume", {false}, {kResume}},
                    PowerNotesCase{"SleepThenWake", {true, false}, {kSuspend, kResume}},
                    PowerNotesCase{"WakeThenSleepAgain", {false, true}, {kResume, kSuspend}},
                    PowerNotesCase{"TwoSuspendsStayTwo", {true, true}, {kSuspend, kSuspend}},
                    PowerNotesCase{"SixteenAreAllKept", Then(Suspends(15), false), Then(Repeated(kSuspend, 15), kResume)},
                    // One too many: the last note is the one that counts, so it replaces the sixteenth.
                    PowerNotesCase{"TheLastOfABurstIsKept", Then(Suspends(16), false),
                                   Then(Repeated(kSuspend, 15), kResume)},
                    PowerNotesCase{"ALongBurstStillEndsAwake", Then(Suspends(40), false),
                                   Then(Repeated(kSuspend, 15), kResume)}),
    [](const testing::TestParamInfo<PowerNotesCase>& info) { return std::string(info.param.name); });

// Spins until the thread is asleep in the kernel (state S in its stat line):
// in GetMessageA on the offscreen host the only place that sleeps is the
// host's poll() on its wake-up pipe.
void WaitUntilAsleep(pid_t thread) {
  const std::string path = "/proc/self/task/" + std::to_string(thread) + "/stat";
  for (;;) {
    // Opened anew each round, since the kernel writes the text out when it is read. A file that
    // cannot be read or is cut short just leads to another round.
    std::ifstream file(path);
    const std::string stat{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::size_t end = stat.rfind(')');  // the command name may hold spaces and parentheses
    // The state letter follows the closing parenthesis and one blank, hence end + 2.
    if (end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'S') return;
    std::this_thread::yield();
  }
}

// The note is held back until this thread sleeps inside GetMessageA. Noted any earlier it would be
// found before the wait, and the test would pass without a wake-up having happened.
TEST_F(HostedWindowTest, APowerNoteWakesABlockingGetMessage) {
  HWND w = Make(WS_POPUP);
  // Should the wake-up never come, this ends the wait and the test fails
  // instead of hanging; it never fires in a passing run.
  SetTimer(w, 1, 20000, nullptr);
  const DWORD waitsBefore = Host().WaitCount();
  // Taken here because gettid inside the lambda would name the source thread.
  const pid_t waiter = gettid();
  std::thread source([waiter] {
    WaitUntilAsleep(waiter);
    NoteHostPower(true);
  });
  MSG m{};
  const BOOL result = GetMessageA(&m, nullptr, 0, 0);
  source.join();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(m.hwnd, w);
  EXPECT_EQ(m.message, WM_POWERBROADCAST) << MessageName(m.message);
  EXPECT_EQ(m.wParam, kSuspend);
  EXPECT_EQ(Host().WaitCount(), waitsBefore + 1);  // one blocking wait, ended by the note
  KillTimer(w, 1);
}

// Uses the fixture without a host: the note is already there when GetMessageA looks, so it is
// delivered without a wait to wake from.
TEST_F(WindowTest, APowerNoteNeedsNoHost) {
  HWND w = Make(WS_POPUP);
  NoteHostPower(false);
  MSG m;
  ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), 1);
  EXPECT_EQ(m.hwnd, w);
  EXPECT_EQ(m.message, WM_POWERBROADCAST) << MessageName(m.message);
  EXPECT_EQ(m.wParam, kResume);
}

// [SECTION] Termination signals
TEST_F(HostedWindowTest, TerminationSignalsCloseWindowsWithoutAnOwnParent) {
  const DWORD foreign = Host().AddForeignWindow(RECT{0, 0, 10, 10}, POINT{0, 0});
  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    // Starts the window indexes at 0 again for each signal, as the expected steps count on.
    windows_.clear();
    HWND top = Make(WS_POPUP);                                                       // 0
    HWND child = Make(WS_CHILD, top);                                                // 1
    HWND preview = Make(WS_CHILD, reinterpret_cast<HWND>(std::uintptr_t{foreign}));  // 2
    // raise returns after the handler has run on this thread. The recorder is cleared only then,
    // so the closes it shows were delivered by the pump and not by the handler. Without a handler
    // these signals would end the test program.
    raise(signalNumber);
    theRecorder.seen.clear();
    PumpAll();
    EXPECT_EQ(Steps({WM_DESTROY, WM_NCDESTROY}), std::vector<Step>({{0, WM_CLOSE}, {2, WM_CLOSE}}));
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(preview));
  }
}

// The same with no host present: the signal must still surface as a WM_CLOSE from GetMessageA, and
// dispatching that one message destroys the window.
TEST_F(WindowTest, TerminationSignalWorksWithoutAHost) {
  HWND w = Make(WS_POPUP);
  raise(SIGINT);
  theRecorder.seen.clear();
  MSG m;
  ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), 1);
  EXPECT_EQ(m.message, WM_CLOSE);
  DispatchMessageA(&m);
  EXPECT_FALSE(IsWindow(w));
}

}  // namespace
