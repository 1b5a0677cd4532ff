// offscreen_dialogs.cpp: the display-less dialog host. Everything the dialog
// manager says is recorded as it is said; the user's actions change the
// record the way a toolkit's widgets would change (a clicked radio button is
// checked and its group's others are not, a focused field takes characters
// over its selection) before the report goes out.
#include "host/offscreen/offscreen_dialogs.h"

#include <algorithm>

#include "host/host_display.h"
#include "win32/window_system.h"

namespace {

// The host whose actions wait for the dialog manager: the event pump's way back to it.
struct OffscreenDialogsRecord {
  // Pump is a plain function with no argument, so it finds its host here. Act sets it before
  // installing the pump, and the destructor clears it if it still names the host going away.
  OffscreenDialogs* waiting;
};
OffscreenDialogsRecord theOffscreenDialogs{};

// The kinds left out still report their click; the focus just stays where it was.
bool TakesFocusOnClick(HostControlKind kind) {
  return kind == HostControlKind::PushButton || kind == HostControlKind::DefaultPushButton ||
         kind == HostControlKind::RadioButton || kind == HostControlKind::Edit;
}

}  // namespace

OffscreenDialogs::OffscreenDialogs(HostDialogFont font) : font_(font) { theHost.dialogs = this; }

// Each global is cleared when it still names this host, so a host installed later keeps its place.
OffscreenDialogs::~OffscreenDialogs() {
  if (pumping_) RemoveEventPump(Pump);
  if (theOffscreenDialogs.waiting == this) theOffscreenDialogs.waiting = nullptr;
  if (theHost.dialogs == this) theHost.dialogs = nullptr;
}

// The answer is the fixed font from the constructor, so layouts do not depend on installed fonts;
// the request is merely noted for a test to read.
HostDialogFont OffscreenDialogs::DialogFont(const char* face, int pointSize) {
  fontFace_ = face ? face : "";
  fontPoints_ = pointSize;
  return font_;
}

// Texts and pixels are copied into the record, null texts as empty ones. The dialog starts hidden
// and without focus; a refusal leaves dialogs_ and last_ untouched.
bool OffscreenDialogs::CreateHostDialog(const HostDialogRequest& request) {
  if (refuse_) return false;
  OffscreenDialog d{request.dialog,        request.owner, request.ownerIsOwn, request.caption ? request.caption : "",
                    request.clientWidth,   request.clientHeight, {}, false, nullptr, {}};
  for (DWORD i = 0; i < request.iconCount; ++i) {
    const HostIconImage& icon = request.icons[i];
    // Pixels are read as width * height DWORDs without row padding: a 32 by 32 icon takes 1024.
    d.icons.push_back(OffscreenIcon{icon.width, icon.height,
                                    std::vector<DWORD>(icon.pixels, icon.pixels + std::size_t(icon.width) * icon.height)});
  }
  for (DWORD i = 0; i < request.controlCount; ++i) {
    const HostDialogControl& c = request.controls[i];
    // Positional, so it must follow the member order of OffscreenControl. The closing zeros are
    // the icon size, its empty pixels and the selection.
    OffscreenControl control{c.control, c.kind, c.rect, c.text ? c.text : "", c.checked, c.group, c.tabStop, 0, 0, {},
                             0, 0};
    if (c.icon) {
      control.iconWidth = c.icon->width;
      control.iconHeight = c.icon->height;
      control.iconPixels.assign(c.icon->pixels, c.icon->pixels + std::size_t(c.icon->width) * c.icon->height);
    }
    d.controls.push_back(std::move(control));
  }
  dialogs_.push_back(std::move(d));
  // A copy rather than a pointer, so that it outlives both the erasing of the dialog and a
  // reallocation of dialogs_. `d` has been moved from by now, hence back().
  last_ = dialogs_.back();
  return true;
}

void OffscreenDialogs::ShowHostDialog(HWND dialog, bool visible) {
  OffscreenDialog* d = Find(dialog);
  if (!d) return;
  // OnShown answers the change from hidden to visible; showing a visible dialog again does not run
  // it a second time.
  const bool appears = visible && !d->visible;
  d->visible = visible;
  last_ = *d;
  // Comes last because the callback may act on the dialog at once: the record is already up to
  // date, and `d` is not used afterwards.
  if (appears && OnShown) OnShown(dialog);
}

