/*
 * Stands between the Carbon event system and an edit view and decides, before the field acts,
 * whether a key or a paste may reach it. The constructor registers for raw key downs, key repeats
 * and commands, and ProcessOtherEvent sorts these to a handler for keys and one for commands. A
 * refused event is answered with noErr, which uses it up and leaves the field as it was. An
 * accepted one goes through PassToField, where the field acts first and the filter then sees the
 * result.
 */
#include "src/hiview/inline/CEditTextFilterAttachment.h"

#include "carbon/processes/Sound.h"
#include "src/foundation/core/LException.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/menus/CBartender.h"

#include <cstring>
#include <vector>

namespace {

constexpr short kEditMenu = 3;

// The keys an edit field acts on itself, never typed as text: Enter,
// Backspace, Tab, Return, Escape, the arrows and forward Delete.
bool IsSpecialCharacter(UInt8 c) {
    switch (c) {
    case 3:
    case 8:
    case 9:
    case 13:
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
    case 127:
        return true;
    default:
        return false;
    }
}

// The key's text as one number, its first unit the most significant; 0
// with noErr when the text is empty or longer than one character may be.
OSStatus ReadTypedCharacter(TCarbonEvent& event, UInt32* ch) {
    *ch = 0;
    ByteCount size = 0;
    // A missing, empty or longer text leaves ch at 0 with noErr, which ProcessRawKeyDown takes as
    // a key to swallow without a beep.
    if (event.GetParameterSize(kEventParamKeyUnicodes, &size) != noErr || size < 1 || size > 4) return noErr;
    std::vector<UInt8> bytes(size);
    OSStatus status = event.GetParameter(kEventParamKeyUnicodes, typeUnicodeText, size, bytes.data());
    if (status != noErr) return status;
    // An odd size cannot be whole UTF-16 units, so the bytes are folded one by one: a single 0x41
    // gives 0x41.
    if (size % sizeof(UniChar) != 0) {
        for (UInt8 b : bytes) *ch = (*ch << 8) | b;
        return noErr;
    }
    // Two units are packed side by side, not decoded to a code point: 0xD83D and 0xDE00 give
    // 0xD83DDE00, and that is what the filter's IsValid receives.
    for (ByteCount i = 0; i < size; i += sizeof(UniChar)) {
        UniChar unit;
        std::memcpy(&unit, bytes.data() + i, sizeof unit);
        *ch = (*ch << 16) | unit;
    }
    return noErr;
}

bool IsPasteFromEditMenu(const HICommand& command) {
    if (!gBartender || !command.menu.menuRef) return false;
    return command.menu.menuRef == gBartender->FindMacMenu(kEditMenu) &&
           gBartender->FindCmdNumber(kEditMenu, short(command.menu.menuItemIndex)) == kPasteCommand;
}

} // namespace

CEditTextFilterAttachment::CEditTextFilterAttachment(const CHIView& view, CEditTextFilter* filter)
    : HIViewAttachment(view, kSignature), fFilter(filter) {
    // The filter is already owned at this point, so a throw from a failed registration below still
    // frees it.
    fFilter->SetView(view);
    for (auto [eventClass, eventKind] : {std::pair<UInt32, UInt32>{kEventClassKeyboard, kEventRawKeyDown},
                                         {kEventClassKeyboard, kEventRawKeyRepeat},
                                         {kEventClassCommand, kEventCommandProcess}}) {
        if (OSStatus status = AddOneType(eventClass, eventKind)) LException::Throw(status);
    }
}

bool CEditTextFilterAttachment::Validate() { return fFilter->Validate(GetView().GetEditText()); }

OSStatus CEditTextFilterAttachment::ProcessOtherEvent(EventHandlerCallRef callRef, TCarbonEvent& event) {
    if (event.GetClass() == kEventClassCommand && event.GetKind() == kEventCommandProcess)
        return ProcessHICommand(callRef, event);
    if (event.GetClass() == kEventClassKeyboard &&
        (event.GetKind() == kEventRawKeyDown || event.GetKind() == kEventRawKeyRepeat))
        return ProcessRawKeyDown(callRef, event);
    return eventNotHandledErr;
}

OSStatus CEditTextFilterAttachment::ProcessRawKeyDown(EventHandlerCallRef callRef, TCarbonEvent& event) {
    UInt32 modifiers = 0;
    if (OSStatus status = event.GetParameter(kEventParamKeyModifiers, &modifiers)) return status;
    // Menu shortcuts go by untouched.
    if (modifiers & cmdKey) return eventNotHandledErr;
    // c starts at 0, which IsSpecialCharacter does not list, so a key without a Mac character code
    // is judged by its Unicode text instead.
    UInt8 c = 0;
    event.GetParameter(kEventParamKeyMacCharCodes, typeChar, sizeof c, &c);
    if (IsSpecialCharacter(c)) return PassToField(callRef, event);
    UInt32 ch = 0;
    if (OSStatus status = ReadTypedCharacter(event, &ch)) return status;
    if (ch == 0) return noErr;
    if (!fFilter->IsValid(ch)) {
        SysBeep(0);
        return noErr;
    }
    return PassToField(callRef, event);
}

OSStatus CEditTextFilterAttachment::ProcessHICommand(EventHandlerCallRef callRef, TCarbonEvent& event) {
    HICommand command{};
    if (OSStatus status = event.GetParameter(kEventParamDirectObject, &command)) return status;
    // The order keeps the clipboard check to pastes; other commands go straight to the field.
    if (IsPasteFromEditMenu(command) && !IsTextClipValid(fFilter.get())) {
        SysBeep(0);
        return noErr;
    }
    return PassToField(callRef, event);
}

OSStatus CEditTextFilterAttachment::PassToField(EventHandlerCallRef callRef, TCarbonEvent& event) {
    OSStatus status = CallNextEventHandler(callRef, event);
    fFilter->Monitor(GetView().GetEditText());
    return status;
}
