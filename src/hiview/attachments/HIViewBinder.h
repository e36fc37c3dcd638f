// Keeps a view placed as its parent, or an anchor view, changes size: it
// follows edges, stays centred or grows with the parent, by its flags.
#pragma once

#include "src/hiview/attachments/HIViewAttachment.h"

class HIViewBinder : public HIViewAttachment {
public:
    static constexpr OSType kSignature = 'viBi';

    enum : SInt32 {
        kBindBottom = 1,
        kBindRight = 2,
        kBindCenterHorizontally = 4,
        kBindCenterVertically = 8,
        kBindOppositeToAnchor = 16,
    };
    enum : SInt32 {
        kGrowHeight = 1,
        kGrowWidth = 2,
    };

    // With an anchor an existing binder is replaced; without one it only
    // takes the new flags. growFlags -1: the bind flags.
    static HIViewBinder* BindView(const CHIView& view, SInt32 bindFlags, SInt32 growFlags, const CHIView& anchor);

    // Throws when its handler cannot be installed; nothing is made then.
    HIViewBinder(const CHIView& view, SInt32 bindFlags, SInt32 growFlags, const CHIView& anchor);

    SInt32 GetBindFlags() const { return fBindFlags; }
    SInt32 GetGrowFlags() const { return fGrowFlags; }
    bool HasAnchor() const { return fHasAnchor; }

private:
    void SetFlags(SInt32 bindFlags, SInt32 growFlags);
    OSStatus ProcessParentEvent(EventHandlerCallRef callRef, EventRef event);
    void Resize(TCarbonEvent& event);
    void FollowAnchor(HIRect& frame, const Rect& previous, const Rect& current) const;
    void FollowParent(HIRect& frame, const Rect& previous, const Rect& current) const;
    void EraseOldFrame() const;

    SInt32 fBindFlags;
    SInt32 fGrowFlags;
    TEventHandler<HIViewBinder> fParentHandler;
    bool fHasAnchor;
};
