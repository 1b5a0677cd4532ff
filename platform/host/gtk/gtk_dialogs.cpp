// gtk_dialogs.cpp: the GTK 3 dialog host. The dialog manager owns all state;
// this file builds widgets for it, mirrors what it sets, and reports what
// the user does. Changes the dialog manager makes are applied with reports
// switched off (`applying`), since GTK emits the same signals for them as for
// the user.
//
// Radio groups: a GTK radio group always has one active member, while a
// Win32 group starts with none checked and BM_SETCHECK may clear the checked
// one. Each group therefore gets one extra member that is never shown: it is
// active whenever no visible button of the group is checked, so "none" has a
// place to live without any visible button pretending to be chosen.
//
// Keys: the dialog manager owns the focus. The navigation keys (Tab,
// Shift+Tab, the arrows, Space, Enter, Escape) go to it and GTK never sees
// them, unless the focused control keeps the key (an edit field's arrows and
// Space): then, like every other key (characters, Backspace, Home, the
// clipboard's), it goes to the focused widget alone, so that GTK's own
// bindings (its focus chain, default activation) never move the focus
// behind the dialog manager's back. The arrow keys a field keeps move its
// caret as a Windows edit field's do: one character from where the caret is,
// dropping the selection (with Shift, stretching it), Up as Left and Down as
// Right; GTK's entry would collapse a selection to its start first. The
// focus is always drawn, and a click that focuses a widget is reported. The
// close box sends IDCANCEL.
// The window's icon is the program's, in every size it has.
//
// Message boxes are GtkMessageDialogs, modal and transient for the dialog of
// ours that owns them, with the buttons asked for as responses; GTK's own
// keys work there (Enter the focused button, which starts as the default,
// Escape the close), since the dialog manager has no controls in them. The
// icon's kind is the dialog's message type, which GTK 3 draws without a
// picture.
#include "host/gtk/gtk_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

// Our Win32 declarations before GLib's: GLib defines TRUE and FALSE as macros
// only when they are not macros already, and ours are constants.
#include "host/gtk/gtk_dialog_font.h"
#include "host/host_display.h"
#include "win32/window_system.h"

#include <gtk/gtk.h>

namespace {

constexpr char kStyleClass[] = "quorvellan-dialog";
// A busy toolkit (animations) must not keep the message loop from its own work.
constexpr int kMaxDispatchesPerPump = 64;

struct GtkControl {
  HWND control;
  HostControlKind kind;
  int group;
  GtkWidget* widget;
};

struct GtkShownDialog {
  HWND dialog;
  GtkWidget* window;
  HWND focus;  // as the dialog manager last set it
  std::vector<GtkControl> controls;
  std::vector<std::pair<int, GtkWidget*>> hiddenRadios;  // group -> its never-shown member (owned here)
};

struct GtkShownMessageBox {
  DWORD box;
  GtkWidget* window;
  int closeAnswer;
};

class GtkDialogs final : public HostDialogs {
 public:
  HostDialogFont DialogFont(const char* face, int pointSize) override;
  bool CreateHostDialog(const HostDialogRequest& request) override;
  void ShowHostDialog(HWND dialog, bool visible) override;
  void DestroyHostDialog(HWND dialog) override;
  void SetControlText(HWND dialog, HWND control, const char* text) override;
  void SetControlChecked(HWND dialog, HWND control, bool checked) override;
  bool ReadControlText(HWND dialog, HWND control, std::string& text) override;
  void FocusControl(HWND dialog, HWND control) override;
  void SetControlSelection(HWND dialog, HWND control, int start, int end) override;
  bool ShowHostMessageBox(const HostMessageBoxRequest& request) override;
  void CloseHostMessageBox(DWORD box) override;

  bool applying = false;  // the dialog manager's own change: no reports
  std::vector<std::unique_ptr<GtkShownDialog>> dialogs;
  std::vector<GtkShownMessageBox> messageBoxes;
  std::string styledFamily;  // the font the style sheet was made for
  int styledPoints = 0;

 private:
  GtkShownDialog* Find(HWND dialog);
  GtkControl* FindControl(HWND dialog, HWND control);
  GtkWidget* HiddenRadio(GtkShownDialog& d, int group);
  void ApplyFocus(GtkShownDialog& d);
};

// The process's GTK host; installed by InstallGtkDialogs.
struct GtkHostRecord {
  GtkDialogs host;
  bool installed;
};
GtkHostRecord theGtkHost{};

void PumpGtk() {
  // One event at a time while the dialog manager catches up, so that a key
  // typed right after a Tab reaches the widget the Tab moved the focus to.
  for (int i = 0; i < kMaxDispatchesPerPump && DialogHostCaughtUp() && g_main_context_pending(nullptr); ++i)
    g_main_context_iteration(nullptr, FALSE);
}

HWND HandleOf(gpointer data) { return static_cast<HWND>(data); }

void OnClicked(GtkButton* button, gpointer control) {
  if (theGtkHost.host.applying) return;
  // A radio button that GTK just turned off (because another was chosen) is no click of the user.
  if (GTK_IS_RADIO_BUTTON(button) && !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button))) return;
  DialogHostClicked(HandleOf(control));
}

