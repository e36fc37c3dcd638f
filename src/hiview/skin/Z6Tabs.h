// The bar of four image tabs at the top of the main window, with which the
// user picks a category of disc types. Its value is the selected tab, 1 to 4.
// It draws separator lines between the tabs, a three-piece background behind
// the selected tab and one icon per tab in four states, all PNG files of the
// bundle named after the bar's title. Four static texts beside it in the
// window (ids 'Z6Tb' 1 to 4) are its captions: the bar places and styles them
// under their tabs, and a click on a caption acts as a click on its tab.
#pragma once

#include "src/hiview/attachments/HIMouseTrackingAttachment.h"
#include "src/hiview/skin/TCGImageRef.h"
#include "src/hiview/events/TEventHandler.h"
#include "src/hiview/views/TViewPlus.h"

#include <array>

class Z6Tabs : public TViewPlus {
public:
    static constexpr const char* kClassID = "com.melvo.tcl.Z6Tabs";
    static constexpr OSType kKindSignature = 'Melv';
    static constexpr OSType kKindCode = 'Z6Tb';
    // The captions' view ids: this signature and the tab's number.
    static constexpr OSType kCaptionSignature = 'Z6Tb';
    static constexpr SInt32 kTabCount = 4;
    static constexpr SInt32 kLineCount = kTabCount + 1;
    static constexpr SInt32 kTabWidth = 61;
    // Part 100 + k is tab k.
    static constexpr ControlPartCode kTabPartBase = 100;

    explicit Z6Tabs(HIViewRef view);
    ~Z6Tabs() override;

    OSStatus BoundsChanged(UInt32 attributes, const CGRect& startFrame, const CGRect& currentFrame,
                           RgnHandle invalRgn) override;
    OSStatus ControlHit(ControlPartCode part, UInt32 modifiers) override;
    void Draw(RgnHandle region, CGContextRef context) override;
    OSStatus GetRegion(ControlPartCode part, RgnHandle region) override;
    ControlPartCode HitTest(const CGPoint& point) override;
    OSStatus TitleChanged() override;
    void InitializeSelf(TCarbonEvent& event) override;
    void HandleMouseEntered(EventHandlerCallRef callRef, TCarbonEvent& event, void* data) override;
    void HandleMouseExited(EventHandlerCallRef callRef, TCarbonEvent& event, void* data) override;
    void GetMouseTrackingRgn(RgnHandle region, void* data) override;

    virtual OSStatus HandleCaptionHitTest(EventHandlerCallRef callRef, EventRef event);
    virtual OSStatus HandleCaptionTrack(EventHandlerCallRef callRef, EventRef event);

    void CreateMouseTrackers();
    void UpdateDimensions();
    void LoadImages();
    void UpdateLinePositions();
    void UpdateTabWidth();
    SInt32 GetLineWidth() const;
    // Tab k from 1 to 4, in the bar's coordinates.
    HIRect GetTabRect(SInt32 tab) const;
    void RepositionCaptions();
    void InstallCaptionHandlers();

    SInt32 GetLinePosition(SInt32 line) const { return fLinePositions[line]; }
    SInt32 GetTabWidth() const { return fTabWidth; }
    SInt32 GetRolloverTab() const { return fRolloverTab; }

private:
    void DrawLines(CGContextRef context, const HIRect& bounds, SInt32 selected);
    void DrawSelectedTab(CGContextRef context, const HIRect& bounds, SInt32 selected);
    void DrawIcons(CGContextRef context, const HIRect& bounds, SInt32 selected);
    const TCGImageRef& IconOf(SInt32 tab, SInt32 selected) const;
    // The selected tab, 0 when the value names none of the four.
    SInt32 SelectedTab() const;
    CHIView FindCaption(SInt32 tab) const;
    // The tab whose caption the control is, else 0.
    SInt32 CaptionTab(ControlRef control) const;
    void StyleCaption(CHIView caption);
    // The bar landing in a window, and the captions' hit tests and going.
    OSStatus HandleOwnEvents(EventHandlerCallRef callRef, EventRef event);
    void RemoveCaptionHandlers(SInt32 tab);
    void DeleteMouseTrackers();
    void SendCaptionClick(SInt32 tab);

    using Images = std::array<TCGImageRef, kTabCount>;
    Images fNormalIcons, fSelectedIcons, fRolloverIcons, fMouseDownIcons;
    Images fLeftPieces, fCentrePieces, fRightPieces;
    std::array<TCGImageRef, kLineCount> fLines;
    std::array<SInt32, kLineCount> fLinePositions{};
    SInt32 fTabWidth = kTabWidth;
    SInt32 fRolloverTab = 0;
    bool fCaptionStyleApplied = false;
    std::array<TEventHandler<Z6Tabs>, kTabCount> fCaptionHitTestHandlers;
    std::array<TEventHandler<Z6Tabs>, kTabCount> fCaptionTrackHandlers;
    // The captions the handlers are on, only to know them when they go.
    std::array<ControlRef, kTabCount> fCaptions{};
    std::array<HIMouseTrackingAttachment*, kTabCount> fTrackers{};
    TEventHandler<Z6Tabs> fOwnHandler;
};