void OffscreenDialogs::DestroyHostDialog(HWND dialog) {
  auto at = std::find_if(dialogs_.begin(), dialogs_.end(), [&](const OffscreenDialog& d) { return d.dialog == dialog; });
  if (at == dialogs_.end()) return;
  // Copied before the erase, so that Last() can still tell how the dialog looked at its end.
  last_ = *at;
  dialogs_.erase(at);
  std::erase_if(pending_, [&](const PendingAction& a) { return a.dialog == dialog; });  // no one to give them to
}

// Text set by the dialog manager is not reported back to it; DialogHostTextChanged is kept for the
// user's edits, in FieldText.
void OffscreenDialogs::SetControlText(HWND dialog, HWND control, const char* text) {
  if (OffscreenControl* c = FindControl(dialog, control)) {
    c->text = text ? text : "";
    c->selectionStart = c->selectionEnd = 0;  // a field given new text has its caret at the start
  }
  if (const OffscreenDialog* d = Find(dialog)) last_ = *d;
}

// Changes this one control's mark. Clearing the others of a radio group is left to the caller,
// whereas Click does it itself.
void OffscreenDialogs::SetControlChecked(HWND dialog, HWND control, bool checked) {
  if (OffscreenControl* c = FindControl(dialog, control)) c->checked = checked;
  if (const OffscreenDialog* d = Find(dialog)) last_ = *d;
}

// On false, for an unknown control or one that is not a field, `text` is left as it was.
bool OffscreenDialogs::ReadControlText(HWND dialog, HWND control, std::string& text) {
  const OffscreenControl* c = FindControl(dialog, control);
  if (!c || c->kind != HostControlKind::Edit) return false;
  text = c->text;
  return true;
}

// The dialog manager moves the focus here, so nothing is reported; Focus is the counterpart that
// reports a move by the user.
void OffscreenDialogs::FocusControl(HWND dialog, HWND control) {
  if (OffscreenDialog* d = Find(dialog)) {
    d->focus = control;
    last_ = *d;
  }
}

void OffscreenDialogs::SetControlSelection(HWND dialog, HWND control, int start, int end) {
  OffscreenControl* c = FindControl(dialog, control);
  if (!c || c->kind != HostControlKind::Edit) return;
  const int length = int(c->text.size());
  // With five characters, 0 to 100 becomes 0 to 5, and 2 to -1 becomes 2 to 2, a bare caret: the
  // end is held at or after the start.
  c->selectionStart = std::clamp(start, 0, length);  // the anchor
  c->selectionEnd = std::clamp(end, c->selectionStart, length);  // the caret
  last_ = *Find(dialog);
}

bool OffscreenDialogs::ShowHostMessageBox(const HostMessageBoxRequest& request) {
  if (refuse_) return false;
  OffscreenMessageBox shown{request.box,
                            request.owner,
                            request.ownerIsOwn,
                            request.caption ? request.caption : "",
                            request.text ? request.text : "",
                            request.icon,
                            {},
                            request.defaultButton,
                            request.closeAnswer,
                            true,
                            0};
  for (DWORD i = 0; i < request.buttonCount; ++i)
    shown.buttons.push_back(OffscreenMessageButton{request.buttons[i].id, request.buttons[i].text});
  // Recorded before anyone answers, because PressMessageBoxButton finds the box by its number and
  // may run at once. A default index beyond the buttons presses nothing, and the box stays open.
  messageBoxes_.push_back(std::move(shown));
  if (OnMessageBox) {
    OnMessageBox(request.box);
  } else if (request.defaultButton < request.buttonCount) {
    PressMessageBoxButton(request.box, request.buttons[request.defaultButton].id);
  }
  return true;
}

// The record stays in messageBoxes_ for later inspection; clearing `open` makes an answer still
// queued come to nothing.
void OffscreenDialogs::CloseHostMessageBox(DWORD box) {
  if (OffscreenMessageBox* shown = FindMessageBox(box)) shown->open = false;
}

// The pointer leads into dialogs_, so it holds only until a dialog is made or destroyed.
const OffscreenDialog* OffscreenDialogs::Shown(HWND dialog) const {
  for (const OffscreenDialog& d : dialogs_)
    if (d.dialog == dialog) return &d;
  return nullptr;
}

const OffscreenControl* OffscreenDialogs::Control(HWND dialog, HWND control) const {
  const OffscreenDialog* d = Shown(dialog);
  if (!d) return nullptr;
  for (const OffscreenControl& c : d->controls)
    if (c.control == control) return &c;
  return nullptr;
}

