// winuser.h (host target): windows, messages, timers, cursor, dialogs and the
// screen, declared in our own words from the published Win32 API. The host's
// window system (platform/win32, shown by platform/host) provides them.
//
// Index:
//   [SECTION] Procedures and records     WNDPROC, WNDCLASSA, MSG, CREATESTRUCTA, DEVMODEA
//   [SECTION] Messages                   WM_*, and the parameters the saver looks at
//   [SECTION] Styles                     CS_*, WS_*, WS_EX_*, DS_*, BS_*, SS_*, ES_*
//   [SECTION] Keys and mouse             VK_*, MK_*
//   [SECTION] Resources                  MAKEINTRESOURCEA, IDI_*, IDC_*
//   [SECTION] Functions
#pragma once

#include <windows.h>

// [SECTION] Procedures and records
using WNDPROC = LRESULT(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = INT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void(CALLBACK*)(HWND, UINT, UINT_PTR, DWORD);

// The dialog class asks for at least DLGWINDOWEXTRA bytes in cbWndExtra; those bytes are then
// reached through GetWindowLongA and SetWindowLongA with indices from 0 upwards.
struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};
using LPWNDCLASSA = WNDCLASSA*;

// One record travels through the whole loop: GetMessageA or PeekMessageA fills it,
// TranslateMessage reads it, and DispatchMessageA hands its first four fields to the window
// procedure. A null hwnd marks a message posted to the thread rather than to a window.
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;  // GetTickCount when the message was queued
  POINT pt;    // cursor position in screen coordinates when it was queued
};
using LPMSG = MSG*;

// WM_CREATE's lParam points at one of these.
struct CREATESTRUCTA {
  // The last argument of CreateWindowExA arrives here unchanged, which is how a creator passes its
  // own object to the window procedure.
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  // The sizes and positions run cy, cx, y, x, the reverse of CreateWindowExA's parameters, so fill
  // and read them by name; a positional initialiser in parameter order would swap them.
  int cy;
  int cx;
  int y;
  int x;
  // Signed here although CreateWindowExA takes a DWORD: a WS_POPUP window shows up as a negative
  // number, so test bits instead of comparing magnitudes.
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};
using LPCREATESTRUCTA = CREATESTRUCTA*;

// The display fields stand directly in the record, with no union around them. With 32-bit DWORD
// and LONG everything falls on its natural alignment: dmBitsPerPel sits at offset 104 and the
// whole record takes 124 bytes. Adding or reordering fields changes the size that callers store in
// dmSize.
struct DEVMODEA {
  BYTE dmDeviceName[32];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;         // callers set sizeof(DEVMODEA)
  WORD dmDriverExtra;
  DWORD dmFields;      // DM_* bits of the fields that hold values
  POINT dmPosition;
  DWORD dmDisplayOrientation;
  DWORD dmDisplayFixedOutput;
  SHORT dmColor;
  SHORT dmDuplex;
  SHORT dmYResolution;
  SHORT dmTTOption;
  SHORT dmCollate;
  BYTE dmFormName[32];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFlags;
  DWORD dmDisplayFrequency;
};
using LPDEVMODEA = DEVMODEA*;

// These bits go into dmFields, and a field is meaningful when its bit is set. A mode that gives
// just a width and a height carries 0x00080000 | 0x00100000 = 0x00180000.
inline constexpr DWORD DM_POSITION = 0x00000020;
inline constexpr DWORD DM_BITSPERPEL = 0x00040000;
inline constexpr DWORD DM_PELSWIDTH = 0x00080000;
inline constexpr DWORD DM_PELSHEIGHT = 0x00100000;
inline constexpr DWORD DM_DISPLAYFLAGS = 0x00200000;
inline constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;
// Passed as modeNumber in place of an index. The value is 0xFFFFFFFF, so it cannot be confused
// with the indices counted up from 0 when listing modes.
inline constexpr DWORD ENUM_CURRENT_SETTINGS = static_cast<DWORD>(-1);
inline constexpr DWORD ENUM_REGISTRY_SETTINGS = static_cast<DWORD>(-2);

