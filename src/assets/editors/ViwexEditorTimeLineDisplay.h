// The timeline under the movie in the movie editor: the movie's length as a
// bar, marked ranges over it with a handle at each end, and a playhead with
// the current time as text. Dragging the playhead moves the movie; dragging
// a handle changes a range. The whole movie always spans the bar.
#pragma once

#include "src/assets/editors/MovieTimeInfo.h"
#include "src/assets/editors/ViwexMarkers.h"
#include "src/hiview/views/TViewPlus.h"

#include <deque>

class CMovieAssetDialog;
class TMovieView;

class ViwexEditorTimeLineDisplay : public TViewPlus {
public:
    static constexpr const char* kClassID = "com.ostrel.viwex.EditorTimeLineDisplay";
    static constexpr OSType kKindSignature = 'Vwex';
    static constexpr OSType kKindCode = 'Etld';

    // What a point of the view is over (FindPoint).
    enum EHit : short {
        kOutside = 0,
        kAboveBar = 1,
        kPlayhead = 2,
        kBar = 3,
        kBelowBar = 4,
        kMarkerBody = 5,
        kMarkerBegin = 6,
        kMarkerEnd = 7,
    };

    explicit ViwexEditorTimeLineDisplay(HIViewRef view);
    ~ViwexEditorTimeLineDisplay() override;

    static OSStatus RegisterClass();
    static OSStatus Construct(HIViewRef view, TView** object);

    void SetMovieView(TMovieView* view) { fMovieView = view; }
    void SetDialog(CMovieAssetDialog* dialog) { fDialog = dialog; }

    void SetTimeInfo(const MovieTimeInfo& info);
    void SetMarkers(const ViwexMarkers& markers);
    const ViwexMarkers& GetMarkers() const { return fMarkers; }
    void SetMarker(long index, const ViwexMarker& marker);
    void SetCurrentTime(SInt64 time);
    // The arrow keys: the playhead moves, and with it the selected marker's
    // end that sits at the playhead.
    void SetPlayheadAndMarkerTime(SInt64 time);

    SInt64 GetPlayheadTime() const { return fPlayheadTime; }
    SInt64 GetDuration() const { return fDuration; }
    long GetSelectedMarker() const { return fSelectedMarker; }

    float TimeToXPos(SInt64 time, const CGRect& bar) const;
    SInt64 XPosToTime(float x, const CGRect& bar, bool snap) const;
    short FindPoint(const CGPoint& point, long& index) const;
    void SelectMarker(long index, UInt32 modifiers);
    // The range the dragged end of marker index may take.
    ViwexMarker CalcMarkerConstraints(long index, bool begin) const;
    bool TimeIsPlayheadTime(SInt64 time) const;
    bool MarkerIsAtPlayhead(const ViwexMarker& marker, bool* atBegin = nullptr) const;

    CGRect CalculateTimelineRect() const;
    CGRect CalculatePlayheadRect() const;

    OSStatus BoundsChanged(UInt32 attributes, const CGRect& startFrame, const CGRect& currentFrame,
                           RgnHandle invalRgn) override;
    OSStatus ControlHit(ControlPartCode part, UInt32 modifiers) override;
    void Draw(RgnHandle region, CGContextRef context) override;
    OSStatus GetRegion(ControlPartCode part, RgnHandle region) override;
    OSStatus HiliteChanged(ControlPartCode previousPart, ControlPartCode currentPart,
                           RgnHandle invalRgn) override;
    ControlPartCode HitTest(const CGPoint& point) override;
    OSStatus Track(TCarbonEvent& event, ControlPartCode* part) override;

    // Mouse tracking from a view point; the loops follow the held button.
    void TrackPlayhead(const CGPoint& point, UInt32 modifiers);
    void TrackMarker(long index, const CGPoint& point, UInt32 modifiers);

private:
    void InvalidatePlayheadRect();
    void ConsolidateMarkers();
    void InitializeMarkerZOrder();
    void MarkersChanged();
    CGRect CalculateFrameCountRect(const CGRect& bounds, bool withHours, const CGRect& playhead);
    void MeasureTextSizes();
    void NeedsDisplay();
    void InvalidateRect(const CGRect& rect);
    // Where the held mouse is now, in view coordinates; false once released.
    bool NextMousePoint(CGPoint& point);
    void DrawPlayhead(CGContextRef context, const CGRect& dirty, const CGRect& bounds);

    SInt64 fStart = 0, fCurrent = 0, fEnd = 0, fTimeScale = 0;
    long fFrameDuration = 0;
    SInt64 fDuration = 0;
    SInt64 fPlayheadTime = 0;
    SInt64 fHeldPlayheadTime = -1;
    ViwexMarkers fMarkers;
    std::deque<long> fZOrder;
    long fSelectedMarker = -1;
    TMovieView* fMovieView = nullptr;
    CMovieAssetDialog* fDialog = nullptr;
    CGRect fLastPlayheadRect = CGRectZero;
    CGRect fLastTextRect = CGRectZero;
    CGSize fShortTextSize = CGSizeZero;
    CGSize fLongTextSize = CGSizeZero;
};
