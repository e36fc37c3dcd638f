/*
 * Builds a standard alert or sheet from an alert resource and its item list. The alert resource
 * yields the item list's ID and the stages word; the items are parsed, split into buttons and
 * static texts, and sorted by position. Button titles and texts then go to the platform call by
 * their place in that order. The dialog therefore knows buttons by place, not by item number, and
 * callers need the sorted buttons vector to translate back.
 */
#include "src/foundation/messages/AlertBuilding.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "carbon/dialogs/StandardAlerts.h"
#include "resources/Resources.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/UMessenger.h"

#include <algorithm>

namespace {

// Two 16-bit words are read, at offsets 8 and 10, so 12 bytes is the least that will do.
constexpr Size kAlertTemplateSize = 12;
// Four bytes not read, four 16-bit edges, the kind byte and the length byte: 4 + 8 + 1 + 1 = 14.
constexpr Size kItemHeaderSize = 14;

struct AlertTemplate {
    short ditlID;
    UInt16 stages;
};

AlertTemplate ReadALRT(short alertID) {
    Handle alert = GetResource('ALRT', alertID);
    if (!alert) FailNILResThrow();
    if (GetHandleSize(alert) < kAlertTemplateSize) LException::Throw(resNotFound);
    return AlertTemplate{short(ReadBE16(*alert + 8)), ReadBE16(*alert + 10)};
}

// Locks the resource while it is read.
class StLockedHandle {
public:
    // The earlier state is kept and put back, so a handle that was already locked stays locked
    // afterwards.
    explicit StLockedHandle(Handle h) : fHandle(h), fState(HGetState(h)) { HLock(h); }
    ~StLockedHandle() { HSetState(fHandle, fState); }
    StLockedHandle(const StLockedHandle&) = delete;
    StLockedHandle& operator=(const StLockedHandle&) = delete;

private:
    Handle fHandle;
    SInt8 fState;
};

// Does no bounds checks of its own: the caller must have made sure that the header and the
// announced data lie inside the resource.
tAlertItemInfo ParseItem(const UInt8* item, short number) {
    tAlertItemInfo info;
    // The top bit marks a disabled item; 0x84 and 0x04 both give kind 4.
    info.kind = short(item[12] & 0x7F);
    info.itemNumber = number;
    info.top = short(ReadBE16(item + 4));
    info.left = short(ReadBE16(item + 6));
    info.bottom = short(ReadBE16(item + 8));
    info.right = short(ReadBE16(item + 10));
    UInt8 length = item[13];
    const UInt8* data = item + kItemHeaderSize;
    if (info.kind == kButtonDialogItem || info.kind == kStaticTextDialogItem)
        info.text = TCFString(item + 13); // the length byte and the text: a length-prefixed string
    else if (info.kind == kIconDialogItem && length >= 2)
        info.iconID = short(ReadBE16(data));
    return info;
}

// The string is borrowed from the vector's element, so the vector must stay unchanged while the
// result is in use. Null means there is no button at that place.
CFStringRef TitleAt(const std::vector<tAlertItemInfo>& buttons, size_t index) {
    return index < buttons.size() ? buttons[index].text.StringRef() : nullptr;
}

TCFString Plugged(const TCFString& text) {
    return text.PlugParams(UMessenger::Param(0), UMessenger::Param(1), UMessenger::Param(2),
                           UMessenger::Param(3));
}

DialogRef BuildAlert(short alertID, short cancelItem, std::vector<tAlertItemInfo>& buttons,
                     EventTargetRef target, bool asSheet) {
    AlertTemplate alert = ReadALRT(alertID);
    std::vector<tAlertItemInfo> items;
    ParseDITL(alert.ditlID, items);
    std::vector<tAlertItemInfo> texts;
    for (const tAlertItemInfo& item : items) {
        if (item.kind == kButtonDialogItem)
            buttons.push_back(item);
        else if (item.kind == kStaticTextDialogItem)
            texts.push_back(item);
    }
    // Left edges 20, 200 and 110 become 200, 110, 20, which fill the default, cancel and other
    // titles in turn. Equal edges keep their item order. The whole vector is sorted, so it should
    // arrive empty.
    std::stable_sort(buttons.begin(), buttons.end(), HPos);
    std::stable_sort(texts.begin(), texts.end(), VPos);
    TCFString message = texts.size() > 0 ? Plugged(texts[0].text) : TCFString();
    TCFString informative = texts.size() > 1 ? Plugged(texts[1].text) : TCFString();

    AlertStdCFStringAlertParamRec param;
    GetStandardAlertDefaultParams(&param, kStdCFStringAlertVersionOne);
    param.defaultText = TitleAt(buttons, 0);
    param.cancelText = TitleAt(buttons, 1);
    param.otherText = TitleAt(buttons, 2);
    // Item numbers become 1-based places: if item 2 stands second from the right and the stages
    // word has 0x0008 set, the default button is 2. An item that is not a button gives 0.
    param.defaultButton = FindItem(buttons, DefaultItemOfStages(alert.stages));
    param.cancelButton = FindItem(buttons, cancelItem);
    // One button cannot serve as both; the default role wins.
    if (param.cancelButton == param.defaultButton) param.cancelButton = 0;
    param.position = kWindowAlertPositionParentWindow;

    CFStringRef explanation = informative.IsEmpty() ? nullptr : informative.StringRef();
    DialogRef dialog = nullptr;
    OSStatus status =
        asSheet
            ? CreateStandardSheet(kAlertNoteAlert, message.StringRef(), explanation, &param, target, &dialog)
            : CreateStandardAlert(kAlertNoteAlert, message.StringRef(), explanation, &param, &dialog);
    if (status != noErr) LException::Throw(status);
    SetStandardAlertResourceID(dialog, alertID);
    return dialog;
}

} // namespace

