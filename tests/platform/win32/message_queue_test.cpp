// message_queue_test.cpp: what comes out of the queue and when: retrieval
// order, posted against sent, timers (0 ms, fairness, removal by filter),
// filters, WM_QUIT, nested loops, and how GetMessageA waits.
#include <functional>

#include "window_test_support.h"

namespace {

// [SECTION] Order
struct OrderCase {
  const char* name;
  // Fills the queue of the window it is given; nothing is retrieved until it returns.
  std::function<void(HWND)> setUp;
  std::vector<UINT> expected;  // the first messages retrieved, in order
};

class OrderTest : public WindowTest, public testing::WithParamInterface<OrderCase> {};

// Pumps exactly as many messages as the case expects. The limit is needed because a 0 ms timer is
// due again at once and the queue would never run empty.
TEST_P(OrderTest, RetrievalFollowsWindowsOrder) {
  HWND w = Make(WS_POPUP);
  GetParam().setUp(w);
  EXPECT_EQ(PumpAll(int(GetParam().expected.size())), GetParam().expected);
  // Simply fails for the cases that set no timer.
  KillTimer(w, 1);
}

// Reports the key through the host's entry point directly, since these tests run without a host.
void Input(HWND w) { HostKey(w, 'K', true, false, false); }
void Post(HWND w) { PostMessageA(w, WM_USER, 0, 0); }
// Queues nothing: WM_PAINT is made up at retrieval for as long as the window has an invalid area.
void Paint(HWND w) { ShowWindow(w, SW_SHOW); }
void Timer(HWND w) { SetTimer(w, 1, 0, nullptr); }
void Quit(HWND) { PostQuitMessage(0); }

// The order under test is posted messages, WM_QUIT, input, paint, timers. Timer cases list
// WM_TIMER last, and more than once where they show that a 0 ms timer comes back on every pass.
INSTANTIATE_TEST_SUITE_P(
    WindowSources, OrderTest,
    testing::Values(
        // Set up in the reverse of the retrieval order, so arrival order cannot explain the result.
        OrderCase{"Everything",
                  [](HWND w) { Timer(w); Paint(w); Input(w); Quit(w); Post(w); },
                  {WM_USER, WM_QUIT, WM_KEYDOWN, WM_PAINT, WM_TIMER, WM_TIMER}},
        OrderCase{"PostedBeforeEarlierInput", [](HWND w) { Input(w); Post(w); }, {WM_USER, WM_KEYDOWN}},
        OrderCase{"PaintBeforeTimer", [](HWND w) { Timer(w); Paint(w); }, {WM_PAINT, WM_TIMER}},
        OrderCase{"QuitNotHeldBackByAZeroTimer", [](HWND w) { Timer(w); Quit(w); }, {WM_QUIT, WM_TIMER}},
        OrderCase{"ZeroTimerOnEveryPass", [](HWND w) { Timer(w); }, {WM_TIMER, WM_TIMER, WM_TIMER, WM_TIMER}},
        OrderCase{"PostedInPostingOrder",
                  [](HWND w) {
                    // Neither ascending nor descending, so sorting by number or reversing the list
                    // could not give the expected order.
                    PostMessageA(w, WM_USER + 2, 0, 0);
                    PostMessageA(w, WM_USER + 1, 0, 0);
                    PostMessageA(w, WM_USER + 3, 0, 0);
                  },
                  {WM_USER + 2, WM_USER + 1, WM_USER + 3}}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

TEST_F(WindowTest, PostedComesLaterSentAtOnce) {
  HWND w = Make();
  // The handler puts the window procedure's result in r and returns true for messages it has
  // answered itself.
  theRecorder.handler = [](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
    r = 77;
    return m == WM_USER || m == WM_USER + 1;
  };
  theRecorder.seen.clear();
  EXPECT_TRUE(PostMessageA(w, WM_USER, 1, 2));
  // Posting must not call the window procedure; the call happens only in DispatchMessageA below.
  EXPECT_TRUE(theRecorder.seen.empty());
  EXPECT_EQ(SendMessageA(w, WM_USER + 1, 0, 0), 77);
  EXPECT_EQ(Steps(), std::vector<Step>({{0, WM_USER + 1}}));
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, w);
  EXPECT_EQ(m.wParam, 1u);
  EXPECT_EQ(m.lParam, 2);
  EXPECT_EQ(DispatchMessageA(&m), 77);
  EXPECT_EQ(Steps(), std::vector<Step>({{0, WM_USER + 1}, {0, WM_USER}}));
  // Nowhere to go: another program's window, a stale handle.
  const HWND foreign = reinterpret_cast<HWND>(std::uintptr_t{0x00400001});
  EXPECT_EQ(SendMessageA(foreign, WM_USER, 0, 0), 0);
  EXPECT_FALSE(PostMessageA(foreign, WM_USER, 0, 0));
  DestroyWindow(w);
  EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 0);
  EXPECT_FALSE(PostMessageA(w, WM_USER, 0, 0));
}

// [SECTION] Timers
TEST_F(WindowTest, ZeroTimersTakeTurnsAndNoneIsStarved) {
  HWND a = Make(), b = Make();
  SetTimer(a, 1, 0, nullptr);
  SetTimer(b, 2, 0, nullptr);
  std::vector<WPARAM> ids;
  MSG m;
  // Retrieves without dispatching, since a timer's turn depends on retrieval alone. The bound of
  // six ends the loop, which two 0 ms timers would keep going forever.
  for (int i = 0; i < 6 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++i) ids.push_back(m.wParam);
  EXPECT_EQ(ids, std::vector<WPARAM>({1, 2, 1, 2, 1, 2}));
}

TEST_F(WindowTest, TimerThatIsNotDueGivesNothing) {
  HWND w = Make();
  // One hour, far longer than the test runs.
  SetTimer(w, 1, 3600 * 1000, nullptr);
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

struct TimerRemovalCase {
  const char* name;
  UINT interval;        // of the window's own timer
  int removedExpected;  // by the two filtered PeekMessageA calls
};

class TimerRemovalTest : public WindowTest, public testing::WithParamInterface<TimerRemovalCase> {};

// The saver's two PeekMessageA(window, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD)
// before its password dialog: timer messages of that window only, at most two.
TEST_P(TimerRemovalTest, TwoFilteredPeeksRemoveOnlyTimerMessagesOfTheWindow) {
  HWND w = Make(WS_POPUP | WS_VISIBLE);  // with a pending paint
  HWND other = Make();
  SetTimer(w, 1, GetParam().interval, nullptr);
  // Due at every look, so the filtered peeks must pass over it. It also supplies the WM_TIMER at
  // the end of the list below when the window's own timer is an hour away.
  SetTimer(other, 2, 0, nullptr);
  PostMessageA(w, WM_USER, 0, 0);
  HostKey(w, 'K', true, false, false);
  int removed = 0;
  MSG m;
  for (int i = 0; i < 2; ++i) {
    if (PeekMessageA(&m, w, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD)) {
      EXPECT_EQ(m.message, WM_TIMER);
      EXPECT_EQ(m.hwnd, w);
      ++removed;
    }
  }
  // With a 0 ms interval each peek finds the timer due again, hence 2; with an hour neither peek
  // finds anything, hence 0.
  EXPECT_EQ(removed, GetParam().removedExpected);
  // Everything else is still there, in order.
  EXPECT_EQ(PumpAll(4), std::vector<UINT>({WM_USER, WM_KEYDOWN, WM_PAINT, WM_TIMER}));
  KillTimer(w, 1);
  KillTimer(other, 2);
}

INSTANTIATE_TEST_SUITE_P(WindowTimers, TimerRemovalTest,
                         testing::Values(TimerRemovalCase{"ZeroInterval", 0, 2},
                                         TimerRemovalCase{"NotDue", 3600 * 1000, 0}),
                         [](const testing::TestParamInfo<TimerRemovalCase>& info) { return std::string(info.param.name); });

TEST_F(WindowTest, SetTimerReplacesByIdAndThreadTimersGetTheirOwn) {
  HWND w = Make();
  EXPECT_EQ(SetTimer(w, 7, 3600 * 1000, nullptr), 7u);
  EXPECT_EQ(SetTimer(w, 7, 0, nullptr), 7u);  // replaced: now due at once
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_TRUE(KillTimer(w, 7));
  // Fails because setting id 7 twice left one timer, which the line above removed.
  EXPECT_FALSE(KillTimer(w, 7));
  EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(std::uintptr_t{0x1FF}), 1, 0, nullptr), 0u);  // no such window

