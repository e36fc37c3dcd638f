// Makes one static text editable in place: a click on its letters asks the
// client whether to edit, the view keeps the edit's parameters, and while the
// edit runs the attachment is the gopher that serves the Edit menu. It owns
// the parameters' filter.
#pragma once

#include "src/framework/core/CBureaucrat.h"
#include "src/hiview/attachments/HIViewAttachment.h"
#include "src/hiview/inline/SInlineParams.h"

class CInlineTextAttachment : public HIViewAttachment, public CBureaucrat {
public:
    static constexpr OSType kSignature = 'inTV';

    // Throws 'asrt' when the view lacks a full 'font' style or 'thei' height.
    CInlineTextAttachment(const CHIView& view, const SInlineParams& params);
    ~CInlineTextAttachment() override;

    static CInlineTextAttachment* FindOn(const CHIView& view);

    const SInlineRefCon* GetRefCon() const { return &fParams.refCon; }
    ThemeFontID GetThemeFontID() const { return fThemeFont; }
    CInlineTextFilter* GetFilter() const { return fParams.filter; }
    SInt32 GetMaxLength() const { return fParams.maxLength; }
    CInlineEditClient* GetClient() const { return fClient; }
    // The client goes before the view: the attachment no longer tells it.
    void ForgetClient() {
        fClient = nullptr;
        fParams.refCon.client = nullptr;
    }
    SInt16 GetTextHeight() const { return fTextHeight; }

    bool BecomeGopher(bool becoming) override;
    // A window that does not composite gives its keys to the program, not to
    // its focused view: the gopher hands them to the open field.
    void DoKeyDown(char theChar, Byte keyCode, EventRecord* event) override;
    void DoAutoKey(char theChar, Byte keyCode, EventRecord* event) override;
    void UpdateMenus() override;
    void DoCommand(long command) override;

    OSStatus ProcessControlHitTest(TCarbonEvent& event);
    OSStatus ProcessControlTrack(TCarbonEvent& event);
    OSStatus ProcessControlBoundsChanged(TCarbonEvent& event);
    // Sends the command to the edit field, when there is one.
    void DoHICommand(UInt32 commandID);

protected:
    OSStatus ProcessOtherEvent(EventHandlerCallRef callRef, TCarbonEvent& event) override;

private:
    // False when no field of a classic window took the key.
    bool KeyToField(char theChar, Byte keyCode, const EventRecord* event);

    CInlineEditClient* fClient;
    SInlineParams fParams;
    ThemeFontID fThemeFont = 0;
    SInt16 fTextHeight = 0;
};