void OnEntryChanged(GtkEditable* editable, gpointer control) {
  if (theGtkHost.host.applying) return;
  DialogHostTextChanged(HandleOf(control), gtk_entry_get_text(GTK_ENTRY(editable)));
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer dialog) {
  DialogHostClose(HandleOf(dialog));
  return TRUE;  // the dialog manager decides; the window stays until it is destroyed
}

// The navigation key an event is, or 0.
int NavigationKey(const GdkEventKey& event) {
  switch (event.keyval) {
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_ISO_Left_Tab: return VK_TAB;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left: return VK_LEFT;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right: return VK_RIGHT;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up: return VK_UP;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down: return VK_DOWN;
    case GDK_KEY_space:
    case GDK_KEY_KP_Space: return VK_SPACE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter: return VK_RETURN;
    case GDK_KEY_Escape: return VK_ESCAPE;
    default: return 0;
  }
}

// An arrow key in a field, as Windows' one-line edit field takes it.
void MoveCaret(GtkEntry* entry, int key, bool shift) {
  int caret = 0, anchor = 0;
  g_object_get(entry, "cursor-position", &caret, "selection-bound", &anchor, nullptr);
  const int length = int(gtk_entry_get_text_length(entry));
  caret = std::clamp(caret + (key == VK_LEFT || key == VK_UP ? -1 : 1), 0, length);
  if (shift)
    gtk_editable_select_region(GTK_EDITABLE(entry), anchor, caret);
  else
    gtk_editable_set_position(GTK_EDITABLE(entry), caret);
}

gboolean OnKeyPress(GtkWidget* window, GdkEventKey* event, gpointer dialog) {
  const int key = NavigationKey(*event);
  const bool plain = (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) == 0;
  const bool shift = (event->state & GDK_SHIFT_MASK) != 0 || event->keyval == GDK_KEY_ISO_Left_Tab;
  if (key && plain && DialogHostKey(HandleOf(dialog), key, shift)) return TRUE;
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
  if (plain && (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) && focus && GTK_IS_ENTRY(focus)) {
    MoveCaret(GTK_ENTRY(focus), key, shift);
    return TRUE;
  }
  gtk_window_propagate_key_event(GTK_WINDOW(window), event);  // the focused widget's own, and nothing of the window's
  return TRUE;
}

gboolean OnFocusIn(GtkWidget*, GdkEvent*, gpointer control) {
  if (!theGtkHost.host.applying) DialogHostFocused(HandleOf(control));
  return FALSE;
}

// An entry's arrow key at its end would move GTK's focus to a neighbour.
gboolean KeepFocusInField(GtkWidget*, GtkDirectionType, gpointer) { return TRUE; }

GdkPixbuf* PixbufOfIcon(const HostIconImage& icon) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height);
  if (!pixbuf) return nullptr;
  guchar* rows = gdk_pixbuf_get_pixels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < icon.height; ++y) {
    for (int x = 0; x < icon.width; ++x) {
      const DWORD argb = icon.pixels[std::size_t(y) * icon.width + x];
      guchar* p = rows + y * stride + x * 4;
      p[0] = guchar(argb >> 16);
      p[1] = guchar(argb >> 8);
      p[2] = guchar(argb);
      p[3] = guchar(argb >> 24);
    }
  }
  return pixbuf;
}

}  // namespace

// [SECTION] The seam
HostDialogFont GtkDialogs::DialogFont(const char*, int pointSize) {
  // Whatever the face, the UI font stands in for it (gtk_dialog_font.h).
  const GtkDialogFont font = ChooseDialogFont(pointSize);
  if (font.family != styledFamily || font.pointSize != styledPoints) {
    ApplyDialogStyle(font);
    styledFamily = font.family;
    styledPoints = font.pointSize;
  }
  return font.units;
}

