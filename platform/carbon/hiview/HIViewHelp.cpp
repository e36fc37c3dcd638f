// Help tags of views: a content callback per view or a content set for it.
#include "carbon/hiview/HIView.h"

#include "base/MacErrors.h"
#include "carbon/controls/ControlRecord.h"
#include "carbon/hiview/ViewRecord.h"

namespace {

using carbon_internal::IsView;

// The callback alone is enough. Without one, only the first of the content entries counts, and
// only when it is a CFString entry that holds a string.
bool HasHelp(ControlRef view) {
    const HMHelpContent& tag = view->hi.help.content[0];
    return view->hi.helpCallback || (tag.contentType == kHMCFStringContent && tag.tagCFString);
}

// Takes one reference for each CFString in the record and leaves entries of other types alone.
// ReleaseStrings applies the same test, so the two balance as long as the record is unchanged
// between them.
void RetainStrings(HMHelpContentRec& content) {
    for (HMHelpContent& c : content.content)
        if (c.contentType == kHMCFStringContent && c.tagCFString) CFRetain(c.tagCFString);
}

void ReleaseStrings(HMHelpContentRec& content) {
    for (HMHelpContent& c : content.content)
        if (c.contentType == kHMCFStringContent && c.tagCFString) CFRelease(c.tagCFString);
}

// Where the view's tag came from, for handing it back.
struct LastTag {
    // Only compared with the view found at disposal, and not retained here.
    ControlRef view = nullptr;
    bool fromCallback = false;
};
LastTag sLastTag;

// Starts at the view under the mouse and climbs through the superviews, so a view without help of
// its own shows that of its nearest ancestor that has some. Null when none has.
ControlRef ViewWithHelp(WindowRef window, Point global) {
    Rect content{};
    GetWindowBounds(window, kWindowContentRgn, &content);
    Point local{SInt16(global.v - content.top), SInt16(global.h - content.left)};
    for (ControlRef v = FindControlUnderMouse(local, window, nullptr); v; v = HIViewGetSuperview(v))
        if (HasHelp(v)) return v;
    return nullptr;
}

} // namespace

// A null callback takes the old one away, and the content set for the view then counts again.
OSStatus HMInstallControlContentCallback(ControlRef inControl, HMControlContentUPP inContentUPP) {
    if (!IsView(inControl)) return paramErr;
    inControl->hi.helpCallback = inContentUPP;
    return noErr;
}

OSStatus HMGetControlContentCallback(ControlRef inControl, HMControlContentUPP* outContentUPP) {
    if (!IsView(inControl) || !outContentUPP) return paramErr;
    *outContentUPP = inControl->hi.helpCallback;
    return noErr;
}

OSStatus HMSetControlHelpContent(ControlRef inControl, const HMHelpContentRec* inContent) {
    if (!IsView(inControl)) return paramErr;
    HMHelpContentRec copy = inContent ? *inContent : HMHelpContentRec{};
    // The new strings are retained before the old are released, so setting a record that holds the
    // view's own strings can't free them in between. A null inContent becomes an empty record,
    // which clears the help.
    RetainStrings(copy);
    ReleaseStrings(inControl->hi.help);
    inControl->hi.help = copy;
    return noErr;
}

// The strings are lent, not retained, unlike those from HMCopyControlTag.
OSStatus HMGetControlHelpContent(ControlRef inControl, HMHelpContentRec* outContent) {
    if (!IsView(inControl) || !outContent) return paramErr;
    *outContent = inControl->hi.help;
    return noErr;
}

HMContentProvidedType HMCopyControlTag(WindowRef inWindow, Point inGlobalMouse, HMHelpContentRec* outContent) {
    if (!inWindow || !outContent) return kHMContentNotProvided;
    ControlRef view = ViewWithHelp(inWindow, inGlobalMouse);
    if (!view) return kHMContentNotProvided;
    *outContent = HMHelpContentRec{};
    HMContentProvidedType provided = kHMContentNotProvided;
    // A callback takes precedence over set content, and its own answer is what the caller gets.
    if (view->hi.helpCallback) {
        view->hi.helpCallback(view, inGlobalMouse, kHMSupplyContent, &provided, outContent);
        sLastTag = {view, true};
        return provided;
    }
    *outContent = view->hi.help;
    RetainStrings(*outContent);
    // A hot rect without width is replaced by the view's area in global coordinates. With the
    // window content at left 100, top 50 and a view at (10, 20) sized 80 by 16, it becomes top 70,
    // left 110, bottom 86, right 190.
    if (outContent->absHotRect.right <= outContent->absHotRect.left) {
        Rect content{};
        GetWindowBounds(inWindow, kWindowContentRgn, &content);
        CGRect area = carbon_internal::ViewRectInRoot(view);
        outContent->absHotRect = Rect{SInt16(area.origin.y + content.top), SInt16(area.origin.x + content.left),
                                      SInt16(area.origin.y + area.size.height + content.top),
                                      SInt16(area.origin.x + area.size.width + content.left)};
    }
    sLastTag = {view, false};
    return kHMContentProvided;
}

void HMDisposeControlTag(WindowRef inWindow, Point inGlobalMouse, HMHelpContentRec* ioContent) {
    if (!inWindow || !ioContent) return;
    ControlRef view = ViewWithHelp(inWindow, inGlobalMouse);
    // The callback is asked to dispose only of what it supplied itself, for the same view. Strings
    // of set content were retained by HMCopyControlTag and are released here instead.
    if (sLastTag.fromCallback && view == sLastTag.view && view->hi.helpCallback) {
        HMContentProvidedType ignored;
        view->hi.helpCallback(view, inGlobalMouse, kHMDisposeContent, &ignored, ioContent);
    } else if (!sLastTag.fromCallback) {
        ReleaseStrings(*ioContent);
    }
    sLastTag = {};
    *ioContent = HMHelpContentRec{};
}
