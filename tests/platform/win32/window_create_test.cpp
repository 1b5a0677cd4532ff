// window_create_test.cpp: classes, the messages of creation and destruction,
// handles, window longs, geometry and what the host is asked to show.
#include <set>

#include "window_test_support.h"

namespace {

// [SECTION] Creation
struct CreationCase {
  // Also the last part of the test's name, so it must be unique and fit for an identifier.
  const char* name;
  DWORD style;
  UINT refused;            // the message the procedure refuses, 0 for none
  LRESULT refusal;         // what it answers to it
  std::vector<UINT> sent;  // what CreateWindowExA sends, in order
  bool created;
  bool paintPending;       // the first retrieval afterwards is WM_PAINT
};

// Combines the window fixture with the parameters, so the tests can use Make and GetParam
// together.
class CreationTest : public WindowTest, public testing::WithParamInterface<CreationCase> {};

TEST_P(CreationTest, SendsTheWindowsSequence) {
  const CreationCase& c = GetParam();
  // A handler that returns true has answered the message with r; false leaves it to the usual
  // processing. With refused set to 0 it stays out of the way, as no message of that number is
  // sent here.
  theRecorder.handler = [&c](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
    if (m != c.refused) return false;
    r = c.refusal;
    return true;
  };
  HWND w = Make(c.style);
  std::vector<UINT> sent;
  // Copied before PeekMessageA runs, so the list holds what creation itself sent.
  for (const Seen& s : theRecorder.seen) sent.push_back(s.message);
  EXPECT_EQ(sent, c.sent);
  EXPECT_EQ(w != nullptr, c.created);
  EXPECT_EQ(bool(IsWindow(w)), c.created);
  MSG m{};
  // Looks without removing. A window that is visible from the start must have a paint waiting, and
  // nothing else may come before it.
  const bool got = PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
  EXPECT_EQ(got && m.message == WM_PAINT && m.hwnd == w, c.paintPending);
}

// The refusals differ in their answer and in what follows. WM_NCCREATE is refused with FALSE and
// only WM_NCDESTROY comes after it. WM_CREATE is refused with -1 and the window then goes through
// the full destruction. Either way CreateWindowExA returns null.
INSTANTIATE_TEST_SUITE_P(
    Windows, CreationTest,
    testing::Values(CreationCase{"Hidden", WS_POPUP, 0, 0, {WM_NCCREATE, WM_CREATE}, true, false},
                    CreationCase{"Visible", WS_POPUP | WS_VISIBLE, 0, 0, {WM_NCCREATE, WM_CREATE, WM_SHOWWINDOW}, true, true},
                    CreationCase{"CreateRefused", WS_POPUP | WS_VISIBLE, WM_CREATE, -1,
                                 {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}, false, false},
                    CreationCase{"NcCreateRefused", WS_POPUP | WS_VISIBLE, WM_NCCREATE, FALSE,
                                 {WM_NCCREATE, WM_NCDESTROY}, false, false}),
    [](const testing::TestParamInfo<CreationCase>& info) { return std::string(info.param.name); });

TEST_F(WindowTest, CreateStructCarriesTheArgumentsAndTheCaptionIsStored) {
  CREATESTRUCTA seen{};
  int marker = 0;
  theRecorder.handler = [&seen](HWND, UINT m, WPARAM, LPARAM l, LRESULT&) {
    // The structure is copied while the message is handled, because the pointer is good only for
    // that time. Returning false lets creation go on.
    if (m == WM_CREATE) seen = *reinterpret_cast<CREATESTRUCTA*>(l);
    return false;
  };
  HWND w = CreateWindowExA(WS_EX_TOPMOST, kClass, "Caption", WS_POPUP, 10, 20, 300, 200, nullptr, nullptr, nullptr, &marker);
  // Entered by hand, since this window was made by a direct call to get at arguments that Make
  // does not take.
  windows_.push_back(w);
  EXPECT_EQ(seen.lpCreateParams, &marker);
  EXPECT_EQ(seen.x, 10);
  EXPECT_EQ(seen.y, 20);
  EXPECT_EQ(seen.cx, 300);
  EXPECT_EQ(seen.cy, 200);
  EXPECT_EQ(DWORD(seen.style), WS_POPUP);
  EXPECT_EQ(seen.dwExStyle, WS_EX_TOPMOST);
  EXPECT_STREQ(seen.lpszName, "Caption");
  char text[16];
  // The returned length leaves out the terminating zero: 7 for "Caption". With room for 4
  // characters, 3 and the zero fit.
  EXPECT_EQ(GetWindowTextA(w, text, sizeof text), 7);
  EXPECT_STREQ(text, "Caption");
  EXPECT_EQ(GetWindowTextA(w, text, 4), 3);  // cut to the buffer, terminated
  EXPECT_STREQ(text, "Cap");
}

// A child without a parent, one with an unknown parent and a window of an unknown class are all
// refused early, before the window procedure hears of them.
TEST_F(WindowTest, ChildNeedsALiveParent) {
  EXPECT_EQ(Make(WS_CHILD, nullptr), nullptr);
  EXPECT_EQ(Make(WS_CHILD, reinterpret_cast<HWND>(std::uintptr_t{0x00500000})), nullptr);  // no such foreign window
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_TRUE(theRecorder.seen.empty());
}

// [SECTION] Destruction
TEST_F(WindowTest, DestroyWindowSendsDestroyDownAndNcDestroyUp) {
  // The numbers beside these lines are the order of creation, and the expected steps below name
  // the windows by them. A window added or moved here shifts them.
  HWND parent = Make(WS_POPUP | WS_VISIBLE);             // 0
  HWND a = Make(WS_CHILD | WS_VISIBLE, parent);          // 1
  Make(WS_CHILD, parent);                                // 2
  HWND grandchild = Make(WS_CHILD | WS_VISIBLE, a);      // 3
  Make(WS_POPUP, parent);                                // 4, owned by the parent
  bool childrenAliveDuringParentsDestroy = false;
  theRecorder.handler = [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT&) {
    // Looks from inside the parent's WM_DESTROY: the procedure may still use its children at that
    // moment, so none may be gone yet.
    if (w == parent && m == WM_DESTROY) childrenAliveDuringParentsDestroy = IsWindow(a) && IsWindow(grandchild);
    return false;
  };
  // Drops the creation messages, so that the steps compared below begin with the destruction.
  theRecorder.seen.clear();
  ASSERT_TRUE(DestroyWindow(parent));
  // WM_DESTROY goes to a window before its children, giving 0, 1, 3, 2. WM_NCDESTROY goes to the
  // children first, giving 3, 1, 2, 0. The second round starts after the first has reached the
  // whole tree.
  const std::vector<Step> expected{
      {4, WM_DESTROY}, {4, WM_NCDESTROY},  // owned windows go first, wholly
      {0, WM_DESTROY}, {1, WM_DESTROY},   {3, WM_DESTROY},   {2, WM_DESTROY},
      {3, WM_NCDESTROY}, {1, WM_NCDESTROY}, {2, WM_NCDESTROY}, {0, WM_NCDESTROY},
  };
  EXPECT_EQ(Steps(), expected);
  EXPECT_TRUE(childrenAliveDuringParentsDestroy);
  for (HWND w : windows_) EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(DestroyWindow(parent));
}

TEST_F(WindowTest, DestroyedWindowTakesItsTimersAndQueuedMessages) {
  HWND w = Make();
  HWND other = Make();
  SetTimer(w, 1, 0, nullptr);
  PostMessageA(w, WM_USER, 0, 0);
  // The other window's message has to survive. It shows that the queue was cleared of one window's
  // messages and not emptied.
  PostMessageA(other, WM_USER + 1, 0, 0);
  DestroyWindow(w);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 1);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  // The timer went with its window, so there is nothing left to stop.
  EXPECT_FALSE(KillTimer(w, 1));
}

