/*
 * Turns a window description into a live window. Build makes the window, finds its content view
 * and hands each top-level view to BuildView, which calls itself for subviews. For one view the
 * order is fixed: make, place in the superview, give the menu, configure, build the subviews, name
 * the tabs; later steps rely on earlier ones. Status codes travel back up the recursion and stop
 * the loops, while message is filled where the failure is known, with the line of the element at
 * fault.
 */
#include "carbon/nib/NibWindowBuilder.h"

#include "base/MacErrors.h"
#include "carbon/nib/NibStandardViews.h"

namespace carbon_internal {

namespace {

// The caller owns the string and must release it. The length is passed along, so the bytes need no
// terminator.
CFStringRef NewString(const std::string& text) {
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                   static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false);
}

std::string ClassText(const NibView& view) { return "\"" + view.classID + "\""; }

}  // namespace

// A view of a class the program registered (or of the system view class,
// for tab panes), made with an empty initialisation event.
OSStatus NibWindowBuilder::MakeRegistered(const NibView& view, HIViewRef* outView) {
    // A tab pane has no class of its own to look up, so the plain system view stands in for it.
    CFStringRef classID = NewString(view.tabPane ? "com.apple.hiview" : view.classID);
    EventRef initialisation = nullptr;
    OSStatus status = CreateEvent(nullptr, kEventClassHIObject, kEventHIObjectInitialize, GetCurrentEventTime(), 0,
                                  &initialisation);
    if (status == noErr) status = HIObjectCreate(classID, initialisation, outView);
    // The event stays null when CreateEvent fails; otherwise it is released whether or not the
    // object was made.
    if (initialisation) ReleaseEvent(initialisation);
    CFRelease(classID);
    return status;
}

std::string NibWindowBuilder::Where(int line) const { return fDescription.path + ":" + std::to_string(line) + ": "; }

OSStatus NibWindowBuilder::Build(WindowRef* outWindow, std::string& message) {
    *outWindow = nullptr;
    WindowRef window = nullptr;
    OSStatus status = CreateNewWindow(fWindow.windowClass, fWindow.attributes, &fWindow.bounds, &window);
    if (status != noErr) {
        message = Where(fWindow.line) + "the window \"" + fWindow.name + "\" cannot be made (" +
                  std::to_string(status) + ")";
        return status;
    }
    CFStringRef title = NewString(fWindow.title);
    SetWindowTitleWithCFString(window, title);
    CFRelease(title);
    HIViewRef content = nullptr;
    // If this lookup fails, the loop below does not run and message stays empty, which is how the
    // failure branch tells a missing content view from a view that failed.
    status = HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content);
    // The first view lands at the back, since each new subview goes in front of those placed
    // before it.
    for (size_t i = 0; status == noErr && i < fWindow.views.size(); ++i)
        status = BuildView(fWindow.views[i], content, message);
    if (status != noErr) {
        if (message.empty()) message = Where(fWindow.line) + "the window has no content view";
        // Takes the views placed so far along with the window, so BuildView needs no undo of its
        // own for them.
        DisposeWindow(window);
        return status;
    }
    *outWindow = window;
    return noErr;
}

OSStatus NibWindowBuilder::BuildView(const NibView& view, HIViewRef superview, std::string& message) {
    HIViewRef made = nullptr;
    // Standard classes go first through their own creation call, which also registers them; any
    // other id must be registered already.
    OSStatus status = NibStandardViews::Knows(view.classID) ? NibStandardViews::Make(view.classID, &made)
                                                             : MakeRegistered(view, &made);
    if (status != noErr) {
        message = Where(view.line) + "no view of the class " + ClassText(view) +
                  (status == paramErr ? ": no such class is registered"
                                      : " can be made (" + std::to_string(status) + ")");
        return status;
    }
    // From here the window owns the view: a failure below disposes of it
    // with the window.
    status = HIViewAddSubview(superview, made);
    if (status != noErr) {
        // The view was not placed, so the creation reference is still held here and no window will
        // dispose of it.
        CFRelease(made);
        message = Where(view.line) + "a view of the class " + ClassText(view) + " cannot be placed (" +
                  std::to_string(status) + ")";
        return status;
    }
    // Must come before Configure: GiveMenu chooses item 1, and a value in the description then
    // replaces that choice.
    if (!view.items.empty()) status = GiveMenu(view, made);
    if (status != noErr) {
        message = Where(view.line) + "the pop-up button's menu cannot be made (" + std::to_string(status) + ")";
        return status;
    }
    Configure(view, made);
    // The parent has its frame by now, which matters for tab panes: they copy their superview's
    // bounds.
    for (size_t i = 0; status == noErr && i < view.subviews.size(); ++i)
        status = BuildView(view.subviews[i], made, message);
    // The first subview alone decides whether this is a tab view.
    if (status == noErr && !view.tabPane && !view.subviews.empty() && view.subviews.front().tabPane)
        status = NameTabs(view, made);
    // A failed subview has already written its own message with its own line; an empty one here
    // means NameTabs failed.
    if (status != noErr && message.empty())
        message = Where(view.line) + "the tabs cannot be named (" + std::to_string(status) + ")";
    return status;
}

