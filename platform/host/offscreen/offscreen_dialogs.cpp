// offscreen_dialogs.cpp: the display-less dialog host. Everything the dialog
// manager says is recorded as it is said; the user's actions change the
// record the way a toolkit's widgets would change (a clicked radio button is
// checked and its group's others are not) before the report goes out.
#include "host/offscreen/offscreen_dialogs.h"

#include <algorithm>

#include "host/host_display.h"

// Keeps a record of each open dialog in dialogs_, looked up by window handle, and lets a test act
// as the user on it. Calls from the dialog manager change the record and then copy it to last_,
// which outlives the dialog. Click and Type go the other way: they change the record first, then
// report through the DialogHost* functions. Unknown handles are ignored or give null or false.
OffscreenDialogs::OffscreenDialogs(HostDialogFont font) : font_(font) { theHost.dialogs = this; }

OffscreenDialogs::~OffscreenDialogs() {
  if (theHost.dialogs == this) theHost.dialogs = nullptr;
}

// The request is only noted for FontFaceAsked and FontPointsAsked; the metrics are those given to
// the constructor, whatever face or size is asked for.
HostDialogFont OffscreenDialogs::DialogFont(const char* face, int pointSize) {
  fontFace_ = face ? face : "";
  fontPoints_ = pointSize;
  return font_;
}

bool OffscreenDialogs::CreateHostDialog(const HostDialogRequest& request) {
  if (refuse_) return false;
  // A new dialog starts hidden and without focus.
  OffscreenDialog d{request.dialog,        request.owner, request.ownerIsOwn, request.caption ? request.caption : "",
                    request.clientWidth,   request.clientHeight, {}, false, nullptr};
  for (DWORD i = 0; i < request.controlCount; ++i) {
    const HostDialogControl& c = request.controls[i];
    OffscreenControl control{c.control, c.kind, c.rect, c.text ? c.text : "", c.checked, c.group, c.tabStop, 0, 0, {}};
    if (c.icon) {
      control.iconWidth = c.icon->width;
      control.iconHeight = c.icon->height;
      // The pixels are copied because the record may outlive the request; a 32 by 32 icon takes
      // 1024 DWORDs.
      control.iconPixels.assign(c.icon->pixels, c.icon->pixels + std::size_t(c.icon->width) * c.icon->height);
    }
    d.controls.push_back(std::move(control));
  }
  dialogs_.push_back(std::move(d));
  // Copied from the vector, since d has been moved from by now.
  last_ = dialogs_.back();
  return true;
}

void OffscreenDialogs::ShowHostDialog(HWND dialog, bool visible) {
  OffscreenDialog* d = Find(dialog);
  if (!d) return;
  // Only the change from hidden to visible counts, so showing a visible dialog again does not run
  // OnShown.
  const bool appears = visible && !d->visible;
  d->visible = visible;
  last_ = *d;
  // Comes last because the callback may create or destroy dialogs, which can leave d dangling; it
  // gets the handle instead.
  if (appears && OnShown) OnShown(dialog);
}

void OffscreenDialogs::DestroyHostDialog(HWND dialog) {
  auto at = std::find_if(dialogs_.begin(), dialogs_.end(), [&](const OffscreenDialog& d) { return d.dialog == dialog; });
  if (at == dialogs_.end()) return;
  // Must precede the erase; it also picks up what Click and Type changed, as they do not update
  // last_ themselves.
  last_ = *at;
  dialogs_.erase(at);
}

void OffscreenDialogs::SetControlText(HWND dialog, HWND control, const char* text) {
  if (OffscreenControl* c = FindControl(dialog, control)) c->text = text ? text : "";
  if (const OffscreenDialog* d = Find(dialog)) last_ = *d;
}

void OffscreenDialogs::SetControlChecked(HWND dialog, HWND control, bool checked) {
  if (OffscreenControl* c = FindControl(dialog, control)) c->checked = checked;
  if (const OffscreenDialog* d = Find(dialog)) last_ = *d;
}

bool OffscreenDialogs::ReadControlText(HWND dialog, HWND control, std::string& text) {
  const OffscreenControl* c = FindControl(dialog, control);
  // For anything but an edit field, text is left untouched.
  if (!c || c->kind != HostControlKind::Edit) return false;
  text = c->text;
  return true;
}

void OffscreenDialogs::FocusControl(HWND dialog, HWND control) {
  if (OffscreenDialog* d = Find(dialog)) {
    d->focus = control;
    last_ = *d;
  }
}

// The pointer holds only until a dialog is next created or destroyed, as either can move the
// records.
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

void OffscreenDialogs::Click(HWND dialog, HWND control) {
  OffscreenControl* clicked = FindControl(dialog, control);
  if (!clicked) return;
  if (clicked->kind == HostControlKind::RadioButton) {
    // Clicking the second of three radio buttons in a group leaves just that one checked; other
    // groups keep their state. Find cannot return null here, since FindControl has already found
    // the dialog.
    for (OffscreenControl& c : Find(dialog)->controls)
      if (c.kind == HostControlKind::RadioButton && c.group == clicked->group) c.checked = c.control == control;
  }
  DialogHostClicked(control);
}

void OffscreenDialogs::Type(HWND dialog, HWND control, const char* text) {
  OffscreenControl* c = FindControl(dialog, control);
  if (!c || c->kind != HostControlKind::Edit) return;
  c->text = text ? text : "";
  DialogHostTextChanged(control, c->text.c_str());
}

OffscreenDialog* OffscreenDialogs::Find(HWND dialog) {
  for (OffscreenDialog& d : dialogs_)
    if (d.dialog == dialog) return &d;
  return nullptr;
}

OffscreenControl* OffscreenDialogs::FindControl(HWND dialog, HWND control) {
  OffscreenDialog* d = Find(dialog);
  if (!d) return nullptr;
  for (OffscreenControl& c : d->controls)
    if (c.control == control) return &c;
  return nullptr;
}