  // Without a window the id passed in does not count unless it names an existing thread timer;
  // otherwise a new id is returned, and KillTimer needs that one.
  const UINT_PTR first = SetTimer(nullptr, 0, 3600 * 1000, nullptr);
  const UINT_PTR second = SetTimer(nullptr, first, 3600 * 1000, nullptr);
  const UINT_PTR third = SetTimer(nullptr, 12345, 3600 * 1000, nullptr);  // not a thread timer's id: a new one
  EXPECT_NE(first, 0u);
  EXPECT_EQ(second, first);
  EXPECT_NE(third, first);
  EXPECT_NE(third, 0u);
  // Two calls clean up all three, because the second SetTimer reused the first one's id.
  EXPECT_TRUE(KillTimer(nullptr, first));
  EXPECT_TRUE(KillTimer(nullptr, third));
}

struct TimerProcRecord {
  std::vector<Seen> calls;
};
// Global because a timer procedure is a plain function with no context pointer; a test using it
// has to clear it first.
TimerProcRecord theTimerCalls;

// Stores the timer's id in the place of wParam, where a WM_TIMER message carries it too.
void CALLBACK RecordingTimerProc(HWND window, UINT message, UINT_PTR id, DWORD) {
  theTimerCalls.calls.push_back(Seen{window, message, id, 0});
}

