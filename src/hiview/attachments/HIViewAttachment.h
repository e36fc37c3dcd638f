// An object that adds one behaviour to any view, system or registered, by a
// handler on the view's event target. It is found again by its signature and
// deletes itself when its view is disposed of; nobody else deletes it.
#pragma once

#include "src/hiview/views/CHIView.h"
#include "src/hiview/events/TCarbonEvent.h"
#include "src/hiview/events/TEventHandler.h"

class HIViewAttachment {
public:
    HIViewAttachment(const CHIView& view, OSType signature);
    HIViewAttachment(const HIViewAttachment&) = delete;
    HIViewAttachment& operator=(const HIViewAttachment&) = delete;
    virtual ~HIViewAttachment();

    // The attachment of that signature on the view, or null. Only the
    // view's own handlers are asked, never a parent's.
    static HIViewAttachment* GetHIViewAttachmentFromControlBySignature(const CHIView& view, OSType signature);

    CHIView GetView() const { return CHIView(fView); }
    HIViewRef GetViewRef() const { return fView; }
    OSType GetSignature() const { return fSignature; }

protected:
    virtual OSStatus ProcessOtherEvent(EventHandlerCallRef callRef, TCarbonEvent& event);

    // Subclasses add the events their ProcessOtherEvent answers.
    OSStatus AddOneType(UInt32 eventClass, UInt32 eventKind) { return fHandler.AddOneType(eventClass, eventKind); }
    bool HandlerInstalled() const { return fHandler.IsInstalled(); }

private:
    OSStatus ProcessEvent(EventHandlerCallRef callRef, EventRef event);

    HIViewRef fView;
    TEventHandler<HIViewAttachment> fHandler;
    OSType fSignature;
};
