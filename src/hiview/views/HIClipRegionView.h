// A view that always knows where it sits in its window and how much of it
// shows, and leaves its drawing and region answers to a client. Both
// rectangles are window-relative, so moving the window changes neither.
#pragma once

#include "src/hiview/events/LListener.h"
#include "src/hiview/views/TViewPlus.h"

class HIClipRegionView : public TViewPlus, public LListener {
public:
    static constexpr const char* kClassID = "com.ostrel.hif.HIClipRegionView";
    static constexpr OSType kKindSignature = 'Ostr';
    static constexpr OSType kKindCode = 'C6Pv';
    static constexpr OSType kClipWatcherSignature = 'clpW';

    // What draws the view and answers its regions.
    class Client {
    public:
        virtual ~Client() = default;
        virtual void CoordinatesChanged(HIClipRegionView& view) = 0;
        virtual void Draw(RgnHandle region, CGContextRef context, const HIRect& bounds, HIClipRegionView& view) = 0;
        // eventNotHandledErr leaves the view's own answer.
        virtual OSStatus GetRegion(HIClipRegionView& view, ControlPartCode part, RgnHandle region) = 0;
    };

    using TViewPlus::TViewPlus;

    OSStatus BoundsChanged(UInt32 attributes, const CGRect& startFrame, const CGRect& currentFrame,
                           RgnHandle invalRgn) override;
    void Draw(RgnHandle region, CGContextRef context) override;
    OSStatus GetRegion(ControlPartCode part, RgnHandle region) override;
    void InitializeSelf(TCarbonEvent& event) override;
    void ListenToMessage(SInt32 message, void* param) override;

    // Refreshes both rectangles and tells the client when they moved.
    virtual void VerifyCoordinates();

    // The client is not owned; null detaches it.
    void SetClient(Client* client) { fClient = client; }
    Client* GetClient() const { return fClient; }
    // The bounds in the coordinates of the window's content view.
    const HIRect& GetContentRect() const { return fContentRect; }
    const HIRect& GetVisibleRect() const { return fVisibleRect; }

private:
    HIRect fContentRect = CGRectZero;
    HIRect fVisibleRect = CGRectZero;
    Client* fClient = nullptr;
};
