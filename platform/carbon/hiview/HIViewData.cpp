// Control data: asked of the view's handlers first, then answered by the view
// system for the tags every view keeps.
#include "carbon/hiview/HIView.h"

#include "base/MacErrors.h"
#include "carbon/controls/ControlRecord.h"
#include "carbon/hiview/ViewRecord.h"

#include <cstring>

namespace {

using carbon_internal::IsView;

// The answer for a truncation tag that was never set. Zeroed bytes wouldn't do, since 0 is
// truncEnd.
constexpr TruncCode kNoTruncation = -1;

// The size of each tag's data; 0 for a tag the view system does not keep.
Size SizeOf(ResType tag) {
    // Reading and writing both demand exactly these sizes, so a tag must be listed here before it
    // can be kept. One whose data holds a CF reference also needs its case in Store and HandOut.
    switch (tag) {
    case kControlKindTag:
        return sizeof(ControlKind);
    case kControlStaticTextCFStringTag:
        return sizeof(CFStringRef);
    case kControlFontStyleTag:
        return sizeof(ControlFontStyleRec);
    case kControlStaticTextTruncTag:
        return sizeof(TruncCode);
    case kControlTabInfoTag:
        return sizeof(ControlTabInfoRecV1);
    case kControlBevelButtonContentTag:
        return sizeof(ControlButtonContentInfo);
    case kControlPopupButtonMenuHandleTag:
        return sizeof(MenuRef);
    default:
        return 0;
    }
}

// Data is kept per part as well as per tag, so two parts can hold different values for one tag.
// The pointer leads into the view's list and must not be kept while entries are added.
HIViewDatum* Find(ControlRef view, ControlPartCode part, ResType tag) {
    for (HIViewDatum& d : view->hi.data)
        if (d.part == part && d.tag == tag) return &d;
    return nullptr;
}

// The handlers' answer ('cntl' 104 or 103); eventNotHandledErr when none.
OSStatus AskHandlers(ControlRef view, UInt32 kind, ControlPartCode part, ResType tag, Size size, const void* buffer,
                     Size* actualSize) {
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassControl, kind, GetCurrentEventTime(), 0, &event);
    // Handlers get the address of the caller's own buffer. Reading and writing share this
    // function, so the const is cast away even though the data of a set is only input.
    void* pointer = const_cast<void*>(buffer);
    SInt32 bufferSize = SInt32(size);
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof view, &view);
    SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    SetEventParameter(event, kEventParamControlDataTag, typeEnumerated, sizeof tag, &tag);
    SetEventParameter(event, kEventParamControlDataBuffer, 'ptr ', sizeof pointer, &pointer);
    SetEventParameter(event, kEventParamControlDataBufferSize, typeSInt32, sizeof bufferSize, &bufferSize);
    OSStatus status = carbon_internal::SendViewEvent(view, event);
    // A handler may have replaced the size with that of its data; otherwise the size passed in
    // comes back.
    GetEventParameter(event, kEventParamControlDataBufferSize, typeSInt32, nullptr, sizeof bufferSize, nullptr,
                      &bufferSize);
    ReleaseEvent(event);
    if (actualSize) *actualSize = bufferSize;
    return status;
}

// The stored bytes of a tag, or what a view answers before anything is set.
std::vector<UInt8> StoredBytes(ControlRef view, ControlPartCode part, ResType tag, Size size) {
    // Zeros are the default for most tags, so a text never set reads as a null reference.
    std::vector<UInt8> bytes(size_t(size), 0);
    if (tag == kControlKindTag) {
        // The kind and the pop-up menu live in fields of the view and not in its data list, so the
        // part makes no difference for them.
        std::memcpy(bytes.data(), &view->hi.kind, sizeof view->hi.kind);
    } else if (tag == kControlPopupButtonMenuHandleTag) {
        std::memcpy(bytes.data(), &view->hi.popupMenu, sizeof view->hi.popupMenu);
    } else if (HIViewDatum* d = Find(view, part, tag)) {
        bytes = d->bytes;
    } else if (tag == kControlStaticTextTruncTag) {
        std::memcpy(bytes.data(), &kNoTruncation, sizeof kNoTruncation);
    }
    return bytes;
}

// A CF object stored among the bytes is handed out as a new reference.
void HandOut(ResType tag, void* buffer) {
    if (tag == kControlStaticTextCFStringTag) {
        // A text that was never set, or was set to null, is handed out as a new empty string. The
        // caller owns the result and must release it.
        auto* text = static_cast<CFStringRef*>(buffer);
        *text = *text ? CFStringCreateCopy(nullptr, *text) : CFStringCreateWithCharacters(nullptr, nullptr, 0);
    } else if (tag == kControlTabInfoTag) {
        auto* info = static_cast<ControlTabInfoRecV1*>(buffer);
        // The name is shared through an extra reference and not copied, and it stays null if the
        // tab has none.
        if (info->name) CFRetain(info->name);
    }
}