// [SECTION] Messages
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_POWER = 0x0048;
inline constexpr UINT WM_HELP = 0x0053;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr UINT WM_NCCREATE = 0x0081;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_GETDLGCODE = 0x0087;  // lParam: the key's MSG, or null
// Bounds for the filter arguments of GetMessageA and PeekMessageA. The lower one equals
// WM_KEYDOWN, so both cannot be case labels in the same switch.
inline constexpr UINT WM_KEYFIRST = 0x0100;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
// The SYS forms replace WM_KEYDOWN and WM_KEYUP while Alt is held, so code that reacts to any key
// has to look at both pairs.
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_KEYLAST = 0x0109;
// lParam is the initParameter given to DialogBoxParamA. Returning TRUE lets the system set the
// focus; FALSE says that the procedure has set it itself.
inline constexpr UINT WM_INITDIALOG = 0x0110;
// From a control, LOWORD(wParam) is its id, HIWORD(wParam) the notification code and lParam its
// handle. A click on the OK button gives MAKEWPARAM(IDOK, BN_CLICKED), which is 1.
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_MOUSEFIRST = 0x0200;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
// Unlike the other mouse messages, its lParam holds screen coordinates, so use ScreenToClient
// before comparing them with client positions.
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_MOUSELAST = 0x020A;
inline constexpr UINT WM_POWERBROADCAST = 0x0218;
// Numbers from here to 0x7FFF belong to the window class that defines them; those from WM_APP to
// 0xBFFF belong to the application. RegisterWindowMessageA's numbers start above both.
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// WM_SYSCOMMAND commands (the low four bits are the system's own).
inline constexpr WPARAM SC_SIZE = 0xF000;
inline constexpr WPARAM SC_MOVE = 0xF010;
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_NEXTWINDOW = 0xF040;
inline constexpr WPARAM SC_PREVWINDOW = 0xF050;
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_KEYMENU = 0xF100;
inline constexpr WPARAM SC_RESTORE = 0xF120;
inline constexpr WPARAM SC_TASKLIST = 0xF130;
// Mask wParam with 0xFFF0 before comparing: 0xF142 & 0xFFF0 is 0xF140 and matches, while the
// unmasked number would not.
inline constexpr WPARAM SC_SCREENSAVE = 0xF140;
inline constexpr WPARAM SC_MONITORPOWER = 0xF170;

// WM_POWER and WM_POWERBROADCAST events.
inline constexpr WPARAM PWR_SUSPENDREQUEST = 1;
inline constexpr WPARAM PWR_SUSPENDRESUME = 2;
inline constexpr WPARAM PWR_CRITICALRESUME = 3;
inline constexpr WPARAM PBT_APMSUSPEND = 0x0004;
inline constexpr WPARAM PBT_APMRESUMESUSPEND = 0x0007;
inline constexpr WPARAM PBT_APMRESUMEAUTOMATIC = 0x0012;

// WM_ACTIVATE states.
inline constexpr WPARAM WA_INACTIVE = 0;
// The state is the low word of WM_ACTIVATE's wParam; the high word tells whether the window is
// minimised. Compare LOWORD(wParam), since the whole parameter can differ from all three values.
inline constexpr WPARAM WA_ACTIVE = 1;
inline constexpr WPARAM WA_CLICKACTIVE = 2;

// PeekMessageA flags.
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
inline constexpr UINT PM_NOYIELD = 0x0002;