void NibWindowBuilder::Configure(const NibView& view, HIViewRef made) {
    HIRect frame = CGRectMake(view.x, view.y, view.width, view.height);
    // A tab pane fills its superview whatever frame the description gives. This works only because
    // BuildView places the view before configuring it.
    if (view.tabPane) HIViewGetBounds(HIViewGetSuperview(made), &frame);
    HIViewSetFrame(made, &frame);
    if (view.hasID) {
        ControlID id{view.signature, view.id};
        SetControlID(made, &id);
    }
    if (view.command) SetControlCommandID(made, view.command);
    // A pane's title is left out here because NameTabs puts it on the tab instead.
    if (view.title && !view.tabPane) SetText(made, *view.title);
    if (view.help) SetHelp(made, *view.help);
    // The limits go in before the value, so that the value is set against the range meant for it.
    if (view.minimum) SetControl32BitMinimum(made, *view.minimum);
    if (view.maximum) SetControl32BitMaximum(made, *view.maximum);
    if (view.value) SetControl32BitValue(made, *view.value);
    if (view.font) {
        const NibFont& f = *view.font;
        ControlFontStyleRec style{};
        // The flags tell the control which of the fields below to use.
        style.flags = static_cast<SInt16>(f.flags);
        style.font = f.font;
        style.size = f.size;
        style.style = f.style;
        style.just = f.justification;
        style.foreColor = RGBColor{f.red, f.green, f.blue};
        SetControlData(made, kControlEntireControl, kControlFontStyleTag, sizeof style, &style);
    }
    HIViewSetVisible(made, view.visible);
    if (!view.enabled) DisableControl(made);
}

// Text views show their text, every other view its title.
void NibWindowBuilder::SetHelp(HIViewRef made, const std::string& text) {
    HMHelpContentRec content{};
    content.version = kMacHelpVersion;
    content.content[0].contentType = kHMCFStringContent;
    content.content[0].tagCFString = NewString(text);
    HMSetControlHelpContent(made, &content);
    if (content.content[0].tagCFString) CFRelease(content.content[0].tagCFString);
}

void NibWindowBuilder::SetText(HIViewRef made, const std::string& text) {
    CFStringRef string = NewString(text);
    // Starts zeroed, so a control that reports no kind falls through to the plain title.
    ControlKind kind{};
    GetControlKind(made, &kind);
    if (kind.signature == kControlKindSignatureApple &&
        (kind.kind == kControlKindStaticText || kind.kind == kControlKindEditUnicodeText))
        SetControlData(made, kControlEntireControl, kControlStaticTextCFStringTag, sizeof string, &string);
    else
        SetControlTitleWithCFString(made, string);
    CFRelease(string);
}

// The pop-up button keeps the menu; its first item is chosen unless the
// description chooses another.
OSStatus NibWindowBuilder::GiveMenu(const NibView& popup, HIViewRef made) {
    MenuRef menu = nullptr;
    OSStatus status = CreateNewMenu(0, 0, &menu);
    for (size_t i = 0; status == noErr && i < popup.items.size(); ++i) {
        CFStringRef title = NewString(popup.items[i].title);
        MenuItemIndex index = 0;
        status = AppendMenuItemTextWithCFString(menu, title, 0, popup.items[i].command, &index);
        CFRelease(title);
    }
    // Once the button has the menu, the reference from CreateNewMenu is released below, on failure
    // too.
    if (status == noErr) SetControlPopupMenuHandle(made, menu);
    if (menu) ReleaseMenu(menu);
    // Menu items count from 1, so this is the first.
    if (status == noErr) SetControl32BitValue(made, 1);
    return status;
}

OSStatus NibWindowBuilder::NameTabs(const NibView& tabView, HIViewRef made) {
    auto count = static_cast<SInt32>(tabView.subviews.size());
    // With three panes the maximum becomes 3 and the tabs are parts 1 to 3, named from subviews 0
    // to 2. The value is set again because Configure ran before this maximum was in place.
    SetControl32BitMaximum(made, count);
    if (tabView.value) SetControl32BitValue(made, *tabView.value);
    for (SInt32 n = 1; n <= count; ++n) {
        CFStringRef name = NewString(*tabView.subviews[static_cast<size_t>(n - 1)].title);
        // Version 1 of the record takes a CFString name; icon suite 0 means no icon.
        ControlTabInfoRecV1 info{1, 0, name};
        OSStatus status = SetControlData(made, static_cast<ControlPartCode>(n), kControlTabInfoTag, sizeof info, &info);
        CFRelease(name);
        if (status != noErr) return status;
    }
    return noErr;
}

}  // namespace carbon_internal