TEST_F(WindowTest, TimerProcedureIsCalledByDispatchInsteadOfTheWindow) {
  HWND w = Make();
  theTimerCalls = {};
  SetTimer(w, 3, 0, RecordingTimerProc);
  const UINT_PTR thread = SetTimer(nullptr, 0, 0, RecordingTimerProc);
  theRecorder.seen.clear();
  // One message for each timer, as 0 ms timers take turns; a third would call a procedure again
  // and break the count.
  PumpAll(2);
  ASSERT_EQ(theTimerCalls.calls.size(), 2u);
  EXPECT_EQ(theTimerCalls.calls[0].window, w);
  EXPECT_EQ(theTimerCalls.calls[0].wParam, 3u);
  EXPECT_EQ(theTimerCalls.calls[1].window, nullptr);
  EXPECT_EQ(theTimerCalls.calls[1].wParam, thread);
  EXPECT_TRUE(theRecorder.seen.empty());
  // With both timers gone the procedure belongs to none, which the forged message below depends
  // on.
  KillTimer(w, 3);
  KillTimer(nullptr, thread);
  // A posted WM_TIMER naming a procedure no timer has calls nothing.
  const MSG forged{w, WM_TIMER, 9, reinterpret_cast<LPARAM>(&RecordingTimerProc), 0, {}};
  DispatchMessageA(&forged);
  EXPECT_EQ(theTimerCalls.calls.size(), 2u);
}