bool GtkDialogs::CreateHostDialog(const HostDialogRequest& request) {
  auto d = std::make_unique<GtkShownDialog>();
  d->dialog = request.dialog;
  d->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  d->focus = nullptr;
  GtkWindow* window = GTK_WINDOW(d->window);
  gtk_window_set_title(window, request.caption ? request.caption : "");
  gtk_window_set_focus_visible(window, TRUE);
  GList* icons = nullptr;
  for (DWORD i = 0; i < request.iconCount; ++i)
    if (GdkPixbuf* pixbuf = PixbufOfIcon(request.icons[i])) icons = g_list_append(icons, pixbuf);
  if (icons) {
    gtk_window_set_icon_list(window, icons);  // _NET_WM_ICON
    g_list_free_full(icons, g_object_unref);
  }
  gtk_window_set_modal(window, TRUE);
  gtk_window_set_resizable(window, FALSE);
  gtk_style_context_add_class(gtk_widget_get_style_context(d->window), kStyleClass);
  // Transient only for a dialog of ours; a foreign owner (another program's
  // X11 window) or a window the SDL host shows gives GTK nothing to hold on to.
  GtkShownDialog* ownerDialog = request.ownerIsOwn ? Find(request.owner) : nullptr;
  if (ownerDialog) {
    gtk_window_set_transient_for(window, GTK_WINDOW(ownerDialog->window));
    gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
  } else {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  }
  g_signal_connect(d->window, "delete-event", G_CALLBACK(OnDelete), request.dialog);
  g_signal_connect(d->window, "key-press-event", G_CALLBACK(OnKeyPress), request.dialog);

  GtkWidget* fixed = gtk_fixed_new();
  gtk_widget_set_size_request(fixed, request.clientWidth, request.clientHeight);
  gtk_container_add(GTK_CONTAINER(d->window), fixed);

  applying = true;
  // Group boxes go in first, so the controls inside them lie above their frames.
  for (int pass = 0; pass < 2; ++pass) {
    for (DWORD i = 0; i < request.controlCount; ++i) {
      const HostDialogControl& c = request.controls[i];
      if ((c.kind == HostControlKind::GroupBox) != (pass == 0)) continue;
      const char* text = c.text ? c.text : "";
      GtkWidget* widget = nullptr;
      switch (c.kind) {
        case HostControlKind::PushButton:
        case HostControlKind::DefaultPushButton:
          widget = gtk_button_new_with_label(text);
          g_signal_connect(widget, "clicked", G_CALLBACK(OnClicked), c.control);
          if (c.kind == HostControlKind::DefaultPushButton) {
            gtk_widget_set_can_default(widget, TRUE);
            gtk_window_set_default(window, widget);
          }
          break;
        case HostControlKind::RadioButton:
          widget = gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(HiddenRadio(*d, c.group)), text);
          gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), c.checked);
          g_signal_connect(widget, "clicked", G_CALLBACK(OnClicked), c.control);
          break;
        case HostControlKind::GroupBox:
          widget = gtk_frame_new(text);
          break;
        case HostControlKind::Label:
          widget = gtk_label_new(text);
          gtk_label_set_xalign(GTK_LABEL(widget), 0.0f);
          gtk_label_set_yalign(GTK_LABEL(widget), 0.0f);
          break;
        case HostControlKind::Icon: {
          GdkPixbuf* pixbuf = c.icon ? PixbufOfIcon(*c.icon) : nullptr;
          widget = pixbuf ? gtk_image_new_from_pixbuf(pixbuf) : gtk_image_new();
          if (pixbuf) g_object_unref(pixbuf);
          break;
        }
        case HostControlKind::Edit:
          widget = gtk_entry_new();
          gtk_entry_set_width_chars(GTK_ENTRY(widget), 1);  // the rectangle, not a text length, sets the width
          gtk_entry_set_text(GTK_ENTRY(widget), text);
          g_signal_connect(widget, "changed", G_CALLBACK(OnEntryChanged), c.control);
          g_signal_connect(widget, "keynav-failed", G_CALLBACK(KeepFocusInField), nullptr);
          break;
      }
      // An icon control takes its picture's size, as SS_ICON does.
      if (c.kind != HostControlKind::Icon)
        gtk_widget_set_size_request(widget, int(c.rect.right - c.rect.left), int(c.rect.bottom - c.rect.top));
      // Every button and field takes the focus from a click, as on Windows; Tab is the dialog manager's.
      const bool focusable = c.kind == HostControlKind::Edit || c.kind == HostControlKind::PushButton ||
                             c.kind == HostControlKind::DefaultPushButton || c.kind == HostControlKind::RadioButton;
      gtk_widget_set_can_focus(widget, focusable);
      if (focusable) g_signal_connect(widget, "focus-in-event", G_CALLBACK(OnFocusIn), c.control);
      gtk_fixed_put(GTK_FIXED(fixed), widget, int(c.rect.left), int(c.rect.top));
      d->controls.push_back(GtkControl{c.control, c.kind, c.group, widget});
    }
  }
  applying = false;
  gtk_widget_show_all(fixed);
  dialogs.push_back(std::move(d));
  return true;
}