OSErr Store(ControlRef view, ControlPartCode part, ResType tag, const void* data, Size size) {
    // The kind can be read as data but not changed through it.
    if (tag == kControlKindTag) return errDataNotSupported;
    if (tag == kControlPopupButtonMenuHandleTag) {
        // The menu reference is stored as it is, without retaining it.
        std::memcpy(&view->hi.popupMenu, data, sizeof view->hi.popupMenu);
        return noErr;
    }
    HIViewDatum* d = Find(view, part, tag);
    if (!d) {
        view->hi.data.push_back(HIViewDatum{part, tag, {}, nullptr});
        d = &view->hi.data.back();
    }
    const auto* bytes = static_cast<const UInt8*>(data);
    d->bytes.assign(bytes, bytes + size);
    CFTypeRef retained = nullptr;
    if (tag == kControlStaticTextCFStringTag) {
        CFStringRef text;
        std::memcpy(&text, data, sizeof text);
        // The view keeps its own copy, so a mutable string changed later by the caller does not
        // alter the view's text. The copy's address then replaces the caller's in the stored
        // bytes.
        retained = text ? CFStringCreateCopy(nullptr, text) : nullptr;
        std::memcpy(d->bytes.data(), &retained, sizeof retained);
    } else if (tag == kControlTabInfoTag) {
        ControlTabInfoRecV1 info;
        std::memcpy(&info, data, sizeof info);
        info.name = info.name ? CFStringCreateCopy(nullptr, info.name) : nullptr;
        retained = info.name;
        std::memcpy(d->bytes.data(), &info, sizeof info);
    }
    // The old reference is released only after the new copy exists, since the caller may be
    // passing in the very string the view holds.
    if (d->retained) CFRelease(d->retained);
    d->retained = retained;
    return noErr;
}

} // namespace

OSErr GetControlData(ControlRef inControl, ControlPartCode inPart, ResType inTagName, Size inBufferSize,
                     void* inBuffer, Size* outActualSize) {
    if (!IsView(inControl)) return paramErr;
    OSStatus status = AskHandlers(inControl, kEventControlGetData, inPart, inTagName, inBufferSize, inBuffer,
                                  outActualSize);
    // Any other status, errors included, is the handlers' final answer, and the stored data is not
    // consulted.
    if (status != eventNotHandledErr) return OSErr(status);
    Size size = SizeOf(inTagName);
    if (size == 0) return errDataNotSupported;
    // The size is reported before the buffer is looked at, so a call with a null buffer serves as
    // a size query.
    if (outActualSize) *outActualSize = size;
    if (!inBuffer) return noErr;
    if (inBufferSize != size) return errDataSizeMismatch;
    std::vector<UInt8> bytes = StoredBytes(inControl, inPart, inTagName, size);
    std::memcpy(inBuffer, bytes.data(), size_t(size));
    // References are added on the caller's buffer after copying; the view's stored bytes keep
    // theirs.
    HandOut(inTagName, inBuffer);
    return noErr;
}

OSErr SetControlData(ControlRef inControl, ControlPartCode inPart, ResType inTagName, Size inSize, const void* inData) {
    if (!IsView(inControl)) return paramErr;
    OSStatus status = AskHandlers(inControl, kEventControlSetData, inPart, inTagName, inSize, inData, nullptr);
    if (status != eventNotHandledErr) return OSErr(status);
    Size size = SizeOf(inTagName);
    if (size == 0) return errDataNotSupported;
    // Store copies without checking, so the exact size and a non-null pointer are settled here.
    if (inSize != size || !inData) return errDataSizeMismatch;
    return Store(inControl, inPart, inTagName, inData, inSize);
}

OSErr GetControlDataSize(ControlRef inControl, ControlPartCode inPart, ResType inTagName, Size* outMaxSize) {
    if (!outMaxSize) return paramErr;
    // With no buffer, GetControlData stops after reporting the size. The view's handlers are asked
    // here too, with a null buffer and size 0.
    return GetControlData(inControl, inPart, inTagName, 0, nullptr, outMaxSize);
}

MenuRef GetControlPopupMenuHandle(ControlRef control) {
    MenuRef menu = nullptr;
    // The result is ignored: if the call fails without filling the buffer, the menu stays null.
    GetControlData(control, kControlMenuPart, kControlPopupButtonMenuHandleTag, sizeof menu, &menu, nullptr);
    return menu;
}

void SetControlPopupMenuHandle(ControlRef control, MenuRef popupMenu) {
    SetControlData(control, kControlMenuPart, kControlPopupButtonMenuHandleTag, sizeof popupMenu, &popupMenu);
}
