// The text engine's calls over the text object. The object offers no
// editing, selection or input calls, so every frame is read-only and
// unselectable whatever its options say.
#include "carbon/textengine/MacTextEditor.h"

#include "base/MacErrors.h"
#include "carbon/textengine/TextObject.h"
#include "text/TextEncodings.h"

#include <new>

namespace {

// Both accepted values lead to the same handling: the choice is not stored, and TXNSetData reads
// its bytes as Mac Roman either way.
bool Encodable(TXNPermanentTextEncodingType encoding) {
    return encoding == kTXNSystemDefaultEncoding || encoding == kTXNMacOSEncoding;
}

} // namespace

OSStatus TXNNewObject(const FSSpec* iFileSpec, WindowRef iWindow, const Rect* iFrame, TXNFrameOptions,
                      TXNFrameType iFrameType, TXNFileType iFileType, TXNPermanentTextEncodingType iPermanentEncoding,
                      TXNObject* oTXNObject, TXNFrameID* oTXNFrameID, TXNObjectRefcon) {
    if (!oTXNObject) return paramErr;
    *oTXNObject = nullptr;
    // The caller's object is already null here, so a refusal or a failed allocation leaves null
    // there and not an old pointer.
    if (iFileSpec || !iWindow || iFrameType != kTXNTextEditStyleFrameType || iFileType != kTXNTextFile ||
        !Encodable(iPermanentEncoding))
        return paramErr;
    // With no frame given the object starts 0 by 0, and Draw shows nothing until TXNResizeFrame
    // gives it a size.
    Rect frame = iFrame ? *iFrame : Rect{0, 0, 0, 0};
    TXNObject object = new (std::nothrow) OpaqueTXNObject(iWindow, frame);
    if (!object) return memFullErr;
    *oTXNObject = object;
    // One frame an object.
    if (oTXNFrameID) *oTXNFrameID = 1;
    return noErr;
}

// Deleting null does nothing, so a null object is accepted.
void TXNDeleteObject(TXNObject iTXNObject) { delete iTXNObject; }

OSStatus TXNSetTXNObjectControls(TXNObject iTXNObject, Boolean iClearAll, ItemCount iControlCount,
                                 const TXNControlTag iControlTags[], const TXNControlData iControlData[]) {
    if (!iTXNObject || (iControlCount && (!iControlTags || !iControlData))) return paramErr;
    // Every entry is checked before any is applied, so a bad one at the end leaves the margins as
    // they were, even with iClearAll.
    for (ItemCount i = 0; i < iControlCount; ++i) {
        if (iControlTags[i] != kTXNMarginsTag) return kTXNDataTypeNotAllowedErr;
        const TXNMargins* m = iControlData[i].marginsPtr;
        if (!m || m->topMargin < 0 || m->leftMargin < 0 || m->bottomMargin < 0 || m->rightMargin < 0)
            return paramErr;
    }
    if (iClearAll) iTXNObject->SetMargins(TXNMargins{0, 0, 0, 0});
    // Each entry replaces all four margins, so of several the last one holds.
    for (ItemCount i = 0; i < iControlCount; ++i) iTXNObject->SetMargins(*iControlData[i].marginsPtr);
    return noErr;
}

OSStatus TXNSetData(TXNObject iTXNObject, TXNDataType iDataType, const void* iDataPtr, ByteCount iDataSize,
                    TXNOffset iStartOffset, TXNOffset iEndOffset) {
    // Null data is accepted with size 0, which turns the call into a deletion of the range.
    if (!iTXNObject || (iDataSize && !iDataPtr)) return paramErr;
    if (iDataType != kTXNTextData) return kTXNDataTypeNotAllowedErr;
    const UInt8* bytes = static_cast<const UInt8*>(iDataPtr);
    std::vector<UniChar> characters(iDataSize);
    for (ByteCount i = 0; i < iDataSize; ++i) characters[i] = MacRomanToUnicode(bytes[i]);
    // Replace cuts the offsets to the text, so kTXNEndOffset for both appends, and kTXNStartOffset
    // to kTXNEndOffset replaces everything. Five bytes put over characters 2 to 4 of ten leave
    // thirteen.
    iTXNObject->Replace(iStartOffset, iEndOffset, std::move(characters));
    return noErr;
}

OSStatus TXNGetRectBounds(TXNObject iTXNObject, Rect* oViewRect, TXNLongRect* oDestinationRect,
                          TXNLongRect* oTextRect) {
    if (!iTXNObject) return paramErr;
    if (oViewRect) *oViewRect = iTXNObject->Frame();
    // The text always fills its destination: it wraps at the width and
    // grows downwards with its lines.
    if (oDestinationRect) *oDestinationRect = iTXNObject->TextRect();
    if (oTextRect) *oTextRect = iTXNObject->TextRect();
    return noErr;
}

OSStatus TXNScroll(TXNObject iTXNObject, TXNScrollUnit iVerticalScrollUnit, TXNScrollUnit iHorizontalScrollUnit,
                   SInt32* ioVerticalDelta, SInt32* ioHorizontalDelta) {
    if (!iTXNObject || !ioVerticalDelta || !ioHorizontalDelta) return paramErr;
    // The horizontal unit must be pixels as well, although that delta only ever comes back as 0. A
    // refused call leaves both deltas untouched.
    if (iVerticalScrollUnit != kTXNScrollUnitsInPixels || iHorizontalScrollUnit != kTXNScrollUnitsInPixels)
        return paramErr;
    *ioVerticalDelta = iTXNObject->ScrollBy(*ioVerticalDelta);
    // Wrapped text is never wider than its frame.
    *ioHorizontalDelta = 0;
    return noErr;
}

// The frame ID is ignored, since an object has just one frame.
void TXNResizeFrame(TXNObject iTXNObject, UInt32 iWidth, UInt32 iHeight, TXNFrameID) {
    if (iTXNObject) iTXNObject->Resize(iWidth, iHeight);
}

void TXNDraw(TXNObject iTXNObject, GWorldPtr iDrawPort) {
    if (!iTXNObject) return;
    // The frame's coordinates are used as they are in whichever port is chosen; nothing here
    // shifts them for a world passed in.
    iTXNObject->Draw(iDrawPort ? iDrawPort : GetWindowPort(iTXNObject->Window()));
}
