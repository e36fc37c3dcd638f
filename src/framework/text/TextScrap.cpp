/*
 * Serves the text panes' clipboard calls either through gClipboard, when that object exists, or
 * directly through the Scrap Manager, choosing afresh on each call.
 */
#include "src/framework/text/TextScrap.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "carbon/scrap/Scrap.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/clipboard/CClipboard.h"

// The program's clipboard keeps its private-change state and its window in
// step; a text pane in a program that made none talks to the scrap itself.
namespace TextScrap {

long DataSize(ResType type) {
    if (gClipboard) return gClipboard->DataSize(type);
    ScrapRef scrap = nullptr;
    Size size = 0;
    // A failed call counts as no data, so callers need only test for 0.
    if (GetCurrentScrap(&scrap) != noErr || GetScrapFlavorSize(scrap, type, &size) != noErr) return 0;
    return long(size);
}

Handle GetData(ResType type) {
    if (gClipboard) {
        Handle data = nullptr;
        return gClipboard->GetData(type, &data) ? data : nullptr;
    }
    long size = DataSize(type);
    if (size == 0) return nullptr;
    Handle data = NewHandleCanFail(size);
    if (!data) Fail(memFullErr);
    ScrapRef scrap = nullptr;
    // The scrap call takes the buffer's size in got and returns the size of the flavor there,
    // hence the SetHandleSize after it.
    Size got = size;
    if (GetCurrentScrap(&scrap) != noErr || GetScrapFlavorData(scrap, type, &got, *data) != noErr) {
        DisposeHandle(data);
        return nullptr;
    }
    SetHandleSize(data, got);
    return data;
}

void Empty() {
    if (gClipboard)
        gClipboard->EmptyScrap();
    else
        FailOSErr(ClearCurrentScrap());
}

void PutData(ResType type, Handle data) {
    if (gClipboard) {
        gClipboard->PutData(type, data);
        return;
    }
    ScrapRef scrap = nullptr;
    FailOSErr(GetCurrentScrap(&scrap));
    // The scrap call gets a bare pointer into the handle, so the block must not move meanwhile.
    // The error is raised only after HUnlock, which leaves the caller's handle unlocked on failure
    // too.
    HLock(data);
    OSStatus err = PutScrapFlavor(scrap, type, kScrapFlavorMaskNone, GetHandleSize(data), *data);
    HUnlock(data);
    FailOSErr(err);
}

void Changed() {
    if (gClipboard) gClipboard->UpdateDisplay();
}

} // namespace TextScrap