void GtkDialogs::ShowHostDialog(HWND dialog, bool visible) {
  GtkShownDialog* d = Find(dialog);
  if (!d) return;
  if (visible) {
    // GTK picks a focus of its own as it shows a window with none: the dialog manager's stays.
    applying = true;
    gtk_window_present(GTK_WINDOW(d->window));
    applying = false;
    ApplyFocus(*d);
  } else {
    gtk_widget_hide(d->window);
  }
}

void GtkDialogs::DestroyHostDialog(HWND dialog) {
  auto at = std::find_if(dialogs.begin(), dialogs.end(), [&](const auto& d) { return d->dialog == dialog; });
  if (at == dialogs.end()) return;
  gtk_widget_destroy((*at)->window);
  for (auto& [group, radio] : (*at)->hiddenRadios) g_object_unref(radio);
  dialogs.erase(at);
  gdk_display_flush(gdk_display_get_default());  // gone from the screen now, not at the next pump
}

void GtkDialogs::SetControlText(HWND dialog, HWND control, const char* text) {
  GtkControl* c = FindControl(dialog, control);
  if (!c) return;
  text = text ? text : "";
  applying = true;
  switch (c->kind) {
    case HostControlKind::PushButton:
    case HostControlKind::DefaultPushButton:
    case HostControlKind::RadioButton:
      gtk_button_set_label(GTK_BUTTON(c->widget), text);
      break;
    case HostControlKind::GroupBox:
      gtk_frame_set_label(GTK_FRAME(c->widget), text);
      break;
    case HostControlKind::Label:
      gtk_label_set_text(GTK_LABEL(c->widget), text);
      break;
    case HostControlKind::Edit:
      gtk_entry_set_text(GTK_ENTRY(c->widget), text);
      break;
    case HostControlKind::Icon:
      break;  // an icon control shows its picture, not text
  }
  applying = false;
}

void GtkDialogs::SetControlChecked(HWND dialog, HWND control, bool checked) {
  GtkControl* c = FindControl(dialog, control);
  if (!c || c->kind != HostControlKind::RadioButton) return;
  GtkToggleButton* button = GTK_TOGGLE_BUTTON(c->widget);
  applying = true;
  if (checked) {
    gtk_toggle_button_set_active(button, TRUE);
  } else if (gtk_toggle_button_get_active(button)) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(HiddenRadio(*Find(dialog), c->group)), TRUE);
  }
  applying = false;
}

bool GtkDialogs::ReadControlText(HWND dialog, HWND control, std::string& text) {
  GtkControl* c = FindControl(dialog, control);
  if (!c || c->kind != HostControlKind::Edit) return false;
  text = gtk_entry_get_text(GTK_ENTRY(c->widget));
  return true;
}

void GtkDialogs::FocusControl(HWND dialog, HWND control) {
  GtkShownDialog* d = Find(dialog);
  if (!d) return;
  d->focus = control;
  ApplyFocus(*d);
}

void GtkDialogs::ApplyFocus(GtkShownDialog& d) {
  GtkControl* c = FindControl(d.dialog, d.focus);
  GtkWindow* window = GTK_WINDOW(d.window);
  applying = true;
  if (c && gtk_widget_get_can_focus(c->widget)) {
    // The dialog manager selects a field's text itself (EM_SETSEL), or leaves it as it is.
    if (GTK_IS_ENTRY(c->widget))
      gtk_entry_grab_focus_without_selecting(GTK_ENTRY(c->widget));
    else
      gtk_widget_grab_focus(c->widget);
  } else {
    gtk_window_set_focus(window, nullptr);  // a label or a frame has it: nothing shows it, as on Windows
  }
  gtk_window_set_focus_visible(window, TRUE);
  applying = false;
}

void GtkDialogs::SetControlSelection(HWND dialog, HWND control, int start, int end) {
  GtkControl* c = FindControl(dialog, control);
  if (!c || c->kind != HostControlKind::Edit) return;
  applying = true;
  gtk_editable_select_region(GTK_EDITABLE(c->widget), start, end);
  applying = false;
}