// Buttons.
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_SETSTATE = 0x00F3;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr WPARAM BST_UNCHECKED = 0;
inline constexpr WPARAM BST_CHECKED = 1;
inline constexpr WPARAM BST_INDETERMINATE = 2;
inline constexpr LRESULT BST_PUSHED = 0x0004;  // BM_GETSTATE: held down (Space, until it is let go)
inline constexpr LRESULT BST_FOCUS = 0x0008;   // BM_GETSTATE: the button has the keyboard focus
inline constexpr WORD BN_CLICKED = 0;
// Edit fields.
inline constexpr WORD EN_SETFOCUS = 0x0100;
inline constexpr WORD EN_KILLFOCUS = 0x0200;
inline constexpr WORD EN_CHANGE = 0x0300;
inline constexpr UINT EM_SETSEL = 0x00B1;  // wParam start, lParam end: 0, -1 all; start -1 none
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
// WM_GETDLGCODE answers: which keys a control keeps from the dialog manager, and what it is.
inline constexpr LRESULT DLGC_WANTARROWS = 0x0001;
inline constexpr LRESULT DLGC_WANTTAB = 0x0002;
inline constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
inline constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
inline constexpr LRESULT DLGC_HASSETSEL = 0x0008;  // takes EM_SETSEL: its text is selected when Tab reaches it
inline constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
inline constexpr LRESULT DLGC_WANTCHARS = 0x0080;
inline constexpr LRESULT DLGC_STATIC = 0x0100;
inline constexpr LRESULT DLGC_BUTTON = 0x2000;
// Static icons, and the window bytes of the dialog class.
inline constexpr UINT STM_SETICON = 0x0170;
inline constexpr UINT STM_GETICON = 0x0171;
inline constexpr int DLGWINDOWEXTRA = 30;  // cbWndExtra of the dialog class: DWL_MSGRESULT and the rest

// Dialog results of the standard buttons.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDTRYAGAIN = 10;
inline constexpr int IDCONTINUE = 11;

// MessageBoxA's type: one set of buttons, one icon, which button is the default.
inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_OKCANCEL = 0x0001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
inline constexpr UINT MB_YESNOCANCEL = 0x0003;
inline constexpr UINT MB_YESNO = 0x0004;
inline constexpr UINT MB_RETRYCANCEL = 0x0005;
inline constexpr UINT MB_CANCELTRYCONTINUE = 0x0006;
inline constexpr UINT MB_TYPEMASK = 0x000F;
inline constexpr UINT MB_ICONHAND = 0x0010;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x0020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x0030;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONASTERISK = 0x0040;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr UINT MB_ICONMASK = 0x00F0;
inline constexpr UINT MB_DEFBUTTON1 = 0x0000;
inline constexpr UINT MB_DEFBUTTON2 = 0x0100;
inline constexpr UINT MB_DEFBUTTON3 = 0x0200;
inline constexpr UINT MB_DEFBUTTON4 = 0x0300;
inline constexpr UINT MB_DEFMASK = 0x0F00;
inline constexpr UINT MB_APPLMODAL = 0x0000;
inline constexpr UINT MB_SYSTEMMODAL = 0x1000;  // on the host as MB_APPLMODAL
inline constexpr UINT MB_TASKMODAL = 0x2000;    // on the host as MB_APPLMODAL
inline constexpr UINT MB_HELP = 0x4000;         // not offered: the box is refused
inline constexpr UINT MB_SETFOREGROUND = 0x10000;
inline constexpr UINT MB_TOPMOST = 0x40000;

// GetWindowLongA / SetWindowLongA indices.
inline constexpr int GWL_WNDPROC = -4;
// Negative indices name fields that the system keeps for every window; indices from 0 upwards are
// byte offsets into the cbWndExtra bytes.
inline constexpr int GWL_HINSTANCE = -6;
inline constexpr int GWL_HWNDPARENT = -8;
inline constexpr int GWL_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
// The value passes through a 32-bit LONG, so it has room for a number or a table index but not for
// a 64-bit pointer.
inline constexpr int GWL_USERDATA = -21;
// A dialog procedure's own return value mostly says whether it handled the message. The result
// meant for the sender is stored at this index first, and then TRUE is returned.
inline constexpr int DWL_MSGRESULT = 0;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;

// GetSystemMetrics.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;

