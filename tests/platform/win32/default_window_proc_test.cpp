// default_window_proc_test.cpp: DefWindowProcA's answers and effects, for a
// class with a brush and a cursor and for one with neither.
#include "window_test_support.h"

namespace {

// Calls DefWindowProcA directly on windows whose procedure is RecordingProc, then checks its
// answer, the window's survival, the current cursor and the messages it sent on. A table of
// DefaultCase rows covers the single calls, and two tests after it cover a child's cursor question
// to its parent and the painting cycle. The tests share theRecorder, so its list is cleared after
// the windows are made and just before the step being measured. The two cursor handles are made-up
// values that only have to differ from each other.
const HCURSOR kClassCursor = reinterpret_cast<HCURSOR>(std::uintptr_t{0x0777});
const HCURSOR kOtherCursor = reinterpret_cast<HCURSOR>(std::uintptr_t{0x0555});
// Hit-test codes, which WM_SETCURSOR carries in the low word of lParam, with the mouse message in
// the high word.
constexpr WORD kHitClient = 1, kHitCaption = 2;

struct DefaultCase {
  const char* name;
  bool dressed;         // the class has a background brush and a cursor
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT answer;
  bool survives;        // the window is still there afterwards
  HCURSOR cursorAfter;  // the current cursor afterwards
  // The tested message is not listed because the test calls DefWindowProcA itself, not the
  // window's procedure.
  std::vector<UINT> sent;  // what DefWindowProcA sent on, besides the message itself
};

class DefaultProcTest : public WindowTest, public testing::WithParamInterface<DefaultCase> {};

TEST_P(DefaultProcTest, AnswersAsWindows) {
  const DefaultCase& c = GetParam();
  WNDCLASSA dressed{};
  dressed.lpfnWndProc = RecordingProc;
  dressed.lpszClassName = "Dressed";
  dressed.hCursor = kClassCursor;
  dressed.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RegisterClassA(&dressed);
  // Zero-initialised, so this class has a null brush and a null cursor.
  WNDCLASSA plain{};
  plain.lpfnWndProc = RecordingProc;
  plain.lpszClassName = "Plain";
  RegisterClassA(&plain);
  HWND w = CreateWindowExA(0, c.dressed ? "Dressed" : "Plain", "Title", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  // Starts from a cursor other than the class's, so that a change made by the call shows.
  SetCursor(kOtherCursor);
  theRecorder.seen.clear();
  EXPECT_EQ(DefWindowProcA(w, c.message, c.wParam, c.lParam), c.answer);
  EXPECT_EQ(bool(IsWindow(w)), c.survives);
  // SetCursor returns the cursor it replaces, which makes it the way to read the current one.
  EXPECT_EQ(SetCursor(kOtherCursor), c.cursorAfter);
  std::vector<UINT> sent;
  for (const Seen& s : theRecorder.seen) sent.push_back(s.message);
  EXPECT_EQ(sent, c.sent);
  // The closing rows have already destroyed the window; in the others it must go first, since a
  // class with a living window cannot be unregistered.
  if (IsWindow(w)) DestroyWindow(w);
  UnregisterClassA("Dressed", nullptr);
  UnregisterClassA("Plain", nullptr);
}

// The low four bits of a WM_SYSCOMMAND wParam are not part of the command: SC_CLOSE | 0x3 is
// 0xF063, and masking with 0xFFF0 gives SC_CLOSE (0xF060) again. The text length of 5 is that of
// "Title".
INSTANTIATE_TEST_SUITE_P(
    WindowMessages, DefaultProcTest,
    testing::Values(
        DefaultCase{"CloseDestroys", false, WM_CLOSE, 0, 0, 0, false, kOtherCursor, {WM_DESTROY, WM_NCDESTROY}},
        DefaultCase{"SysCloseSendsClose", false, WM_SYSCOMMAND, SC_CLOSE, 0, 0, false, kOtherCursor,
                    {WM_CLOSE, WM_DESTROY, WM_NCDESTROY}},
        DefaultCase{"SysCloseLowBitsIgnored", false, WM_SYSCOMMAND, SC_CLOSE | 0x3, 0, 0, false, kOtherCursor,
                    {WM_CLOSE, WM_DESTROY, WM_NCDESTROY}},
        DefaultCase{"OtherSysCommandsDoNothing", false, WM_SYSCOMMAND, SC_SCREENSAVE, 0, 0, true, kOtherCursor, {}},
        DefaultCase{"SetCursorSetsTheClassCursor", true, WM_SETCURSOR, 0, MAKELPARAM(kHitClient, WM_MOUSEMOVE), TRUE,
                    true, kClassCursor, {}},
        DefaultCase{"SetCursorWithoutClassCursorLeavesIt", false, WM_SETCURSOR, 0, MAKELPARAM(kHitClient, WM_MOUSEMOVE),
                    FALSE, true, kOtherCursor, {}},
        DefaultCase{"SetCursorOutsideTheClientArea", true, WM_SETCURSOR, 0, MAKELPARAM(kHitCaption, WM_MOUSEMOVE), FALSE,
                    true, kOtherCursor, {}},
        DefaultCase{"EraseWithBrush", true, WM_ERASEBKGND, 0, 0, 1, true, kOtherCursor, {}},
        DefaultCase{"EraseWithoutBrush", false, WM_ERASEBKGND, 0, 0, 0, true, kOtherCursor, {}},
        DefaultCase{"TextLength", false, WM_GETTEXTLENGTH, 0, 0, 5, true, kOtherCursor, {}},
        DefaultCase{"AnythingElse", true, WM_USER, 1, 2, 0, true, kOtherCursor, {}}),
    [](const testing::TestParamInfo<DefaultCase>& info) { return std::string(info.param.name); });

TEST_F(WindowTest, ChildAsksItsParentAboutTheCursorFirst) {
  HWND parent = Make(WS_POPUP);
  HWND child = Make(WS_CHILD, parent);
  // Answers TRUE for the parent's WM_SETCURSOR alone, and that TRUE has to come back from the
  // child's call.
  theRecorder.handler = [parent](HWND w, UINT m, WPARAM, LPARAM, LRESULT& r) {
    r = TRUE;
    return w == parent && m == WM_SETCURSOR;  // the parent settles it
  };
  theRecorder.seen.clear();
  EXPECT_EQ(DefWindowProcA(child, WM_SETCURSOR, reinterpret_cast<WPARAM>(child), MAKELPARAM(kHitClient, WM_MOUSEMOVE)),
            TRUE);
  ASSERT_EQ(theRecorder.seen.size(), 1u);
  EXPECT_EQ(theRecorder.seen[0].window, parent);
  // wParam still names the child, so the parent can tell which window the cursor is over.
  EXPECT_EQ(theRecorder.seen[0].wParam, reinterpret_cast<WPARAM>(child));
}

// WM_PAINT is generated for as long as a window has an invalid region. One WM_PAINT per round
// therefore shows that the default handling validated it.
TEST_F(WindowTest, PaintValidatesAfterErasing) {
  HWND w = Make(WS_POPUP | WS_VISIBLE);
  theRecorder.seen.clear();
  EXPECT_EQ(PumpAll(), std::vector<UINT>({WM_PAINT}));
  EXPECT_EQ(Steps(), std::vector<Step>({{0, WM_PAINT}, {0, WM_ERASEBKGND}}));
  InvalidateRect(w, nullptr, FALSE);  // no erase asked this time
  theRecorder.seen.clear();
  EXPECT_EQ(PumpAll(), std::vector<UINT>({WM_PAINT}));
  EXPECT_EQ(Steps(), std::vector<Step>({{0, WM_PAINT}}));
  InvalidateRect(w, nullptr, FALSE);
  theRecorder.seen.clear();
  UpdateWindow(w);  // sent at once, past the queue
  EXPECT_EQ(Steps(), std::vector<Step>({{0, WM_PAINT}}));
  // Nothing is left to pump, because the paint sent by UpdateWindow validated the window.
  EXPECT_EQ(PumpAll(), std::vector<UINT>{});
}

}  // namespace