// [SECTION] Message boxes
namespace {

GtkMessageType MessageTypeOf(HostMessageIcon icon) {
  switch (icon) {
    case HostMessageIcon::Error: return GTK_MESSAGE_ERROR;
    case HostMessageIcon::Warning: return GTK_MESSAGE_WARNING;
    case HostMessageIcon::Information: return GTK_MESSAGE_INFO;
    case HostMessageIcon::Question: return GTK_MESSAGE_QUESTION;
    case HostMessageIcon::None: break;
  }
  return GTK_MESSAGE_OTHER;
}

// A button's id, or GTK's own negative response for the close box and Escape.
void OnMessageBoxResponse(GtkDialog*, gint response, gpointer data) {
  const DWORD box = DWORD(GPOINTER_TO_UINT(data));
  int answer = response;
  if (response < 0) {
    answer = 0;
    for (const GtkShownMessageBox& shown : theGtkHost.host.messageBoxes)
      if (shown.box == box) answer = shown.closeAnswer;
  }
  if (answer != 0) DialogHostMessageBoxAnswered(box, answer);
}

}  // namespace

bool GtkDialogs::ShowHostMessageBox(const HostMessageBoxRequest& request) {
  GtkShownDialog* ownerDialog = request.ownerIsOwn ? Find(request.owner) : nullptr;
  GtkWindow* parent = ownerDialog ? GTK_WINDOW(ownerDialog->window) : nullptr;
  GtkWidget* window = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL,
                                             MessageTypeOf(request.icon), GTK_BUTTONS_NONE, "%s", request.text);
  if (!window) {
    std::fprintf(stderr, "quorvellan: GTK could not make a message box\n");
    return false;
  }
  GtkDialog* dialog = GTK_DIALOG(window);
  gtk_window_set_title(GTK_WINDOW(window), request.caption ? request.caption : "");
  gtk_window_set_position(GTK_WINDOW(window), parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  for (DWORD i = 0; i < request.buttonCount; ++i) gtk_dialog_add_button(dialog, request.buttons[i].text, request.buttons[i].id);
  g_signal_connect(window, "response", G_CALLBACK(OnMessageBoxResponse), GUINT_TO_POINTER(request.box));
  messageBoxes.push_back(GtkShownMessageBox{request.box, window, request.closeAnswer});
  gtk_window_present(GTK_WINDOW(window));
  if (request.defaultButton < request.buttonCount) {
    const int id = request.buttons[request.defaultButton].id;
    gtk_dialog_set_default_response(dialog, id);
    if (GtkWidget* button = gtk_dialog_get_widget_for_response(dialog, id)) gtk_widget_grab_focus(button);
  }
  return true;
}

void GtkDialogs::CloseHostMessageBox(DWORD box) {
  auto at = std::find_if(messageBoxes.begin(), messageBoxes.end(), [&](const auto& shown) { return shown.box == box; });
  if (at == messageBoxes.end()) return;
  gtk_widget_destroy(at->window);
  messageBoxes.erase(at);
  gdk_display_flush(gdk_display_get_default());  // gone from the screen now, not at the next pump
}

// [SECTION] Look-ups
GtkShownDialog* GtkDialogs::Find(HWND dialog) {
  for (const auto& d : dialogs)
    if (d->dialog == dialog) return d.get();
  return nullptr;
}

GtkControl* GtkDialogs::FindControl(HWND dialog, HWND control) {
  GtkShownDialog* d = Find(dialog);
  if (!d) return nullptr;
  for (GtkControl& c : d->controls)
    if (c.control == control) return &c;
  return nullptr;
}

GtkWidget* GtkDialogs::HiddenRadio(GtkShownDialog& d, int group) {
  for (auto& [g, radio] : d.hiddenRadios)
    if (g == group) return radio;
  GtkWidget* radio = gtk_radio_button_new(nullptr);  // active: the group starts with nothing checked
  g_object_ref_sink(radio);                          // held here, never put in a container
  d.hiddenRadios.emplace_back(group, radio);
  return radio;
}

// [SECTION] Installation
bool InstallGtkDialogs() {
  if (theGtkHost.installed) return true;
  // Opening its display, GDK looks for OpenGL visuals unless the root window
  // has its answer from an earlier GTK program (GDK_VISUALS): that loads
  // libGL and Mesa's driver into a saver that draws nothing with OpenGL.
  // Our dialogs use none. A GDK_GL the user set is kept.
  setenv("GDK_GL", "disable", 0);
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "quorvellan: cannot open the display for dialogs (GTK)\n");
    return false;
  }
  theHost.dialogs = &theGtkHost.host;
  AddEventPump(PumpGtk);
  theGtkHost.installed = true;
  return true;
}

void RemoveGtkDialogs() {
  if (!theGtkHost.installed) return;
  RemoveEventPump(PumpGtk);
  if (theHost.dialogs == &theGtkHost.host) theHost.dialogs = nullptr;
  theGtkHost.installed = false;
}
