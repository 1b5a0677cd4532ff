// gtk_dialog_font.cpp: the dialog font and its base units. The average
// character width is measured the documented way for dialog base units: the
// width of "A".."Z" "a".."z" divided by 26, plus one, halved (so rounded to
// the nearest pixel of one character). The height is the font's ascent plus
// descent. Both come from Pango with the screen's resolution, which is also
// what the widgets draw with.
#include "host/gtk/gtk_dialog_font.h"  // first: our TRUE and FALSE before GLib's (gtk_dialogs.cpp)

#include <gtk/gtk.h>

#include <cstdio>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr char kFallbackFamily[] = "Sans";

std::string UiFontFamily() {
  gchar* name = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-font-name", &name, nullptr);
  std::string family = kFallbackFamily;
  if (name) {
    PangoFontDescription* description = pango_font_description_from_string(name);
    const char* f = pango_font_description_get_family(description);
    if (f && *f) family = f;
    pango_font_description_free(description);
    g_free(name);
  }
  return family;
}

}  // namespace

GtkDialogFont ChooseDialogFont(int pointSize) {
  GtkDialogFont font{UiFontFamily(), pointSize > 0 ? pointSize : 8, HostDialogFont{6, 13}};
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, font.family.c_str());
  pango_font_description_set_size(description, font.pointSize * PANGO_SCALE);

  PangoContext* context = gdk_pango_context_get();
  pango_context_set_font_description(context, description);
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_text(layout, kAlphabet, -1);
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  PangoFontMetrics* metrics = pango_context_get_metrics(context, description, nullptr);
  const int lineHeight = PANGO_PIXELS(pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics));
  pango_font_metrics_unref(metrics);
  g_object_unref(layout);
  g_object_unref(context);
  pango_font_description_free(description);

  if (width > 0 && lineHeight > 0) {
    font.units = HostDialogFont{(width / 26 + 1) / 2, lineHeight};
  } else {
    std::fprintf(stderr, "quorvellan: dialog font %s cannot be measured; using 6 x 13 pixel units\n",
                 font.family.c_str());
  }
  return font;
}

void ApplyDialogStyle(const GtkDialogFont& font) {
  // Win32 controls carry no padding of their own; GTK's theme padding would
  // make them overflow the template's rectangles.
  const std::string css = ".quorvellan-dialog, .quorvellan-dialog * { font-family: \"" + font.family +
                          "\"; font-size: " + std::to_string(font.pointSize) +
                          "pt; }\n"
                          ".quorvellan-dialog button { padding: 0 4px; min-height: 0; min-width: 0; }\n"
                          ".quorvellan-dialog radiobutton { padding: 0; min-height: 0; }\n"
                          ".quorvellan-dialog entry { padding-top: 0; padding-bottom: 0; min-height: 0; }\n";
  GtkCssProvider* provider = gtk_css_provider_new();
  GError* error = nullptr;
  if (!gtk_css_provider_load_from_data(provider, css.c_str(), -1, &error)) {
    std::fprintf(stderr, "quorvellan: dialog style sheet refused: %s\n", error ? error->message : "?");
    if (error) g_error_free(error);
  } else {
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  g_object_unref(provider);
}
