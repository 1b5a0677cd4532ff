// window_table.h: the window system's records of classes and windows, and the
// small state that goes with them (activation, cursor, atoms). The message
// queue and the timers are in message_queue.h.
//
// Window handles are 32-bit numbers with bit 30 set: the slot number plus
// one in bits 0-8 and the slot's generation (1..2047) in bits 9-19. Slots are
// taken round-robin and the generation advances when a slot is freed, so a
// destroyed window's handle stays invalid through about a million creations.
// An X11 resource id never has any of its top three bits set (the core
// protocol keeps them clear), so every non-zero number below 0x20000000 is a
// foreign window's id (an X11 window), whatever its value: the root window
// and the windows of a server with many clients have small ones. Bit 31 stays
// clear, so a handle read as a LONG (GWL_HWNDPARENT) is positive and comes
// back unchanged when widened to a pointer again. Numbers from 0x20000000 up
// that are not live handles of ours name nothing.
//
// Every function here runs on the process's one thread. Window procedures may
// destroy windows at any call out, so callers hold handles across calls, never
// WindowRecord pointers.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class HostWindowSystem;

// [SECTION] Classes
struct WindowClass {
  std::string name;
  ATOM atom;               // what RegisterClassA returned; CreateWindowExA takes it in place of the name
  UINT style;              // CS_*
  WNDPROC procedure;
  int classExtraBytes;
  int windowExtraBytes;    // GetWindowLongA / SetWindowLongA at offsets 0 and up
  HINSTANCE instance;
  HICON icon;
  HCURSOR cursor;          // set by DefWindowProcA on WM_SETCURSOR; null: the procedure sets one itself
  HBRUSH background;       // WM_ERASEBKGND fills with it
  DWORD liveWindows;       // a class with windows cannot be unregistered
};

// SetClassHost's choice for one class name, registered or not yet.
struct ClassHostChoice {
  std::string className;
  HostWindowSystem* host;  // null: windows of the class get no host window
};

// [SECTION] Windows
struct WindowRecord {
  HWND handle;
  WindowClass* windowClass;
  WNDPROC procedure;
  HINSTANCE instance;
  DWORD style;             // WS_*; WS_VISIBLE follows ShowWindow
  DWORD exStyle;           // WS_EX_*
  LONG id;                 // GWL_ID: a child's menu argument
  LONG userData;           // GWL_USERDATA
  HWND parent;             // WS_CHILD: an own window or a foreign id; else null
  HWND owner;              // a pop-up's owner (own window or foreign id), or null
  bool foreignParent;      // parent is a foreign window: rect is in its client coordinates
  RECT rect;               // in the parent's client coordinates, or the screen's for top-level windows
  std::string text;        // caption or control text, as DefWindowProcA stores it
  std::vector<BYTE> extraBytes;
  HostWindowSystem* host;  // the backend showing it, or null (children of own windows, display-less)
  bool needsPaint;         // a WM_PAINT is pending
  bool needsErase;         // and its DefWindowProcA handling sends WM_ERASEBKGND first
  bool destroying;         // DestroyWindow has begun: no second destruction, no new messages
  DWORD serial;            // creation order: enumeration follows it
};

inline constexpr DWORD kWindowSlotCount = 511;
inline constexpr DWORD kOwnWindowTag = 0x40000000;       // set in every handle of ours
inline constexpr DWORD kForeignWindowLimit = 0x20000000;  // X11 ids are below it

struct WindowSlot {
  WindowRecord* window;    // null when free
  WORD generation;         // 1..2047, advanced when the slot is freed
};

// [SECTION] The process's window system record (without the queue)
struct WindowTableRecord {
  struct {
    std::vector<std::unique_ptr<WindowClass>> registered;
    std::vector<ClassHostChoice> hostChoices;
  } classes;
  struct {
    WindowSlot slots[kWindowSlotCount];
    DWORD nextSlot;        // where the search for a free slot starts
    DWORD nextSerial;
    DWORD liveCount;
  } windows;
  struct {
    HWND foreground;       // what SetForegroundWindow / the host last made active
    HWND focus;            // the window keyboard input goes to
  } activation;
  struct {
    HCURSOR current;       // SetCursor's last argument
    bool hidden;           // SetCursor(NULL) was the last call
    int showCount;         // ShowCursor's counter: shown while >= 0
    POINT position;        // screen position when the host cannot tell (last mouse move)
  } cursor;
  std::vector<std::string> atoms;  // names of atom 0xC000 + index: classes and registered messages
  bool signalsInstalled;
};
extern WindowTableRecord theWindows;

// [SECTION] Look-ups
DWORD WindowHandleValue(HWND window);            // the 32-bit number, 0 for pointers wider than that
HWND WindowFromValue(DWORD value);
WindowRecord* LookUpWindow(HWND window);         // own live windows only (also while being destroyed)
bool IsForeignWindow(HWND window);               // a number below kForeignWindowLimit the host confirms
std::vector<HWND> WindowsInCreationOrder();      // every live own window
std::vector<HWND> ChildrenOf(HWND window);       // own children, creation order
bool IsSelfOrDescendant(HWND window, HWND ancestor);
bool IsShownOnScreen(const WindowRecord& window);  // it and every own ancestor have WS_VISIBLE

WindowRecord* AllocateWindow();                  // null when every slot is taken
void FreeWindow(HWND window);

// [SECTION] Classes
WindowClass* FindClass(LPCSTR nameOrAtom, HINSTANCE instance);  // any instance's class when none of `instance`
bool ChosenClassHost(const std::string& className, HostWindowSystem*& host);  // false: no choice made

// Case-insensitive ASCII comparison, as Windows compares class names, captions and atoms.
bool SameNameIgnoringCase(const char* a, const char* b);
// The atom of `name` (0xC000 and up), added when new; 0 when the table is full or the name is empty.
UINT AtomOfName(LPCSTR name);
const char* NameOfAtom(UINT atom);               // null when not an atom of ours

// [SECTION] Shared operations
// The window's client origin on the screen (own parents followed up; a
// foreign parent through the host). False for unknown windows.
bool ClientOriginOnScreen(HWND window, POINT& origin);
// Tell the host whether the cursor is shown over our windows.
void ApplyCursorVisibility();
// Install the SIGTERM/SIGINT/SIGHUP handlers (once).
void InstallTerminationHandlers();
// From now on those signals are ignored: the process is ending by itself.
void IgnoreTerminationSignals();
// When a termination signal has arrived: post WM_CLOSE to every own window
// without an own parent. Called at the start of each retrieval.
void HandleTerminationRequest();
// The first termination signal that closed windows so, 0 when none has: the
// process is ending because of it.
int TerminationEndingSignal();
// The suspends and resumes noted by NoteHostPower since the last call, as
// HostPower. Called at the start of each retrieval.
void DeliverPowerNotes();
