#pragma once
// For the shell's own tests: the toolkit objects behind a window of a running shell.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string_view>

#include "shell/app.h"

namespace shell::gtk::testing {

// Null when `app` is not the GTK shell or has no window with this label.
WebKitWebView* web_view(shell::App& app, std::string_view label);
GtkWindow* gtk_window(shell::App& app, std::string_view label);

}  // namespace shell::gtk::testing
