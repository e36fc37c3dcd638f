/*
 * Each tooltip query is answered afresh: the mouse position is turned into a global point, the
 * window and then the control are asked for a tag, and its text and hot rectangle are handed to
 * GTK. Nothing is kept between queries.
 */
#include "carbon/gtk/GtkHelpTags.h"
#include "carbon/gtk/GtkTextScale.h"

#include "carbon/hiview/HIView.h"
#include "carbon/windows/HelpTags.h"
#include "carbon/windows/WindowRecord.h"

#include <string>

namespace {

std::string UTF8Of(CFStringRef text) {
    if (!text) return {};
    // Room for the longest possible UTF-8 form plus its terminator; the string is cut to its real
    // length afterwards.
    CFIndex room = CFStringGetMaximumSizeForEncoding(CFStringGetLength(text), kCFStringEncodingUTF8) + 1;
    std::string out(size_t(room), '\0');
    if (!CFStringGetCString(text, out.data(), room, kCFStringEncodingUTF8)) return {};
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

// The short tag, where it is text.
std::string TagText(const HMHelpContentRec& content) {
    const HMHelpContent& tag = content.content[0];
    return tag.contentType == kHMCFStringContent ? UTF8Of(tag.tagCFString) : std::string();
}

gboolean OnQueryTooltip(GtkWidget*, gint x, gint y, gboolean keyboard, GtkTooltip* tooltip, gpointer data) {
    auto window = static_cast<WindowRef>(data);
    // A keyboard query carries no mouse position to look up, so it gets no tooltip.
    if (keyboard || !window->visible) return FALSE;
    Point global{short(window->bounds.top + GtkTextScale::PointToModel(y)),
                 short(window->bounds.left + GtkTextScale::PointToModel(x))};
    HMHelpContentRec content{};
    bool fromWindow = HMCopyWindowTag(window, global, &content) == kHMContentProvided;
    if (!fromWindow && HMCopyControlTag(window, global, &content) != kHMContentProvided) return FALSE;
    std::string text = TagText(content);
    const Rect& hot = content.absHotRect;
    if (!text.empty()) {
        gtk_tooltip_set_text(tooltip, text.c_str());
        // An empty hot rectangle sets no tip area.
        if (hot.right > hot.left && hot.bottom > hot.top) {
            // The hot rectangle is global, while GTK wants area coordinates: with the window's
            // left at 100, a hot left of 140 becomes 40 before scaling to the screen.
            GdkRectangle area{GtkTextScale::ToScreen(hot.left - window->bounds.left),
                              GtkTextScale::ToScreen(hot.top - window->bounds.top), GtkTextScale::ToScreen(hot.right - hot.left),
                              GtkTextScale::ToScreen(hot.bottom - hot.top)};
            gtk_tooltip_set_tip_area(tooltip, &area);
        }
    }
    // The content goes back to whichever side provided it, even when it held no text to show.
    if (fromWindow)
        HMDisposeWindowTag(window, global, &content);
    else
        HMDisposeControlTag(window, global, &content);
    return text.empty() ? FALSE : TRUE;
}

} // namespace

void GtkHelpTags::Attach(GtkWidget* area, WindowRef window) {
    gtk_widget_set_has_tooltip(area, TRUE);
    g_signal_connect(area, "query-tooltip", G_CALLBACK(OnQueryTooltip), window);
}
