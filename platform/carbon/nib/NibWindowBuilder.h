// Builds one window of a description: the window, then its views from the
// back to the front and from the top of the tree down, each made by its class
// id through the view class registry, placed in its superview and given its
// frame, control id, command, text, values, font, visibility and enabling.
// The tab panes of a tab view are plain views with the ids ('tabs', n),
// filling the tab view, and give the tabs their names; the items of a pop-up
// button make its menu.
#pragma once

#include "carbon/nib/NibDescription.h"
#include "carbon/hiview/HIView.h"

#include <string>

namespace carbon_internal {

class NibWindowBuilder {
public:
    NibWindowBuilder(const NibDescription& description, const NibWindow& window)
        : fDescription(description), fWindow(window) {}

    // The new window, invisible. On failure nothing is left (the window and
    // its views are disposed of), *outWindow is null and message names the
    // file and the line.
    OSStatus Build(WindowRef* outWindow, std::string& message);

private:
    OSStatus BuildView(const NibView& view, HIViewRef superview, std::string& message);
    static OSStatus MakeRegistered(const NibView& view, HIViewRef* outView);
    static void Configure(const NibView& view, HIViewRef made);
    static void SetText(HIViewRef made, const std::string& text);
    static void SetHelp(HIViewRef made, const std::string& text);
    static OSStatus GiveMenu(const NibView& popup, HIViewRef made);
    static OSStatus NameTabs(const NibView& tabView, HIViewRef made);
    std::string Where(int line) const;

    const NibDescription& fDescription;
    const NibWindow& fWindow;
};

}  // namespace carbon_internal