// [SECTION] Filters
TEST_F(WindowTest, WindowAndRangeFiltersPickTheirMessages) {
  HWND parent = Make();
  HWND child = Make(WS_CHILD, parent);
  HWND other = Make();
  // As a filter, -1 selects only messages posted to the thread without a window.
  const HWND threadOnly = reinterpret_cast<HWND>(-1);
  struct Row {
    HWND window;
    // Both 0 means no limit on the message number.
    UINT first, last;
    std::vector<UINT> expected;
  } rows[] = {
      {nullptr, 0, 0, {WM_USER, WM_USER + 1, WM_USER + 2, WM_USER + 3}},
      {parent, 0, 0, {WM_USER, WM_USER + 1}},  // the window and its descendants
      {child, 0, 0, {WM_USER + 1}},
      {threadOnly, 0, 0, {WM_USER + 3}},
      {nullptr, WM_USER + 1, WM_USER + 2, {WM_USER + 1, WM_USER + 2}},
      {nullptr, WM_USER + 3, WM_USER, {WM_USER, WM_USER + 3}},  // reversed: everything outside
      {other, WM_USER + 2, WM_USER + 2, {WM_USER + 2}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << IndexOf(r.window) << " " << r.first << "-" << r.last);
    PostMessageA(parent, WM_USER, 0, 0);
    PostMessageA(child, WM_USER + 1, 0, 0);
    PostMessageA(other, WM_USER + 2, 0, 0);
    PostMessageA(nullptr, WM_USER + 3, 0, 0);
    std::vector<UINT> got;
    MSG m;
    while (PeekMessageA(&m, r.window, r.first, r.last, PM_REMOVE)) got.push_back(m.message);
    EXPECT_EQ(got, r.expected);
    // Drains what the filter left behind, so that each row starts from an empty queue.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  MSG m;
  DestroyWindow(other);
  EXPECT_FALSE(PeekMessageA(&m, other, 0, 0, PM_NOREMOVE));
  // -1 reports the bad window and is not the 0 of WM_QUIT. A loop that tests only for nonzero
  // would go on with a message that was never filled in.
  EXPECT_EQ(GetMessageA(&m, other, 0, 0), -1);
}

TEST_F(WindowTest, NoRemoveLeavesTheMessage) {
  HWND w = Make();
  PostMessageA(w, WM_USER, 0, 0);
  PostQuitMessage(3);
  MSG m;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER);
  }
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  // Looking at WM_QUIT without removing it must not use it up; the next call still finds it, and
  // the one after that finds nothing.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_QUIT);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

// [SECTION] WM_QUIT
TEST_F(WindowTest, QuitComesOnceAfterThePostedMessages) {
  HWND w = Make();
  PostMessageA(w, WM_USER, 0, 0);
  PostQuitMessage(5);
  // Posted after the quit but retrieved before it, because PostQuitMessage sets a pending state
  // and does not take a place among the posted messages.
  PostMessageA(w, WM_USER + 1, 0, 0);
  MSG m;
  EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), 1);
  EXPECT_EQ(m.message, WM_USER);
  EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), 1);
  EXPECT_EQ(m.message, WM_USER + 1);
  // GetMessageA returns 0 only for WM_QUIT, which ends the usual loop; the exit code 5 arrives in
  // wParam.
  EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), 0);
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 5u);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

// [SECTION] Nested loops
TEST_F(WindowTest, NestedModalLoopStillDispatchesTheOtherWindowsTimers) {
  HWND saver = Make();
  HWND dialogOwner = Make();
  int saverTicks = 0, ticksInsideTheLoop = 0;
  bool insideLoop = false, loopDone = false;
  // Plays both window procedures. The dialog owner's WM_USER runs a loop of its own, whose
  // DispatchMessageA re-enters this handler with the saver's ticks; the third tick sets loopDone
  // and so ends the loop that dispatched it.
  theRecorder.handler = [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT& r) {
    r = 0;
    if (w == saver && m == WM_TIMER) {
      ++saverTicks;
      if (insideLoop) ++ticksInsideTheLoop;
      if (ticksInsideTheLoop == 3) loopDone = true;
      return true;
    }
    if (w == dialogOwner && m == WM_USER) {  // a modal dialog's own loop
      insideLoop = true;
      MSG msg;
      // loopDone is tested first, so no further message is waited for after the third tick; > 0
      // also ends the loop on WM_QUIT and on an error.
      while (!loopDone && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
      insideLoop = false;
      return true;
    }
    return false;
  };
  SetTimer(saver, 1, 0, nullptr);
  PostMessageA(dialogOwner, WM_USER, 0, 0);
  PumpAll(1);  // dispatches WM_USER, which returns only once the inner loop has seen three ticks
  EXPECT_EQ(ticksInsideTheLoop, 3);
  EXPECT_FALSE(insideLoop);
  PumpAll(1);
  // Three ticks inside the inner loop and one from the pump just above.
  EXPECT_EQ(saverTicks, 4);
  KillTimer(saver, 1);
}

// [SECTION] Waiting
TEST_F(HostedWindowTest, GetMessageWaitsForeverForInputWithoutTimers) {
  HWND w = Make(WS_POPUP);
  // Holds the key back until GetMessageA really waits, so the peek before it must come back empty.
  Host().DeliverOnlyWhenWaiting(true);
  Host().InjectKey(w, 'Q', true);
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));  // not yet arrived
  ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), 1);
  EXPECT_EQ(m.message, WM_KEYDOWN);
  EXPECT_EQ(Host().WaitCount(), 1u);
  // With no timer and no event pump there is nothing to wake up for but the host's own events.
  EXPECT_EQ(Host().LastWaitMilliseconds(), kHostWaitForever);
}

