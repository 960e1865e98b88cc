// The menu-bar icon. GtkStatusIcon is the one icon API here that reports clicks with their
// position; a desktop without a tray host simply never shows it.
#include <fmt/format.h>

#include "shell/gtk/native.h"

namespace shell::gtk {
namespace {

// The image of an encoded PNG, or null when it cannot be decoded.
GdkPixbuf* decode_png(std::string_view png) {
    if (png.empty()) return nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader) return nullptr;
    bool read = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr);
    bool closed = gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* image = read && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (image) g_object_ref(image);
    g_object_unref(loader);
    return image;
}

}  // namespace

std::expected<void, std::string> GtkShell::create_tray_icon(shell::TrayConfig config) {
    if (tray_icon_) return std::unexpected(fmt::format("a menu-bar icon {} already exists", config.id));
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    tray_icon_ = gtk_status_icon_new();
    if (GdkPixbuf* image = decode_png(config.png)) {
        gtk_status_icon_set_from_pixbuf(tray_icon_, image);
        g_object_unref(image);
    }
    gtk_status_icon_set_name(tray_icon_, config.id.c_str());
    gtk_status_icon_set_title(tray_icon_, config.tooltip.c_str());
    gtk_status_icon_set_tooltip_text(tray_icon_, config.tooltip.c_str());
    gtk_status_icon_set_visible(tray_icon_, TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    tray_handler_ = std::move(config.on_event);
    g_signal_connect(tray_icon_, "button-press-event", G_CALLBACK(on_tray_button), this);
    g_signal_connect(tray_icon_, "button-release-event", G_CALLBACK(on_tray_button), this);
    return {};
}

gboolean GtkShell::on_tray_button(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
    auto* shell = static_cast<GtkShell*>(data);
    if (!shell->tray_handler_) return FALSE;
    // Double and triple presses arrive as extra events; only plain presses and releases count.
    if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) return FALSE;
    using Event = shell::TrayEvent;
    Event click;
    click.phase = event->type == GDK_BUTTON_PRESS ? Event::Phase::press : Event::Phase::release;
    click.button = event->button == 1 ? Event::Button::left : event->button == 2 ? Event::Button::middle
                                                                                : Event::Button::right;
    // GDK reports logical pixels; the panel is placed in physical ones.
    int scale = 1;
    GdkMonitor* monitor = gdk_display_get_monitor_at_point(gdk_display_get_default(), static_cast<int>(event->x_root),
                                                           static_cast<int>(event->y_root));
    if (monitor) {
        scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
        GdkRectangle area{};
        gdk_monitor_get_workarea(monitor, &area);
        if (area.width > 0 && area.height > 0)
            click.work_area = shell::Rect{area.x * scale, area.y * scale, area.width * scale, area.height * scale};
    }
    click.x = event->x_root * scale;
    click.y = event->y_root * scale;
    shell->tray_handler_(click);
    return FALSE;
}

}  // namespace shell::gtk
