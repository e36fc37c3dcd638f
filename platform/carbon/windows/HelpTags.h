// Help tags of windows. A window may install a content callback; when the
// presenter wants a tag at a point of the window it asks the callback to
// supply the content, shows it, and asks it again to dispose of it.
#pragma once

#include "carbon/windows/MacWindows.h"
#include "corefoundation/CFString.h"

using HMContentRequest = SInt16;
using HMContentProvidedType = SInt16;
using HMTagDisplaySide = UInt16;
using HMContentType = UInt32;

enum : HMContentRequest {
    kHMSupplyContent = 0,
    kHMDisposeContent = 1,
};

enum : HMContentProvidedType {
    kHMContentProvided = 0,
    kHMContentNotProvided = 1,
    kHMContentNotProvidedDontPropagate = 2,
};

enum : HMTagDisplaySide {
    kHMDefaultSide = 0,
};

enum : HMContentType {
    kHMNoContent = 'none',
    kHMCFStringContent = 'cfst',
};

enum : SInt32 {
    kMacHelpVersion = 3,
};

// Content 0 is the tag, content 1 the longer tag shown with the Command key.
struct HMHelpContent {
    HMContentType contentType = kHMNoContent;
    CFStringRef tagCFString = nullptr;
};

struct HMHelpContentRec {
    SInt32 version = 0;
    Rect absHotRect{};
    HMTagDisplaySide tagSide = kHMDefaultSide;
    HMHelpContent content[2];
};

using HMWindowContentProcPtr = OSStatus (*)(WindowRef window, Point globalMouse, HMContentRequest request,
                                            HMContentProvidedType* contentProvided, HMHelpContentRec* content);
using HMWindowContentUPP = HMWindowContentProcPtr;

inline HMWindowContentUPP NewHMWindowContentUPP(HMWindowContentProcPtr proc) {
    return proc;
}

// Null removes the window's callback.
OSStatus HMInstallWindowContentCallback(WindowRef window, HMWindowContentUPP callback);
OSStatus HMGetWindowContentCallback(WindowRef window, HMWindowContentUPP* callback);

// What the presenter does when the mouse rests at a global point of a window:
// the callback's content, or kHMContentNotProvided without a callback. A
// provided content is handed back with HMDisposeWindowTag when the tag goes.
HMContentProvidedType HMCopyWindowTag(WindowRef window, Point globalMouse, HMHelpContentRec* content);
void HMDisposeWindowTag(WindowRef window, Point globalMouse, HMHelpContentRec* content);
