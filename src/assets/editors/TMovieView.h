// A view that shows a movie: its picture at a 4:3 display aspect inside a
// black frame, played and stepped by the movie editor, with its sound while
// it plays. The movie draws into an offscreen world of the picture's size,
// which the view draws from.
#pragma once

#include "carbon/drawing/QuickDraw.h"
#include "quicktime/Movies.h"
#include "src/assets/editors/MovieTimeInfo.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/hiview/skin/TCGImageRef.h"
#include "src/hiview/views/TViewPlus.h"

#include <memory>

class TMovieViewSound;

class TMovieView : public TViewPlus {
public:
    static constexpr const char* kClassID = "com.ostrel.hif.TMovieView";
    static constexpr OSType kKindSignature = 'Melv';
    static constexpr OSType kKindCode = 'MovV';

    explicit TMovieView(HIViewRef view);
    ~TMovieView() override;

    virtual void SetMovie(Movie movie, bool owns);
    // False when the file cannot be opened as a movie; the view is left as it was.
    virtual bool SetMovieFile(const TFSSpec& file);
    virtual void StartPlaying();
    virtual bool IsPlaying();
    virtual void PausePlaying();
    virtual double GetPlaybackRate();
    // 90 kHz.
    virtual void GotoTime(SInt64 time);
    virtual void GetTimeInfo(MovieTimeInfo* info);
    // The current frame; its 90 kHz time in *time when asked.
    virtual TCGImageRef GetThumbnail(SInt64* time = nullptr);
    virtual void DisposeMovie();
    virtual void AdjustMovieBox(const CGRect& bounds);

    Movie GetMovie() const { return fMovie; }
    bool IsPAL() const { return fPAL; }
    const Rect& GetMovieBox() const { return fMovieBox; }
    // Gives the movie time and redraws when its picture moved on.
    void Idle();

    OSStatus BoundsChanged(UInt32 attributes, const CGRect& startFrame, const CGRect& currentFrame,
                           RgnHandle invalRgn) override;
    void Draw(RgnHandle region, CGContextRef context) override;
    OSStatus GetRegion(ControlPartCode part, RgnHandle region) override;
    OSStatus VisibilityChanged(EventHandlerCallRef callRef, TCarbonEvent& event) override;

private:
    void DisposeWorld();

    Movie fMovie = nullptr;
    long fTimeScale = 0;
    bool fOwnsMovie = false;
    bool fPAL = false;
    Rect fNaturalRect{};
    Rect fMovieBox{};
    Rect fFrameRect{};
    GWorldPtr fWorld = nullptr;
    SInt64 fShownTime = -1;
    // Only for a movie opened from a file.
    std::unique_ptr<TMovieViewSound> fSound;
};