TEST_F(HostedWindowTest, GetMessageWaitsNoLongerThanTheNextTimer) {
  HWND w = Make(WS_POPUP);
  SetTimer(w, 1, 30, nullptr);
  SetTimer(w, 2, 3600 * 1000, nullptr);
  MSG m;
  ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), 1);
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(m.wParam, 1u);
  // Not exactly one: a wait may end a little before the timer is due and then has to be repeated.
  EXPECT_GE(Host().WaitCount(), 1u);
  EXPECT_GT(Host().LastWaitMilliseconds(), 0u);
  // The nearer of the two timers sets the limit, so the hour of the second one must not show here.
  EXPECT_LE(Host().LastWaitMilliseconds(), 30u);
}

struct PumpRecord {
  int calls;
  HWND window;
};
PumpRecord thePump;

// Posts on the third call only, so the first two passes find nothing and GetMessageA has to keep
// waiting and calling.
void PostOnThirdCall() {
  if (++thePump.calls == 3) PostMessageA(thePump.window, WM_USER, 0, 0);
}

TEST_F(HostedWindowTest, EventPumpsAreServicedWhileWaiting) {
  thePump = PumpRecord{0, Make(WS_POPUP)};
  AddEventPump(PostOnThirdCall);
  // If this added a second entry, each pass would count twice and the single RemoveEventPump would
  // leave one behind; the final count of 3 would then be exceeded by the last peek.
  AddEventPump(PostOnThirdCall);  // once is enough
  MSG m;
  ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), 1);
  RemoveEventPump(PostOnThirdCall);
  EXPECT_EQ(m.message, WM_USER);
  EXPECT_EQ(thePump.calls, 3);
  EXPECT_LE(Host().LastWaitMilliseconds(), 10u);  // cut into slices: the pump cannot wake the host
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(thePump.calls, 3);
}

TEST_F(WindowTest, WaitMessageReturnsWhenSomethingIsThere) {
  HWND w = Make();
  PostMessageA(w, WM_USER, 0, 0);
  // Returns at once, because the posted message is already there.
  EXPECT_TRUE(WaitMessage());
  MSG m;
  EXPECT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));  // still there: WaitMessage takes nothing
}

// [SECTION] Registered messages
TEST_F(WindowTest, RegisteredMessagesShareANumberPerName) {
  const UINT a = RegisterWindowMessageA("QueryCancelAutoPlay");
  // Names are compared without regard to case, so this gives the same number as the line above.
  const UINT b = RegisterWindowMessageA("querycancelautoplay");
  const UINT c = RegisterWindowMessageA("SomethingElse");
  // Registered messages get numbers from 0xC000 to 0xFFFF, clear of the WM_USER range; 0 is left
  // to report failure, as for the empty and null names below.
  EXPECT_GE(a, 0xC000u);
  EXPECT_LE(a, 0xFFFFu);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_GE(c, 0xC000u);
  EXPECT_EQ(RegisterWindowMessageA(""), 0u);
  EXPECT_EQ(RegisterWindowMessageA(nullptr), 0u);
}

}  // namespace