// [SECTION] Handles
// Ours can never be X11 ids (whose top three bits are always clear), and they
// stay positive as LONGs, so a GWL_HWNDPARENT widened back gives the handle.
TEST_F(WindowTest, HandlesAreNoX11IdsAndNeverReusedSoon) {
  std::set<std::uintptr_t> seen;
  HWND first = nullptr;
  // Each window is destroyed before the next is made, which invites the reuse of its slot. The
  // masks used further down give the generation eleven bits, or 2048 values, so 3000 rounds in a
  // single slot would have to repeat a handle.
  for (int i = 0; i < 3000; ++i) {
    HWND w = CreateWindowExA(0, kClass, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    const auto value = reinterpret_cast<std::uintptr_t>(w);
    // The lower limit is one above the largest X11 id, 0x1FFFFFFF, and the upper one is the
    // largest positive LONG.
    ASSERT_GE(value, 0x20000000u) << "handle 0x" << std::hex << value << " could be an X11 id";
    ASSERT_LE(value, 0x7FFFFFFFu) << "handle 0x" << std::hex << value << " is negative as a LONG";
    // The insertion reports false when the value is in the set already, which means an old handle
    // would now name a new window.
    ASSERT_TRUE(seen.insert(value).second) << "handle 0x" << std::hex << value << " came back";
    if (!first) first = w;
    DestroyWindow(w);
  }
  // The very first handle still names nothing after thousands of later windows, and calls with it
  // answer 0.
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(GetWindowLongA(first, GWL_STYLE), 0);
  EXPECT_EQ(SendMessageA(first, WM_GETTEXTLENGTH, 0, 0), 0);
}

HWND Handle(std::uintptr_t value) { return reinterpret_cast<HWND>(value); }
// Goes through a signed type on purpose. A LONG with its top bit set would spread that bit over
// the upper half of a 64-bit pointer and no longer equal the handle, which is why handles must
// stay below 0x80000000.
HWND WidenedLong(LONG value) { return reinterpret_cast<HWND>(std::intptr_t{value}); }  // sign and all

// Any X11 id names a foreign window, whatever its value, also one that
// equals the low bits of a live handle of ours.
TEST_F(HostedWindowTest, EveryX11IdIsAForeignWindow) {
  HWND own = Make(WS_POPUP);
  ASSERT_NE(own, nullptr);
  // The part of the handle below its tag, which is a valid X11 id in its own right. One row gives
  // a foreign window exactly this id.
  const DWORD ownLowBits = DWORD(reinterpret_cast<std::uintptr_t>(own)) & 0x000FFFFFu;
  struct Row {
    const char* what;
    DWORD id;
  } rows[] = {
      {"the smallest id", 0x00000001},
      {"a root window", 0x0000050D},
      {"a client's first window on a server of 1024 clients or more", 0x00040001},
      {"our own window's handle without its tag", ownLowBits},
      {"just below 2^20", 0x000FFFFF},
      {"a usual client window", 0x00400000},
      {"the largest id", 0x1FFFFFFF},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The id is chosen by the row, and the handle of a foreign window is simply that number.
    const HWND foreign = Handle(Host().AddForeignWindow(RECT{0, 0, 64, 48}, POINT{10, 20}, r.id));
    EXPECT_TRUE(IsWindow(foreign));
    RECT client{};
    ASSERT_TRUE(GetClientRect(foreign, &client));
    EXPECT_EQ(std::vector<LONG>({client.left, client.top, client.right, client.bottom}),
              std::vector<LONG>({0, 0, 64, 48}));
    // The host shows a child of a foreign window but not a child of one of ours. Finding the
    // preview there proves that the parent's number was read as an X11 id.
    HWND preview = Make(WS_CHILD | WS_VISIBLE, foreign, RECT{0, 0, 64, 48}, "Preview");
    ASSERT_NE(preview, nullptr);
    const OffscreenWindow* shown = Host().Shown(preview);
    ASSERT_NE(shown, nullptr) << "made as a child of an own window";
    EXPECT_EQ(shown->foreignParent, r.id);
    EXPECT_EQ(GetParent(preview), foreign);
    EXPECT_EQ(WidenedLong(GetWindowLongA(preview, GWL_HWNDPARENT)), foreign);
    POINT p{1, 2};
    // The foreign window's client area starts at 10, 20, so the point 1, 2 inside the preview
    // becomes 11, 22.
    ASSERT_TRUE(ClientToScreen(preview, &p));
    EXPECT_EQ(p.x, 11);
    EXPECT_EQ(p.y, 22);
    DestroyWindow(preview);
    // Taken out again before the next row. The handle has to stop being a window at once, since
    // the host is what knows of it.
    Host().RemoveForeignWindow(r.id);
    EXPECT_FALSE(IsWindow(foreign));
  }
  // Still the same window with its style, though a foreign one had its low bits as an id for a
  // while.
  EXPECT_TRUE(IsWindow(own));
  EXPECT_EQ(GetWindowLongA(own, GWL_STYLE), LONG(WS_POPUP));
}

// Numbers that are neither a live handle of ours nor an X11 id name nothing,
// even where the host would claim them.
TEST_F(HostedWindowTest, NumbersThatAreNoLiveHandleAndNoX11IdNameNothing) {
  // The rows are made from a live handle by changing one part at a time. The lowest nine bits are
  // the slot, the eleven above them the generation, and the tag lies over both.
  HWND own = Make(WS_POPUP);
  HWND gone = Make(WS_POPUP);
  ASSERT_TRUE(own && gone);
  const auto ownValue = reinterpret_cast<std::uintptr_t>(own);
  const auto goneValue = reinterpret_cast<std::uintptr_t>(gone);
  DestroyWindow(gone);
  HWND successor = Make(WS_POPUP);  // may take the freed slot, with the next generation
  ASSERT_NE(successor, nullptr);
  ASSERT_NE(reinterpret_cast<std::uintptr_t>(successor), goneValue);
  struct Row {
    const char* what;
    std::uintptr_t value;
  } rows[] = {
      {"a destroyed window's handle", goneValue},
      {"a live handle's slot with no generation", ownValue & ~std::uintptr_t{0x000FFE00}},
      {"a live handle's tag and generation without a slot", ownValue & ~std::uintptr_t{0x1FF}},
      {"a live handle with bit 31 set as well", ownValue | 0x80000000u},
      {"a live handle above 32 bits", ownValue | (std::uintptr_t{1} << 32)},
      {"a live handle's low bits, no window of that X11 id", ownValue & 0x000FFFFFu},
      {"past the X11 ids", 0x20000000},
      {"all ones", 0xFFFFFFFF},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Only X11 ids are asked of the host; claim every other number there too.
    if (r.value < 0x20000000u) {
      // Just the row with the low bits gets here. It is a proper X11 id, so it is left unclaimed:
      // the host knows no such window, and that alone has to make it invalid.
      EXPECT_FALSE(IsWindow(Handle(r.value)));
      continue;
    }
    // The host takes 32-bit ids. The row above that range is not claimed, because cutting it down
    // would claim another number.
    if (r.value <= 0xFFFFFFFFu) Host().AddForeignWindow(RECT{0, 0, 8, 8}, POINT{0, 0}, DWORD(r.value));
    EXPECT_FALSE(IsWindow(Handle(r.value)));
    EXPECT_EQ(GetWindowLongA(Handle(r.value), GWL_STYLE), 0);
    // As a parent the number must fail as well, and not be passed on as that of a foreign window.
    EXPECT_EQ(CreateWindowExA(0, kClass, "", WS_CHILD, 0, 0, 8, 8, Handle(r.value), nullptr, nullptr, nullptr), nullptr);
    if (r.value <= 0xFFFFFFFFu) Host().RemoveForeignWindow(DWORD(r.value));
  }
  EXPECT_TRUE(IsWindow(own));
  EXPECT_TRUE(IsWindow(successor));
}

// [SECTION] Classes
TEST_F(WindowTest, ClassNamesAreOncePerInstanceAndCaseInsensitive) {
  WNDCLASSA c{};
  c.lpfnWndProc = RecordingProc;
  c.lpszClassName = "recordingWINDOW";
  EXPECT_EQ(RegisterClassA(&c), 0);  // the fixture's class, in other letters
  // Another instance makes it another class, so the name that was refused a moment ago is
  // accepted.
  c.hInstance = reinterpret_cast<HINSTANCE>(std::uintptr_t{0x400000});
  const ATOM other = RegisterClassA(&c);
  // Atoms for names begin at 0xC000. The numbers below that are kept for integer atoms.
  EXPECT_GE(other, 0xC000);
  EXPECT_TRUE(UnregisterClassA("RECORDINGwindow", c.hInstance));

  // The class of the other instance is gone by now, so this finds the fixture's own, again in
  // different letters.
  HWND w = CreateWindowExA(0, "RECORDINGWINDOW", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  windows_.push_back(w);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(UnregisterClassA(kClass, nullptr));  // a window of it lives
  DestroyWindow(w);
  EXPECT_TRUE(UnregisterClassA(kClass, nullptr));
  // The first call took the class away, so the second finds nothing to remove.
  EXPECT_FALSE(UnregisterClassA(kClass, nullptr));
}

TEST_F(WindowTest, ClassAtomNamesTheClass) {
  WNDCLASSA c{};
  c.lpfnWndProc = RecordingProc;
  c.lpszClassName = "AtomClass";
  const ATOM atom = RegisterClassA(&c);
  ASSERT_NE(atom, 0);
  // The atom travels in place of the name pointer. The search by name afterwards shows that the
  // window got the class registered under that atom.
  HWND w = CreateWindowExA(0, MAKEINTRESOURCEA(atom), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(FindWindowA("atomclass", nullptr), w);
  DestroyWindow(w);
  EXPECT_TRUE(UnregisterClassA("AtomClass", nullptr));
}

// [SECTION] Window longs
TEST_F(WindowTest, WindowLongsReadAndWrite) {
  WNDCLASSA c{};
  c.lpfnWndProc = RecordingProc;
  c.lpszClassName = "ExtraBytes";
  // Room for two LONGs, at offsets 0 and 4. One at offset 5 would need the bytes 5 to 8, and the
  // last is 7.
  c.cbWndExtra = 8;
  RegisterClassA(&c);
  HWND parent = Make(WS_POPUP);
  // For a child window the menu argument is its identifier, which GWL_ID gives back as 42.
  HWND w = CreateWindowExA(WS_EX_TOOLWINDOW, "ExtraBytes", "", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, parent,
                           reinterpret_cast<HMENU>(std::uintptr_t{42}), nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  // One index with its first value and the one to write. 0 cannot be written through this table,
  // as it marks the rows that are only read.
  struct Row {
    int index;
    LONG before;   // what GetWindowLongA says first
    LONG written;  // 0: not written
  } rows[] = {
      {GWL_STYLE, LONG(WS_CHILD | WS_VISIBLE), LONG(WS_CHILD | WS_VISIBLE | WS_TABSTOP)},
      {GWL_EXSTYLE, LONG(WS_EX_TOOLWINDOW), 0},
      {GWL_ID, 42, 43},
      {GWL_USERDATA, 0, 0x5EED},
      {GWL_HWNDPARENT, LONG(reinterpret_cast<std::uintptr_t>(parent)), 0},
      {0, 0, 0x11223344},
      {4, 0, -7},
      {5, 0, 0},  // runs past the extra bytes
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.index);
    EXPECT_EQ(GetWindowLongA(w, r.index), r.before);
    if (!r.written) continue;
    // Writing returns the previous value, so each row checks the old value twice and the new one
    // once.
    EXPECT_EQ(SetWindowLongA(w, r.index, r.written), r.before);
    EXPECT_EQ(GetWindowLongA(w, r.index), r.written);
  }
  // 0 is the answer on failure here. The next line makes sure that the LONG at offset 0 kept all
  // its bytes.
  EXPECT_EQ(SetWindowLongA(w, 5, 1), 0);
  EXPECT_EQ(GetWindowLongA(w, 0), 0x11223344);  // the write past the end touched nothing
  EXPECT_EQ(WidenedLong(GetWindowLongA(w, GWL_HWNDPARENT)), parent);
  HWND owned = Make(WS_POPUP, parent);
  EXPECT_EQ(WidenedLong(GetWindowLongA(owned, GWL_HWNDPARENT)), parent);  // a pop-up's owner
  // The window has to go before its class, because a class cannot be unregistered while a window
  // of it lives.
  DestroyWindow(w);
  UnregisterClassA("ExtraBytes", nullptr);
}

TEST_F(WindowTest, ShowWindowReportsThePreviousStateAndTellsTheProcedureOnChange) {
  HWND w = Make(WS_POPUP);
  theRecorder.seen.clear();
  // The result is the state before the call: hidden at first, then visible twice.
  EXPECT_FALSE(ShowWindow(w, SW_SHOW));
  EXPECT_TRUE(ShowWindow(w, SW_SHOW));   // no change: no message
  EXPECT_TRUE(ShowWindow(w, SW_HIDE));
  // Three calls but two messages, one with TRUE for showing and one with FALSE for hiding.
  const std::vector<Step> expected{{0, WM_SHOWWINDOW}, {0, WM_SHOWWINDOW}};
  EXPECT_EQ(Steps(), expected);
  EXPECT_EQ(theRecorder.seen[0].wParam, WPARAM(TRUE));
  EXPECT_EQ(theRecorder.seen[1].wParam, WPARAM(FALSE));
  EXPECT_EQ(GetWindowLongA(w, GWL_STYLE) & LONG(WS_VISIBLE), 0);
}

// [SECTION] Geometry and parents
TEST_F(HostedWindowTest, CoordinatesFollowOwnAndForeignParents) {
  // The foreign window stands at 300, 200, and the preview inside it starts at the same place on
  // the screen.
  const DWORD foreign = Host().AddForeignWindow(RECT{0, 0, 320, 240}, POINT{300, 200});
  const HWND foreignParent = reinterpret_cast<HWND>(std::uintptr_t{foreign});
  HWND top = Make(WS_POPUP, nullptr, RECT{10, 20, 110, 70});
  // Placed relative to its parent: 10 + 5 and 20 + 6 put its corner at 15, 26, and the point 1, 1
  // in it at 16, 27.
  HWND child = Make(WS_CHILD, top, RECT{5, 6, 25, 16});
  HWND preview = Make(WS_CHILD, foreignParent, RECT{0, 0, 320, 240});
  // A pop-up is placed in screen coordinates even when it has an owner, so its corner is at 0, 0
  // and not at that of top.
  HWND owned = Make(WS_POPUP, top);
  struct Row {
    HWND window;
    POINT client;
    POINT screen;
    RECT windowRect;
    RECT clientRect;
    HWND parent;
  } rows[] = {
      {top, {1, 1}, {11, 21}, {10, 20, 110, 70}, {0, 0, 100, 50}, nullptr},
      {child, {1, 1}, {16, 27}, {15, 26, 35, 36}, {0, 0, 20, 10}, top},
      {preview, {0, 0}, {300, 200}, {300, 200, 620, 440}, {0, 0, 320, 240}, foreignParent},
      {owned, {0, 0}, {0, 0}, {0, 0, 100, 100}, {0, 0, 100, 100}, top},  // a pop-up's GetParent is its owner
      {foreignParent, {2, 3}, {302, 203}, {300, 200, 620, 440}, {0, 0, 320, 240}, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(IndexOf(r.window));
    POINT p = r.client;
    ASSERT_TRUE(ClientToScreen(r.window, &p));
    EXPECT_EQ(p.x, r.screen.x);
    EXPECT_EQ(p.y, r.screen.y);
    // Takes the screen point just computed back to the window, so the two conversions must undo
    // each other.
    ASSERT_TRUE(ScreenToClient(r.window, &p));
    EXPECT_EQ(p.x, r.client.x);
    EXPECT_EQ(p.y, r.client.y);
    RECT wr{}, cr{};
    ASSERT_TRUE(GetWindowRect(r.window, &wr));
    ASSERT_TRUE(GetClientRect(r.window, &cr));
    EXPECT_EQ(std::vector<LONG>({wr.left, wr.top, wr.right, wr.bottom}),
              std::vector<LONG>({r.windowRect.left, r.windowRect.top, r.windowRect.right, r.windowRect.bottom}));
    EXPECT_EQ(std::vector<LONG>({cr.left, cr.top, cr.right, cr.bottom}),
              std::vector<LONG>({r.clientRect.left, r.clientRect.top, r.clientRect.right, r.clientRect.bottom}));
    EXPECT_EQ(GetParent(r.window), r.parent);
    EXPECT_TRUE(IsWindow(r.window));
  }
  // Once the host has dropped the window, its handle fails in the geometry calls too.
  Host().RemoveForeignWindow(foreign);
  EXPECT_FALSE(IsWindow(foreignParent));
  POINT p{};
  EXPECT_FALSE(ClientToScreen(foreignParent, &p));
}

// [SECTION] What the host shows
TEST_F(HostedWindowTest, TopLevelWindowsAndForeignChildrenAreShownByTheHost) {
  const DWORD foreign = Host().AddForeignWindow(RECT{0, 0, 200, 150}, POINT{50, 60});
  HWND full = CreateWindowExA(WS_EX_TOPMOST, kClass, "Screen Saver", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr,
                              nullptr, nullptr, nullptr);
  windows_.push_back(full);
  HWND small = Make(WS_POPUP, nullptr, RECT{10, 10, 110, 110}, "Small");
  HWND child = Make(WS_CHILD | WS_VISIBLE, full);
  HWND preview = Make(WS_CHILD | WS_VISIBLE, reinterpret_cast<HWND>(std::uintptr_t{foreign}), RECT{0, 0, 200, 150}, "Preview");
  // The fields after shown matter only when it is true. The child of our own window is not known
  // to the host, so the loop skips the rest of its row.
  struct Row {
    HWND window;
    bool shown, fullScreen, topmost, visible;
    DWORD foreignParent;
    const char* caption;
  } rows[] = {
      {full, true, true, true, true, 0, "Screen Saver"},
      {small, true, false, false, false, 0, "Small"},
      {child, false, false, false, false, 0, ""},
      {preview, true, false, false, true, foreign, "Preview"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(IndexOf(r.window));
    const OffscreenWindow* shown = Host().Shown(r.window);
    ASSERT_EQ(shown != nullptr, r.shown);
    if (!shown) continue;
    EXPECT_EQ(shown->fullScreen, r.fullScreen);
    EXPECT_EQ(shown->topmost, r.topmost);
    EXPECT_EQ(shown->visible, r.visible);
    EXPECT_EQ(shown->foreignParent, r.foreignParent);
    EXPECT_EQ(shown->caption, r.caption);
    EXPECT_EQ(shown->className, kClass);
  }
  DestroyWindow(full);
  EXPECT_EQ(Host().Shown(full), nullptr);
  // The small window and the preview are left. The child went with its parent and was not counted
  // in the first place.
  EXPECT_EQ(Host().ShownCount(), 2u);
}

// The window manager shows a top-level window's class icon (the saver's
// taskbar button); a class without one and a preview inside a foreign
// window give it none.
TEST_F(HostedWindowTest, TopLevelWindowsCarryTheirClassIconToTheHost) {
  WNDCLASSA withIcon{};
  withIcon.lpfnWndProc = RecordingProc;
  withIcon.lpszClassName = "IconWindow";
  // A stock icon of the system, loaded without an instance, so there is nothing to free at the
  // end.
  withIcon.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  ASSERT_TRUE(withIcon.hIcon);
  ASSERT_TRUE(RegisterClassA(&withIcon));
  const DWORD foreign = Host().AddForeignWindow(RECT{0, 0, 200, 150}, POINT{50, 60});
  HWND iconic = CreateWindowExA(0, "IconWindow", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND preview = CreateWindowExA(0, "IconWindow", "", WS_CHILD, 0, 0, 10, 10,
                                 reinterpret_cast<HWND>(std::uintptr_t{foreign}), nullptr, nullptr, nullptr);
  HWND plain = Make(WS_POPUP);
  ASSERT_TRUE(iconic && preview && plain);
  // Exactly one picture of 32 x 32 reaches the host for the top-level window. The preview has the
  // same class but gets none, because it sits inside a foreign window.
  EXPECT_EQ(Host().Shown(iconic)->iconSizes, (std::vector<std::pair<int, int>>{{32, 32}}));
  EXPECT_TRUE(Host().Shown(preview)->iconSizes.empty());
  EXPECT_TRUE(Host().Shown(plain)->iconSizes.empty());
  DestroyWindow(preview);
  DestroyWindow(iconic);
  UnregisterClassA("IconWindow", nullptr);
}

TEST_F(HostedWindowTest, RefusedHostWindowFailsCreationBeforeAnyMessage) {
  Host().RefuseWindows(true);
  // The failure is reported on the error stream. Capturing it keeps the test's output quiet and
  // lets the next lines check that something was said.
  testing::internal::CaptureStderr();
  EXPECT_EQ(Make(WS_POPUP | WS_VISIBLE), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(theRecorder.seen.empty());
  EXPECT_TRUE(UnregisterClassA(kClass, nullptr));  // the failed window left no count on its class
}

TEST_F(HostedWindowTest, ClassHostNullMeansNoHostWindow) {
  WNDCLASSA c{};
  c.lpfnWndProc = RecordingProc;
  c.lpszClassName = "Hostless";
  RegisterClassA(&c);
  // Set before the window is made, and in other letters than the registration, so the class is
  // found without regard to case.
  SetClassHost("HOSTLESS", nullptr);  // as the dialog manager does for the windows its own host shows
  HWND hostless = CreateWindowExA(0, "Hostless", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND shown = Make(WS_POPUP | WS_VISIBLE);
  ASSERT_NE(hostless, nullptr);
  // The window exists for the program although no host shows it. A window of another class is
  // still shown as usual.
  EXPECT_EQ(Host().Shown(hostless), nullptr);
  EXPECT_NE(Host().Shown(shown), nullptr);
  DestroyWindow(hostless);
  UnregisterClassA("Hostless", nullptr);
}

TEST_F(HostedWindowTest, WindowTextGoesThroughTheProcedure) {
  HWND w = Make(WS_POPUP | WS_VISIBLE, nullptr, RECT{0, 0, 10, 10}, "Before");
  EXPECT_TRUE(SetWindowTextA(w, "After"));
  EXPECT_EQ(Host().Shown(w)->caption, "After");
  theRecorder.handler = [](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
    r = 0;
    // Returning true with r at 0 keeps the message from the default processing that would store
    // the text. SetWindowTextA passes that 0 on as its failure.
    return m == WM_SETTEXT;  // as the saver does: the caption never changes
  };
  EXPECT_FALSE(SetWindowTextA(w, "Refused"));
  EXPECT_EQ(Host().Shown(w)->caption, "After");
  // The length of "After". The refused text changed neither the stored caption nor the one at the
  // host.
  EXPECT_EQ(SendMessageA(w, WM_GETTEXTLENGTH, 0, 0), 5);
}

}  // namespace