void ParseDITL(short ditlID, std::vector<tAlertItemInfo>& items) {
    Handle ditl = FailNILRes(GetResourceCanFail('DITL', ditlID));
    // The bytes are read through a plain pointer into the block, which could move while the
    // strings are built if it were not locked.
    StLockedHandle locked(ditl);
    const UInt8* bytes = reinterpret_cast<const UInt8*>(*ditl);
    Size size = GetHandleSize(ditl);
    if (size < 2) LException::Throw(resNotFound);
    // The resource stores the number of items less one: 2 means three items, and 0xFFFF, read as
    // -1, means none.
    long count = long(SInt16(ReadBE16(bytes))) + 1;
    Size offset = 2;
    std::vector<tAlertItemInfo> parsed;
    for (long i = 1; i <= count; ++i) {
        // The header is checked first because the length byte lies in it. With size 18 and offset
        // 2 the header ends at 16, so a length of 2 fits and 3 raises.
        if (offset + kItemHeaderSize > size) LException::Throw(resNotFound);
        Size length = bytes[offset + 13];
        if (offset + kItemHeaderSize + length > size) LException::Throw(resNotFound);
        parsed.push_back(ParseItem(bytes + offset, short(i)));
        // Data is padded to an even length: 5 bytes of text advance the offset by 14 + 5 + 1 = 20.
        offset += kItemHeaderSize + length + (length & 1);
    }
    // Added only after the whole list has parsed, so a raise on the way leaves the caller's vector
    // as it was.
    items.insert(items.end(), parsed.begin(), parsed.end());
}

// The comparison must stay strict, here and in VPos: the sort requires that equal elements compare
// false both ways.
bool HPos(const tAlertItemInfo& a, const tAlertItemInfo& b) {
    return a.left > b.left;
}

bool VPos(const tAlertItemInfo& a, const tAlertItemInfo& b) {
    return a.top < b.top;
}

short FindItem(const std::vector<tAlertItemInfo>& items, short itemNumber) {
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].itemNumber == itemNumber) return short(i + 1);
    }
    return 0;
}

DialogRef CreateStandardAlertFromALRT(short alertID, short cancelItem, std::vector<tAlertItemInfo>& buttons,
                                      EventTargetRef target) {
    // Without a target there is no window to attach a sheet to, so a free-standing alert is made.
    return BuildAlert(alertID, cancelItem, buttons, target, target != nullptr);
}

DialogRef CreateStandardSheetFromALRT(short alertID, short cancelItem, std::vector<tAlertItemInfo>& buttons,
                                      EventTargetRef target) {
    return BuildAlert(alertID, cancelItem, buttons, target, true);
}

UInt16 GetAlertStages(short alertID) {
    return ReadALRT(alertID).stages;
}
