/*
 * Turns clicks on a static text into edit requests and stands in for the open field in the gopher
 * chain. The constructor measures the view and registers for three control events; the hit test
 * then limits clicks to the text, a track event asks the client to consider an edit, and a bounds
 * change is passed on to the client. While a field is open, keys, menu updates and Edit commands
 * that reach this gopher are served from that field, which is fetched from the client at each use.
 * The client may go first, so fClient is tested before it is used.
 */
#include "src/hiview/inline/CInlineTextAttachment.h"

#include "carbon/views/ControlDefinitions.h"
#include "carbon/windows/MacWindows.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/clipboard/CClipboard.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/menus/CBartender.h"
#include "src/hiview/inline/CInlineEditClient.h"
#include "src/hiview/inline/CInlineTextFilter.h"
#include "src/hiview/inline/InlineEditing.h"

#include <memory>

namespace {

constexpr OSType kTextHeightTag = 'thei';
// The style names a theme font by its own number.
constexpr SInt16 kUseThemeFontIDMask = 0x0080;
constexpr short kEditMenuID = 3;

// The tag's data of exactly size bytes; anything less is a broken view.
void ReadExactly(const CHIView& view, OSType tag, Size size, void* buffer) {
    Size actual = 0;
    OSStatus status = noErr;
    view.GetData(tag, kControlEntireControl, size, &actual, buffer, &status);
    if (status != noErr || actual < size) FailOSErr('asrt');
}

// The control font flag wins when both flags are set. Control font -3 becomes theme font 2; a
// number outside -4 to -1 throws paramErr, which also ends the constructor that asked. With
// neither flag the answer is theme font 0.
ThemeFontID ThemeFontOf(const ControlFontStyleRec& style) {
    if (style.flags & kControlUseFontMask) return ControlToThemeFontID(style.font);
    if (style.flags & kUseThemeFontIDMask) return ThemeFontID(style.font);
    return 0;
}

struct CommandPair {
    long command;
    UInt32 hiCommand;
};

// DoCommand searches this table; a command that is not listed goes on to CBureaucrat.
constexpr CommandPair kEditCommands[] = {
    {kUndoCommand, kHICommandUndo}, {kCutCommand, kHICommandCut},     {kCopyCommand, kHICommandCopy},
    {kPasteCommand, kHICommandPaste}, {kClearCommand, kHICommandClear}, {kSelectAllCommand, kHICommandSelectAll},
};

} // namespace

CInlineTextAttachment::CInlineTextAttachment(const CHIView& view, const SInlineParams& params)
    : HIViewAttachment(view, kSignature), CBureaucrat(gApplication), fClient(params.client), fParams(params) {
    // GetRefCon hands out this copy, so its client has to match fClient whatever the owner put
    // there.
    fParams.refCon.client = fClient;
    // The filter is ours from here, also when the view cannot be edited.
    std::unique_ptr<CInlineTextFilter> filter(fParams.filter);
    // The calls below can throw, and a constructor that fails runs no destructor, so until the
    // last of them the local pointer alone has to own the filter.
    fParams.filter = nullptr;
    ControlFontStyleRec style{};
    ReadExactly(view, kControlFontStyleTag, sizeof style, &style);
    ReadExactly(view, kTextHeightTag, sizeof fTextHeight, &fTextHeight);
    fThemeFont = ThemeFontOf(style);
    FailOSErr(AddOneType(kEventClassControl, kEventControlHitTest));
    FailOSErr(AddOneType(kEventClassControl, kEventControlTrack));
    FailOSErr(AddOneType(kEventClassControl, kEventControlBoundsChanged));
    fParams.filter = filter.release();
}

CInlineTextAttachment::~CInlineTextAttachment() {
    // The client is told first, while the filter and the parameters it can reach through this
    // attachment still exist.
    if (fClient) fClient->AttachmentGoing(this);
    delete fParams.filter;
}

CInlineTextAttachment* CInlineTextAttachment::FindOn(const CHIView& view) {
    return dynamic_cast<CInlineTextAttachment*>(GetHIViewAttachmentFromControlBySignature(view, kSignature));
}

OSStatus CInlineTextAttachment::ProcessOtherEvent(EventHandlerCallRef, TCarbonEvent& event) {
    if (event.GetClass() != kEventClassControl) return eventNotHandledErr;
    // The cases match the kinds registered in the constructor; change both together.
    switch (event.GetKind()) {
    case kEventControlHitTest:
        return ProcessControlHitTest(event);
    case kEventControlTrack:
        return ProcessControlTrack(event);
    case kEventControlBoundsChanged:
        return ProcessControlBoundsChanged(event);
    default:
        return eventNotHandledErr;
    }
}

