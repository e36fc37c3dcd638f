#include "src/foundation/messages/UDockIcon.h"

#include "carbon/windows/DockTile.h"
#include "src/foundation/core/Fail.h"

namespace {

// Made on first use and kept: the tile's menu is set again with each text.
MenuRef sDockMenu = nullptr;

OSStatus MakeDockMenu() {
    MenuRef menu = nullptr;
    OSStatus err = CreateNewMenu(UDockIcon::kDockMenuID, 0, &menu);
    if (err != noErr) return err;
    // A single space until the first text arrives.
    CFStringRef placeholder = CFStringCreateWithCString(nullptr, " ", kCFStringEncodingUTF8);
    err = AppendMenuItemTextWithCFString(menu, placeholder, kMenuItemAttrDisabled, 0, nullptr);
    CFRelease(placeholder);
    if (err != noErr) {
        ReleaseMenu(menu);
        return err;
    }
    sDockMenu = menu;
    return noErr;
}

} // namespace

void UDockIcon::RestoreApplicationImage() {
    FailOSErr(RestoreApplicationDockTileImage());
}

OSStatus UDockIcon::SetContextualMenuText(CFStringRef text) {
    if (!sDockMenu) {
        OSStatus err = MakeDockMenu();
        if (err != noErr) return err;
    }
    OSStatus err = SetMenuItemTextWithCFString(sDockMenu, 1, text);
    OSStatus shown = SetApplicationDockTileMenu(sDockMenu);
    return err != noErr ? err : shown;
}

void UDockIcon::RemoveDockMenuText() {
    SetApplicationDockTileMenu(nullptr);
}