// Parameters of the low and high word of a message parameter.
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xFFFF))
// Shifting before masking keeps bits 16 to 31 and drops anything above them in a 64-bit parameter:
// 0x00030102 gives 3, where LOWORD gives 0x0102.
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xFFFF))
// Each half is cut to a WORD before it is widened, so a negative low half cannot spill into the
// high one: MAKELONG(-1, 2) is 0x0002FFFF, not 0xFFFFFFFF.
#define MAKELONG(low, high) \
  (static_cast<LONG>((static_cast<DWORD>(static_cast<WORD>(low))) | (static_cast<DWORD>(static_cast<WORD>(high)) << 16)))
// The step through DWORD stops sign extension on 64-bit hosts. With a high word of 0x8000 the LONG
// is negative, yet the parameter becomes 0x80000000 and not 0xFFFFFFFF80000000.
#define MAKEWPARAM(low, high) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(low, high))))
#define MAKELPARAM(low, high) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(low, high))))
// The cast to SHORT restores the sign, which positions left of or above the origin need: a low
// word of 0xFFF6 gives -10, where LOWORD alone would give 65526.
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<SHORT>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<SHORT>(HIWORD(lp))))
#define GET_WHEEL_DELTA_WPARAM(wp) (static_cast<SHORT>(HIWORD(wp)))
// One wheel notch. Finer wheels report smaller steps, so add the deltas up before dividing by
// this; a high word of 0xFF88 is -120, one notch towards the user.
inline constexpr int WHEEL_DELTA = 120;

// [SECTION] Styles
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr UINT CS_OWNDC = 0x0020;
inline constexpr UINT CS_CLASSDC = 0x0040;
inline constexpr UINT CS_PARENTDC = 0x0080;
inline constexpr UINT CS_NOCLOSE = 0x0200;
inline constexpr UINT CS_SAVEBITS = 0x0800;

inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
// Two bits, WS_BORDER | WS_DLGFRAME. To detect a caption, compare (style & WS_CAPTION) with
// WS_CAPTION, since a plain border alone also gives a non-zero result.
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
// WS_CAPTION, WS_SYSMENU and WS_THICKFRAME plus 0x00030000. Those last two bits have the values of
// WS_GROUP and WS_TABSTOP, but on a top-level window they stand for the minimise and maximise
// boxes.
inline constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;

inline constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;

inline constexpr DWORD DS_3DLOOK = 0x0004;
inline constexpr DWORD DS_SETFONT = 0x0040;
inline constexpr DWORD DS_MODALFRAME = 0x0080;
inline constexpr DWORD DS_CENTER = 0x0800;

inline constexpr DWORD BS_PUSHBUTTON = 0x0000;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
inline constexpr DWORD BS_CHECKBOX = 0x0002;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
inline constexpr DWORD BS_RADIOBUTTON = 0x0004;
inline constexpr DWORD BS_3STATE = 0x0005;
inline constexpr DWORD BS_AUTO3STATE = 0x0006;
inline constexpr DWORD BS_GROUPBOX = 0x0007;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
// The button kinds are numbers, not flags: BS_AUTOCHECKBOX (3) contains the bits of both
// BS_DEFPUSHBUTTON and BS_CHECKBOX. Mask with this and compare for equality.
inline constexpr DWORD BS_TYPEMASK = 0x000F;

inline constexpr DWORD SS_LEFT = 0x0000;
inline constexpr DWORD SS_CENTER = 0x0001;
inline constexpr DWORD SS_RIGHT = 0x0002;
inline constexpr DWORD SS_ICON = 0x0003;
// Needed for the same reason as BS_TYPEMASK: SS_ICON (3) equals SS_CENTER | SS_RIGHT, so a bit
// test would take an icon for aligned text.
inline constexpr DWORD SS_TYPEMASK = 0x001F;

inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_NUMBER = 0x2000;

#define CW_USEDEFAULT (static_cast<int>(0x80000000u))
#define HWND_DESKTOP (static_cast<HWND>(nullptr))