// Only the letters take the click, not the empty rest of the view.
OSStatus CInlineTextAttachment::ProcessControlHitTest(TCarbonEvent& event) {
    CGPoint where{};
    event.GetParameter(kEventParamMouseLocation, &where);
    Rect tight;
    GetTextControlTightBounds(GetView().GetStaticText(), fThemeFont, &tight);
    // The box starts at (0, 0) and excludes its right and bottom edges: for a text 40 wide and 16
    // high, (39, 15) is a hit and (40, 15) is not.
    bool inside = where.x >= tight.left && where.x < tight.right && where.y >= tight.top && where.y < tight.bottom;
    ControlPartCode part = inside ? 1 : 0;
    event.SetParameter(kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    return noErr;
}

OSStatus CInlineTextAttachment::ProcessControlTrack(TCarbonEvent&) {
    // Answering eventNotHandledErr leaves the click to other handlers, so the text acts as a plain
    // one while editing is disabled or the client is gone or declines.
    if (!IsInlineEditingEnabled() || !fClient) return eventNotHandledErr;
    return fClient->ConsiderEdit(GetView(), this) ? noErr : eventNotHandledErr;
}

OSStatus CInlineTextAttachment::ProcessControlBoundsChanged(TCarbonEvent& event) {
    CGRect bounds{};
    if (event.GetParameter(kEventParamCurrentBounds, &bounds) != noErr) return eventNotHandledErr;
    if (!fClient) return noErr;
    // The casts drop fractions: a width of 120.7 gives a limit of 120.
    fClient->UpdateLimitWidth(long(bounds.size.width));
    fClient->UpdateLocation(long(bounds.origin.x), long(bounds.origin.y));
    return noErr;
}

bool CInlineTextAttachment::BecomeGopher(bool becoming) {
    // The edit ends before the base class is asked, so it is over even if the base then answers
    // false.
    if (!becoming && fClient) fClient->KillInlineEdit();
    return CBureaucrat::BecomeGopher(becoming);
}

bool CInlineTextAttachment::KeyToField(char theChar, Byte keyCode, const EventRecord* event) {
    if (!fClient || !fClient->IsInlineEditing()) return false;
    CHIView field = fClient->GetInlineEditText();
    WindowAttributes attributes = 0;
    GetWindowAttributes(field.GetOwner(), &attributes);
    if (attributes & kWindowCompositingAttribute) return false;
    EventModifiers modifiers = event ? event->modifiers : 0;
    // Going through UInt8 keeps characters from 0x80 up positive where char is signed: 0x8E
    // arrives as 142, not -114. Without an event the modifiers are 0.
    return HandleControlKey(field, SInt16(keyCode), SInt16(UInt8(theChar)), modifiers) != kControlNoPart;
}

void CInlineTextAttachment::DoKeyDown(char theChar, Byte keyCode, EventRecord* event) {
    if (!KeyToField(theChar, keyCode, event)) CBureaucrat::DoKeyDown(theChar, keyCode, event);
}

void CInlineTextAttachment::DoAutoKey(char theChar, Byte keyCode, EventRecord* event) {
    if (!KeyToField(theChar, keyCode, event)) CBureaucrat::DoAutoKey(theChar, keyCode, event);
}

void CInlineTextAttachment::UpdateMenus() {
    CBureaucrat::UpdateMenus();
    if (!fClient || !fClient->IsInlineEditing() || !gBartender) return;
    CHIView field = fClient->GetInlineEditText();
    gBartender->EnableMenu(kEditMenuID);
    gBartender->EnableCmd(kUndoCommand);
    ControlEditTextSelectionRec selection{0, 0};
    OSStatus status = noErr;
    field.GetData('sele', kControlEditTextPart, sizeof selection, nullptr, &selection, &status);
    // Equal ends are a bare caret: a selection from 3 to 7 enables these items, one from 4 to 4
    // does not.
    if (status == noErr && selection.selStart < selection.selEnd) {
        gBartender->EnableCmd(kCutCommand);
        gBartender->EnableCmd(kCopyCommand);
        gBartender->EnableCmd(kClearCommand);
    }
    // The size is tested separately because a clip that exists but is empty holds no character to
    // refuse and would pass IsTextClipValid.
    if (gClipboard && gClipboard->DataSize('TEXT') >= 1 &&
        IsTextClipValid(fParams.filter, field.GetEditText(), GetRefCon()))
        gBartender->EnableCmd(kPasteCommand);
    gBartender->EnableCmd(kSelectAllCommand);
}

void CInlineTextAttachment::DoCommand(long command) {
    // A listed command stops here even when DoHICommand finds no open field.
    for (const CommandPair& pair : kEditCommands) {
        if (pair.command == command) {
            DoHICommand(pair.hiCommand);
            return;
        }
    }
    CBureaucrat::DoCommand(command);
}

void CInlineTextAttachment::DoHICommand(UInt32 commandID) {
    if (!fClient || !fClient->IsInlineEditing()) return;
    TCarbonEvent event(kEventClassCommand, kEventCommandProcess);
    HICommand command{};
    command.attributes = kHICommandFromControl;
    command.commandID = commandID;
    event.SetParameter(kEventParamDirectObject, typeHICommand, sizeof command, &command);
    // The result is dropped, so a command the field does not handle goes no further from here.
    SendEventToEventTarget(event, fClient->GetInlineEditText().GetEventTarget());
}
