// window_class.cpp: RegisterClassA, UnregisterClassA, and which host backend
// shows a class's windows (SetClassHost).
//
// Classes belong to the instance that registers them, as application classes
// do on Windows: one name may be registered once per instance. Names are
// compared without regard to case.
#include <cstdint>

#include "host/host_windows.h"
#include "win32/window_system.h"
#include "win32/window_table.h"

namespace {

// The class's name whether it was given as text or as the atom RegisterClassA returned.
const char* ClassNameOf(LPCSTR nameOrAtom) {
  if (!nameOrAtom) return nullptr;
  if (IS_INTRESOURCE(nameOrAtom)) return NameOfAtom(UINT(reinterpret_cast<std::uintptr_t>(nameOrAtom)));
  return nameOrAtom;
}

}  // namespace

WindowClass* FindClass(LPCSTR nameOrAtom, HINSTANCE instance) {
  const char* name = ClassNameOf(nameOrAtom);
  if (!name) return nullptr;
  WindowClass* anyInstance = nullptr;
  for (const auto& c : theWindows.classes.registered) {
    if (!SameNameIgnoringCase(c->name.c_str(), name)) continue;
    if (c->instance == instance) return c.get();
    if (!anyInstance) anyInstance = c.get();
  }
  // A window made with another module's handle still finds the class, as a
  // global class would be found on Windows.
  return anyInstance;
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass) {
  if (!windowClass || !windowClass->lpfnWndProc || windowClass->cbClsExtra < 0 || windowClass->cbWndExtra < 0) return 0;
  const char* name = ClassNameOf(windowClass->lpszClassName);
  if (!name || !*name) return 0;
  for (const auto& c : theWindows.classes.registered) {
    if (c->instance == windowClass->hInstance && SameNameIgnoringCase(c->name.c_str(), name)) return 0;
  }
  const UINT atom = AtomOfName(name);
  if (!atom) return 0;
  theWindows.classes.registered.push_back(std::make_unique<WindowClass>(WindowClass{
      name, ATOM(atom), windowClass->style, windowClass->lpfnWndProc, windowClass->cbClsExtra,
      windowClass->cbWndExtra, windowClass->hInstance, windowClass->hIcon, windowClass->hCursor,
      windowClass->hbrBackground, 0}));
  return ATOM(atom);
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance) {
  const char* name = ClassNameOf(className);
  if (!name) return FALSE;
  auto& registered = theWindows.classes.registered;
  for (auto it = registered.begin(); it != registered.end(); ++it) {
    if ((*it)->instance != instance || !SameNameIgnoringCase((*it)->name.c_str(), name)) continue;
    if ((*it)->liveWindows > 0) return FALSE;  // windows of the class still exist
    registered.erase(it);
    return TRUE;
  }
  return FALSE;
}

void SetClassHost(LPCSTR className, HostWindowSystem* host) {
  const char* name = ClassNameOf(className);
  if (!name) return;
  for (ClassHostChoice& choice : theWindows.classes.hostChoices) {
    if (SameNameIgnoringCase(choice.className.c_str(), name)) {
      choice.host = host;
      return;
    }
  }
  theWindows.classes.hostChoices.push_back(ClassHostChoice{name, host});
}

bool ChosenClassHost(const std::string& className, HostWindowSystem*& host) {
  for (const ClassHostChoice& choice : theWindows.classes.hostChoices) {
    if (SameNameIgnoringCase(choice.className.c_str(), className.c_str())) {
      host = choice.host;
      return true;
    }
  }
  return false;
}