// [SECTION] The user
void OffscreenDialogs::Act(HWND dialog, std::function<void()> act) {
  // Both conditions matter: even when the dialog manager has caught up, a new action must not
  // overtake those already queued.
  if (pending_.empty() && DialogHostCaughtUp()) {
    act();
    return;
  }
  pending_.push_back(PendingAction{dialog, std::move(act)});
  if (!pumping_) {
    theOffscreenDialogs.waiting = this;
    AddEventPump(Pump);
    pumping_ = true;
  }
}

void OffscreenDialogs::Pump() {
  if (theOffscreenDialogs.waiting) theOffscreenDialogs.waiting->Deliver();
}

// Asks again before each action, since the one before may have given the dialog manager new work.
// Of three queued keys, if the first leaves it behind, two wait for the next pump. The pump is
// removed once the queue is empty.
void OffscreenDialogs::Deliver() {
  while (!pending_.empty() && DialogHostCaughtUp()) {
    // Taken out of the queue before it runs: the action may destroy a dialog, which erases from
    // pending_, or queue further actions.
    std::function<void()> act = std::move(pending_.front().act);
    pending_.pop_front();
    act();
  }
  if (pending_.empty() && pumping_) {
    RemoveEventPump(Pump);
    pumping_ = false;
  }
}

void OffscreenDialogs::Focus(OffscreenDialog& d, OffscreenControl& c) {
  // A click into the control that already has the focus reports no move.
  if (d.focus == c.control) return;
  d.focus = c.control;
  last_ = d;
  DialogHostFocused(c.control);
}

void OffscreenDialogs::Click(HWND dialog, HWND control) {
  Act(dialog, [this, dialog, control] {
    // Looked up when the action runs, not when it is queued: the dialog may be gone by then, and
    // the click is dropped.
    OffscreenDialog* d = Find(dialog);
    OffscreenControl* clicked = FindControl(dialog, control);
    if (!d || !clicked) return;
    if (TakesFocusOnClick(clicked->kind)) Focus(*d, *clicked);
    if (clicked->kind == HostControlKind::Edit) {
      clicked->selectionStart = clicked->selectionEnd = int(clicked->text.size());  // the caret where it was clicked: the end
      return;
    }
    if (clicked->kind == HostControlKind::RadioButton) {
      // The whole group is settled before the click is reported, so the dialog manager hears of it
      // with exactly the clicked button checked.
      for (OffscreenControl& c : d->controls)
        if (c.kind == HostControlKind::RadioButton && c.group == clicked->group) c.checked = c.control == control;
    }
    DialogHostClicked(control);
  });
}

void OffscreenDialogs::Type(HWND dialog, HWND control, const char* text) {
  // The text is copied into the action, which may run after the caller's buffer is gone. It
  // replaces the field's content and leaves the caret at its end.
  Act(dialog, [this, dialog, control, typed = std::string(text ? text : "")] {
    OffscreenDialog* d = Find(dialog);
    OffscreenControl* c = FindControl(dialog, control);
    if (!d || !c || c->kind != HostControlKind::Edit) return;
    Focus(*d, *c);
    FieldText(*c, typed, int(typed.size()));
  });
}

void OffscreenDialogs::PressKey(HWND dialog, int virtualKey, bool shift) {
  Act(dialog, [this, dialog, virtualKey, shift] {
    // The dialog manager has first call on the key; a true result means it took it, and the field
    // gets what it declines.
    if (!Find(dialog) || DialogHostKey(dialog, virtualKey, shift)) return;
    OffscreenControl* field = FindControl(dialog, Find(dialog)->focus);
    if (field && field->kind == HostControlKind::Edit) FieldKey(*field, virtualKey, shift);
  });
}

void OffscreenDialogs::TypeCharacters(HWND dialog, const char* text) {
  for (const char* p = text; p && *p; ++p) {
    // One action per character, so each goes to whichever field has the focus when its turn comes,
    // even if an earlier one moved it.
    Act(dialog, [this, dialog, character = *p] {
      OffscreenDialog* d = Find(dialog);
      OffscreenControl* field = d ? FindControl(dialog, d->focus) : nullptr;
      if (!field || field->kind != HostControlKind::Edit) return;  // a button takes no characters
      // Shift with an arrow can leave the caret before the anchor, so the two are put in order.
      // Typing X over 1 to 4 of "hello" gives "hXo" with the caret at 2.
      const int start = std::min(field->selectionStart, field->selectionEnd);
      const int end = std::max(field->selectionStart, field->selectionEnd);
      std::string text = field->text;
      text.replace(std::size_t(start), std::size_t(end - start), 1, character);
      FieldText(*field, text, start + 1);
    });
  }
}

void OffscreenDialogs::CloseBox(HWND dialog) {
  Act(dialog, [dialog] { DialogHostClose(dialog); });
}