// [SECTION] Keys and mouse
inline constexpr int VK_LBUTTON = 0x01;
inline constexpr int VK_RBUTTON = 0x02;
inline constexpr int VK_CANCEL = 0x03;
inline constexpr int VK_MBUTTON = 0x04;
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_CLEAR = 0x0C;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;  // Alt
inline constexpr int VK_PAUSE = 0x13;
inline constexpr int VK_CAPITAL = 0x14;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_SNAPSHOT = 0x2C;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
// '0'..'9' and 'A'..'Z' are their ASCII codes.
inline constexpr int VK_LWIN = 0x5B;
inline constexpr int VK_RWIN = 0x5C;
inline constexpr int VK_APPS = 0x5D;
// The digits run on to 0x69, directly below VK_MULTIPLY, so digit n is VK_NUMPAD0 + n.
inline constexpr int VK_NUMPAD0 = 0x60;
inline constexpr int VK_MULTIPLY = 0x6A;
inline constexpr int VK_ADD = 0x6B;
inline constexpr int VK_SEPARATOR = 0x6C;
inline constexpr int VK_SUBTRACT = 0x6D;
inline constexpr int VK_DECIMAL = 0x6E;
inline constexpr int VK_DIVIDE = 0x6F;
inline constexpr int VK_F1 = 0x70;  // VK_F1 + n - 1 up to VK_F24
inline constexpr int VK_F12 = 0x7B;
inline constexpr int VK_F24 = 0x87;
inline constexpr int VK_NUMLOCK = 0x90;
inline constexpr int VK_SCROLL = 0x91;
// Key messages carry the sideless VK_SHIFT, VK_CONTROL and VK_MENU in wParam; the left and right
// codes serve for asking about the state of one particular key.
inline constexpr int VK_LSHIFT = 0xA0;
inline constexpr int VK_RSHIFT = 0xA1;
inline constexpr int VK_LCONTROL = 0xA2;
inline constexpr int VK_RCONTROL = 0xA3;
inline constexpr int VK_LMENU = 0xA4;
inline constexpr int VK_RMENU = 0xA5;
inline constexpr int VK_OEM_1 = 0xBA;      // ;:
inline constexpr int VK_OEM_PLUS = 0xBB;
inline constexpr int VK_OEM_COMMA = 0xBC;
inline constexpr int VK_OEM_MINUS = 0xBD;
inline constexpr int VK_OEM_PERIOD = 0xBE;
inline constexpr int VK_OEM_2 = 0xBF;      // /?
inline constexpr int VK_OEM_3 = 0xC0;      // `~
inline constexpr int VK_OEM_4 = 0xDB;      // [{
inline constexpr int VK_OEM_5 = 0xDC;      // \|
inline constexpr int VK_OEM_6 = 0xDD;      // ]}
inline constexpr int VK_OEM_7 = 0xDE;      // '"

inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;

// [SECTION] Resources
// A resource named by number travels as a pointer whose value is the number.
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE(i) MAKEINTRESOURCEA(i)
// True when nothing is set above the low 16 bits, as for MAKEINTRESOURCEA(32512). A null pointer
// passes too, so test for null first where it has its own meaning.
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
// The same number as IDI_APPLICATION; whether it means the icon or the cursor depends on calling
// LoadIconA or LoadCursorA.
#define IDC_ARROW MAKEINTRESOURCEA(32512)

