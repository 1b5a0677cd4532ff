// message_box.cpp: MessageBoxA. The dialog host shows the box as its own
// modal message dialog (host_dialogs.h); the dialog manager runs a message
// loop of its own until the host reports the user's choice, so every
// window's messages (the owner's, the saver window's timers) keep coming
// meanwhile, as under a dialog box.
//
// The buttons of each MB_ type, their texts, and what the close box and
// Escape answer follow Windows: IDCANCEL where there is a Cancel button, IDOK
// for a box with OK alone, nothing for the others (Yes/No, Abort/Retry/Ignore).
// MB_SYSTEMMODAL and MB_TASKMODAL act as MB_APPLMODAL; MB_SETFOREGROUND and
// MB_TOPMOST are what the host does anyway.
//
// Not here: MB_HELP (refused: there is no WM_HELP), MB_USERICON and the
// other icons beyond the four (shown without an icon), disabling the owner
// while the box is up (the host's modal box takes the input of the program's
// other windows instead), the last-error value (the host has none).
#include <cstdio>

#include "host/host_display.h"
#include "win32/dialog_manager.h"
#include "win32/window_system.h"

namespace {

struct ButtonSet {
  HostMessageButton buttons[3];
  DWORD count;
  int closeAnswer;
};

// By MB_TYPEMASK: MB_OK, MB_OKCANCEL, MB_ABORTRETRYIGNORE, MB_YESNOCANCEL, MB_YESNO, MB_RETRYCANCEL, MB_CANCELTRYCONTINUE.
constexpr ButtonSet kButtonSets[] = {
    {{{IDOK, "OK"}}, 1, IDOK},
    {{{IDOK, "OK"}, {IDCANCEL, "Cancel"}}, 2, IDCANCEL},
    {{{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}}, 3, 0},
    {{{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}}, 3, IDCANCEL},
    {{{IDYES, "Yes"}, {IDNO, "No"}}, 2, 0},
    {{{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}}, 2, IDCANCEL},
    {{{IDCANCEL, "Cancel"}, {IDTRYAGAIN, "Try Again"}, {IDCONTINUE, "Continue"}}, 3, IDCANCEL},
};

HostMessageIcon IconOf(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR: return HostMessageIcon::Error;
    case MB_ICONQUESTION: return HostMessageIcon::Question;
    case MB_ICONWARNING: return HostMessageIcon::Warning;
    case MB_ICONINFORMATION: return HostMessageIcon::Information;
    default: return HostMessageIcon::None;
  }
}

DialogManagerRecord::MessageBoxRecord* LookUpMessageBox(DWORD box) {
  for (auto& record : theDialogManager.messageBoxes)
    if (record.box == box) return &record;
  return nullptr;
}

void ForgetMessageBox(DWORD box) {
  std::erase_if(theDialogManager.messageBoxes, [&](const auto& record) { return record.box == box; });
}

}  // namespace

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  const UINT buttons = type & MB_TYPEMASK;
  if (buttons >= std::size(kButtonSets) || (type & MB_HELP)) {
    std::fprintf(stderr, "quorvellan: MessageBoxA: type 0x%x is not offered\n", type);
    return 0;
  }
  HostDialogs* host = theHost.dialogs;
  if (!host) {
    std::fprintf(stderr, "quorvellan: MessageBoxA: no dialog host to show \"%s\" on\n", text ? text : "");
    return 0;
  }
  const ButtonSet& set = kButtonSets[buttons];
  DWORD defaultButton = (type & MB_DEFMASK) >> 8;
  if (defaultButton >= set.count) defaultButton = 0;  // as Windows: a default past the last button is the first

  const DWORD box = ++theDialogManager.lastMessageBox;
  theDialogManager.messageBoxes.push_back({box, false, 0});
  const HostMessageBoxRequest request{box,
                                      owner,
                                      owner && IsWindow(owner),
                                      caption ? caption : "Error",  // Windows' caption for none
                                      text ? text : "",
                                      IconOf(type),
                                      set.buttons,
                                      set.count,
                                      defaultButton,
                                      set.closeAnswer};
  if (!host->ShowHostMessageBox(request)) {
    ForgetMessageBox(box);
    return 0;
  }

  int answer = 0;
  while (true) {
    const auto* record = LookUpMessageBox(box);
    if (record->answered) {
      answer = record->answer;
      break;
    }
    MSG message{};
    if (!NextModalMessage(message)) break;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  host->CloseHostMessageBox(box);
  ForgetMessageBox(box);
  return answer;
}

void DialogHostMessageBoxAnswered(DWORD box, int answer) {
  auto* record = LookUpMessageBox(box);
  if (!record || record->answered) return;
  record->answered = true;
  record->answer = answer;
  PostMessageA(nullptr, WM_NULL, 0, 0);  // wakes the box's loop
}
