/*
 * Finds the desktop's icon for a window's proxy file and gives it to the top-level. GIO names the
 * file's icon and the icon theme supplies the picture; a failure at either step yields null, which
 * is handled like a window without a proxy.
 */
#include "carbon/gtk/GtkProxyIcon.h"

#include "carbon/windows/WindowRecord.h"

namespace {

constexpr int kIconSize = 48;

// Null when the file or its icon cannot be found (a theme without it).
GdkPixbuf* FileIcon(const std::string& path) {
    GFile* file = g_file_new_for_path(path.c_str());
    GFileInfo* info =
        g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_ICON, G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    g_object_unref(file);
    if (!info) return nullptr;
    GdkPixbuf* pixbuf = nullptr;
    // The icon is borrowed from info, which therefore stays referenced until the lookup is over.
    if (GIcon* icon = g_file_info_get_icon(info)) {
        GtkIconInfo* found = gtk_icon_theme_lookup_by_gicon(gtk_icon_theme_get_default(), icon, kIconSize,
                                                            GTK_ICON_LOOKUP_FORCE_SIZE);
        if (found) {
            pixbuf = gtk_icon_info_load_icon(found, nullptr);
            g_object_unref(found);
        }
    }
    g_object_unref(info);
    return pixbuf;
}

} // namespace

void GtkShowProxyIcon(GtkWindow* top, WindowRef window) {
    GdkPixbuf* icon = window->proxyPath.empty() ? nullptr : FileIcon(window->proxyPath);
    // Null removes the window's own icon, and GTK falls back to the default one set at start-up.
    gtk_window_set_icon(top, icon);
    if (icon) g_object_unref(icon);
}