// A message box's answer waits its turn like any action, and goes only to a box still open.
void OffscreenDialogs::PressMessageBoxButton(DWORD box, int id) {
  // The null dialog ties the answer to no dialog, so destroying one does not drop it from the
  // queue.
  Act(nullptr, [this, box, id] {
    OffscreenMessageBox* shown = FindMessageBox(box);
    // The first answer counts. It is stored before the report below, so a second press is ignored
    // even while the box is still open.
    if (!shown || !shown->open || shown->answer != 0) return;
    if (std::none_of(shown->buttons.begin(), shown->buttons.end(), [&](const auto& b) { return b.id == id; })) return;
    shown->answer = id;
    DialogHostMessageBoxAnswered(box, id);
  });
}

void OffscreenDialogs::CloseMessageBox(DWORD box) {
  Act(nullptr, [this, box] {
    OffscreenMessageBox* shown = FindMessageBox(box);
    // A closeAnswer of 0 means the box cannot be closed this way, and it stays open.
    if (!shown || !shown->open || shown->answer != 0 || shown->closeAnswer == 0) return;
    shown->answer = shown->closeAnswer;
    DialogHostMessageBoxAnswered(box, shown->closeAnswer);
  });
}

// A one-line field's own keys: an arrow moves the caret one character from
// where it is and drops the selection (Shift stretches it from its anchor
// instead); Home and End go to the ends; deleting takes the selection, else
// one character.
void OffscreenDialogs::FieldKey(OffscreenControl& field, int virtualKey, bool shift) {
  const int length = int(field.text.size());
  const int start = std::min(field.selectionStart, field.selectionEnd), end = std::max(field.selectionStart, field.selectionEnd);
  int caret = field.selectionEnd;
  std::string text = field.text;
  switch (virtualKey) {
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      // The caret moves from selectionEnd, not from the edge of the selection: in "hello" with
      // anchor 1 and caret 4, Left gives 3. At either end it stays put, but without Shift the
      // selection still goes.
      caret = std::clamp(caret + (virtualKey == VK_LEFT || virtualKey == VK_UP ? -1 : 1), 0, length);
      if (shift) {
        // Returns past FieldText, which would collapse the selection onto the caret.
        field.selectionEnd = caret;  // the anchor stays
        return;
      }
      break;
    }
    case VK_HOME: caret = 0; break;
    case VK_END: caret = length; break;
    case VK_SPACE:
      text.replace(std::size_t(start), std::size_t(end - start), 1, ' ');
      caret = start + 1;
      break;
    case VK_BACK:
    case VK_DELETE: {
      int from = start, to = end;
      // With no selection and the caret at 3 in "hello", Backspace removes 2 to 3 and leaves the
      // caret at 2, while Delete removes 3 to 4 and leaves it at 3. At the text's edge the range
      // is empty and nothing changes.
      if (from == to && virtualKey == VK_BACK) from = std::max(0, from - 1);
      if (from == to && virtualKey == VK_DELETE) to = std::min(length, to + 1);
      text.erase(std::size_t(from), std::size_t(to - from));
      caret = from;
      break;
    }
    // Any other key leaves the selection alone, which a break to FieldText would drop.
    default: return;
  }
  FieldText(field, text, caret);
}

void OffscreenDialogs::FieldText(OffscreenControl& field, std::string text, int caret) {
  // Compared before the move below. Caret moves come through here with the same text and so report
  // no change; a real edit is reported once the field holds its new text and caret.
  const bool changed = text != field.text;
  field.text = std::move(text);
  field.selectionStart = field.selectionEnd = caret;
  if (changed) DialogHostTextChanged(field.control, field.text.c_str());
}

OffscreenDialog* OffscreenDialogs::Find(HWND dialog) {
  for (OffscreenDialog& d : dialogs_)
    if (d.dialog == dialog) return &d;
  return nullptr;
}

// Searches within the given dialog, so a control paired with the wrong dialog is not found.
OffscreenControl* OffscreenDialogs::FindControl(HWND dialog, HWND control) {
  OffscreenDialog* d = Find(dialog);
  if (!d) return nullptr;
  for (OffscreenControl& c : d->controls)
    if (c.control == control) return &c;
  return nullptr;
}

// Closed boxes are found too, which is why the user's answers check `open` themselves.
OffscreenMessageBox* OffscreenDialogs::FindMessageBox(DWORD box) {
  for (OffscreenMessageBox& shown : messageBoxes_)
    if (shown.box == box) return &shown;
  return nullptr;
}