// [SECTION] Functions
// Window classes and windows.
ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass);  // 0 on failure (also when the name is taken)
BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance);
// Returns null on failure. The window procedure already runs during this call, so state it relies
// on must be ready beforehand. For a WS_CHILD window the menu argument carries the control id.
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                            int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter);
BOOL WINAPI DestroyWindow(HWND window);
BOOL WINAPI IsWindow(HWND window);
HWND WINAPI GetParent(HWND window);
LONG WINAPI GetWindowLongA(HWND window, int index);
LONG WINAPI SetWindowLongA(HWND window, int index, LONG value);  // returns the previous value
BOOL WINAPI GetClientRect(HWND window, LPRECT rect);             // left and top are 0
BOOL WINAPI GetWindowRect(HWND window, LPRECT rect);             // screen coordinates
BOOL WINAPI ClientToScreen(HWND window, LPPOINT point);
BOOL WINAPI ScreenToClient(HWND window, LPPOINT point);
BOOL WINAPI ShowWindow(HWND window, int command);                // the previous visibility
BOOL WINAPI UpdateWindow(HWND window);
BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL WINAPI ValidateRect(HWND window, const RECT* rect);
BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text);
int WINAPI GetWindowTextA(HWND window, LPSTR text, int size);
HWND WINAPI FindWindowA(LPCSTR className, LPCSTR windowName);    // also another process's windows on the display
BOOL WINAPI SetForegroundWindow(HWND window);
HWND WINAPI GetForegroundWindow();
int WINAPI GetSystemMetrics(int index);

// Messages.
BOOL WINAPI GetMessageA(LPMSG message, HWND window, UINT first, UINT last);  // 0 for WM_QUIT, -1 on error
// Returns at once, FALSE when nothing is waiting. Its result does not single out WM_QUIT as
// GetMessageA's does, so a loop built on it must check the message number itself.
BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT first, UINT last, UINT flags);
// Call it before DispatchMessageA: it turns key-down messages into WM_CHAR messages in the queue
// and leaves the record it was given unchanged.
BOOL WINAPI TranslateMessage(const MSG* message);
LRESULT WINAPI DispatchMessageA(const MSG* message);
// Queues the message and returns, so memory that the parameters point at must still exist when it
// is handled. SendMessageA returns after the handling, so a local buffer will do there.
BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI WaitMessage();  // until a message is there for the thread
void WINAPI PostQuitMessage(int exitCode);
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
UINT WINAPI RegisterWindowMessageA(LPCSTR name);  // 0xC000..0xFFFF, the same number for the same name

// Timers.
UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC procedure);
BOOL WINAPI KillTimer(HWND window, UINT_PTR id);

// Cursor and class resources.
BOOL WINAPI GetCursorPos(LPPOINT point);  // screen coordinates
HCURSOR WINAPI SetCursor(HCURSOR cursor);  // null hides it; returns the previous one
// Counts rather than switches, so hides and shows must pair up. From 0, two calls with FALSE give
// -2, and one with TRUE gives -1, which still hides the cursor. At 0 or more it shows, unless
// SetCursor last got null.
int WINAPI ShowCursor(BOOL show);
HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name);
int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size);

// Dialogs.
INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure,
                               LPARAM initParameter);  // EndDialog's result, -1 when it cannot be shown
BOOL WINAPI EndDialog(HWND dialog, INT_PTR result);
HWND WINAPI GetDlgItem(HWND dialog, int id);
int WINAPI GetDlgCtrlID(HWND control);
BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size);  // at most size - 1 bytes, terminated
LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
UINT WINAPI IsDlgButtonChecked(HWND dialog, int id);
BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check);
// The dialog's controls in template order, skipping hidden and disabled ones:
// the next (or previous) WS_TABSTOP control, wrapping; and the next (or
// previous) control of the WS_GROUP group, wrapping within it. A null control
// starts from the end (or the start). The control itself when nothing else is found.
HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// A modal message box owned by `owner` (or none), with the buttons, icon and
// default button `type` names; the button pressed (IDOK, IDCANCEL, ...), or 0
// when no box can be shown. Its loop dispatches every window's messages.
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// The screen.
HDC WINAPI GetDC(HWND window);  // null: the whole screen
// Pairs with GetDC and takes the same window, null included.
int WINAPI ReleaseDC(HWND window, HDC dc);
// To list the modes, count modeNumber up from 0 until the call returns FALSE.
BOOL WINAPI EnumDisplaySettingsA(LPCSTR deviceName, DWORD modeNumber, LPDEVMODEA mode);

// Text.
LPSTR WINAPI CharNextA(LPCSTR text);
