/*
 * Plays a QuickTime movie into an offscreen world and copies that world to the screen when the
 * view draws. SetMovie fixes the video standard and time scale, and AdjustMovieBox then builds a
 * world to fit the view. Idle has to be called repeatedly: it lets the movie draw, feeds the sound
 * and invalidates the view when the movie time has changed. Callers give and get times in 90 kHz
 * ticks, while the movie runs at 2500 or 2997 units a second. Sound plays through a separate
 * object that is started and stopped along with the picture.
 */
#include "src/assets/editors/TMovieView.h"

#include "base/MacErrors.h"
#include "carbon/drawing/Appearance.h"
#include "quicktime/MovieFrames.h"
#include "quicktime/MovieRendering.h"
#include "quicktime/MoviesTask.h"
#include "src/assets/editors/TMovieViewSound.h"
#include "src/media/conversion/UMediaConverter.h"
#include "src/media/pictures/UGrafUtils.h"
#include "src/media/streams/CMPEGTool.h"

#include <algorithm>
#include <cmath>

namespace {
// Both scales give 100 units to a frame: 2500 / 25 for PAL, 2997 / 29.97 for NTSC. In 90 kHz ticks
// a frame is 90000 / 25 = 3600 or 90000 / 29.97 = 3003.
constexpr long kPALScale = 2500, kNTSCScale = 2997;
constexpr long kPALFrame = 3600, kNTSCFrame = 3003;
// How far the frame reaches outside the bounds.
constexpr short kFrameOutset = 3;

// Origin and size are cut separately, so the width does not depend on the position: x 10.6 with
// width 5.7 gives 10 to 15, not 16.
Rect ToRect(const CGRect& r) {
    return Rect{short(std::trunc(r.origin.y)), short(std::trunc(r.origin.x)),
                short(std::trunc(r.origin.y) + std::trunc(r.size.height)),
                short(std::trunc(r.origin.x) + std::trunc(r.size.width))};
}

CGRect ToCGRect(const Rect& r) {
    return CGRectMake(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
} // namespace

TMovieView::TMovieView(HIViewRef view) : TViewPlus(view) {}

TMovieView::~TMovieView() {
    DisposeMovie();
}

void TMovieView::SetMovie(Movie movie, bool owns) {
    // Clears the old movie, its sound and its world before the new one takes the fields; a null
    // movie just leaves the view empty.
    DisposeMovie();
    fMovie = movie;
    fOwnsMovie = owns;
    if (movie) {
        GetMovieNaturalBoundsRect(movie, &fNaturalRect);
        OffsetRect(&fNaturalRect, short(-fNaturalRect.left), short(-fNaturalRect.top));
        // Read before the scale is replaced below. Scales other than 25 and 2500, such as 600,
        // count as NTSC.
        const TimeScale own = GetMovieTimeScale(movie);
        fPAL = own == 25 || own == kPALScale;
        fTimeScale = fPAL ? kPALScale : kNTSCScale;
        SetMovieTimeScale(movie, fTimeScale);
        SetMoviePlayHints(movie, hintsHighQuality, hintsHighQuality);
        // Uses the natural bounds and the PAL flag, so both must be set by now.
        AdjustMovieBox(Bounds());
        SetMovieActive(movie, IsVisible());
    }
    Invalidate();
}

bool TMovieView::SetMovieFile(const TFSSpec& file) {
    const FSSpec spec = file.GetFSSpec();
    short reference = 0;
    if (OpenMovieFile(&spec, &reference, fsRdPerm) != noErr) return false;
    Movie movie = nullptr;
    const OSErr err = NewMovieFromFile(&movie, reference, nullptr, nullptr, 0, nullptr);
    CloseMovieFile(reference);
    if (err != noErr || !movie) return false;
    SetMovie(movie, true);
    // Created after SetMovie, which disposes of the sound belonging to a movie already open and
    // would take this one with it.
    fSound = std::make_unique<TMovieViewSound>(spec);
    return true;
}

void TMovieView::StartPlaying() {
    if (!fMovie) return;
    StartMovie(fMovie);
    MovieTimeInfo info;
    GetTimeInfo(&info);
    if (fSound) fSound->Start(info.current);
}

bool TMovieView::IsPlaying() {
    if (!fMovie) return false;
    // Asking also ends playback: a movie that has reached its end is stopped here together with
    // its sound, and the rate then reads 0.
    if (IsMovieDone(fMovie)) PausePlaying();
    return GetMovieRate(fMovie) != 0;
}

void TMovieView::PausePlaying() {
    if (fMovie) StopMovie(fMovie);
    if (fSound) fSound->Stop();
}

double TMovieView::GetPlaybackRate() {
    // The rate is 16.16 fixed point: 65536 is normal speed, 32768 gives 0.5.
    return fMovie ? GetMovieRate(fMovie) / 65536.0 : 0;
}

void TMovieView::GotoTime(SInt64 time) {
    if (!fMovie) return;
    const SInt64 value = std::clamp<SInt64>(CMPEGTool::MovieTimeFrom90000(time, fTimeScale), 0,
                                            std::max<SInt64>(0, GetMovieDuration(fMovie)));
    SetMovieTimeValue(fMovie, TimeValue(value));
    // A paused movie is serviced at once to show the new frame. A playing one gets its sound
    // restarted at the new place; the sound clamps the time itself.
    if (!IsPlaying())
        Idle();
    else if (fSound)
        fSound->Start(time);
}

void TMovieView::GetTimeInfo(MovieTimeInfo* info) {
    if (!fMovie) {
        *info = MovieTimeInfo{0, 0, 0, kNTSCScale, 100};
        return;
    }
    info->start = 0;
    info->current = CMPEGTool::MovieTimeTo90000(GetMovieTime(fMovie, nullptr), fTimeScale);
    info->end = CMPEGTool::MovieTimeTo90000(GetMovieDuration(fMovie), fTimeScale);
    info->timeScale = 90000;
    info->frameDuration = fPAL ? kPALFrame : kNTSCFrame;
}

TCGImageRef TMovieView::GetThumbnail(SInt64* time) {
    if (!fMovie) return TCGImageRef();
    const bool playing = IsPlaying();
    // Paused so that the time reported and the picture belong together; playback and sound resume
    // afterwards if they were running.
    PausePlaying();
    MovieTimeInfo info;
    GetTimeInfo(&info);
    if (time) *time = info.current;
    TCGImageRef image = TCGImageRef::Adopt(UGrafUtils::MovieToCGImage(fMovie, info.current));
    if (playing) StartPlaying();
    return image;
}

void TMovieView::DisposeMovie() {
    if (!fMovie) return;
    StopMovie(fMovie);
    fSound.reset();
    // The movie must let go of the world before DisposeWorld frees it, which matters most for a
    // movie that is not owned and lives on.
    SetMovieGWorld(fMovie, nullptr, nullptr);
    if (fOwnsMovie) ::DisposeMovie(fMovie);
    fMovie = nullptr;
    DisposeWorld();
}

void TMovieView::DisposeWorld() {
    if (fWorld) DisposeGWorld(fWorld);
    fWorld = nullptr;
    // No movie time equals -1, so the next Idle sees a change and redraws.
    fShownTime = -1;
}

void TMovieView::AdjustMovieBox(const CGRect& bounds) {
    if (!fMovie) return;
    fFrameRect = ToRect(bounds);
    fMovieBox = UMediaConverter::GetMediaDisplayRect43(fNaturalRect, fFrameRect, 720, fPAL ? 576 : 480);
    fFrameRect = ToRect(bounds);
    const short width = short(fMovieBox.right - fMovieBox.left),
                height = short(fMovieBox.bottom - fMovieBox.top);
    // Detached first, as the old world is freed on the next line.
    if (fMovie) SetMovieGWorld(fMovie, nullptr, nullptr);
    DisposeWorld();
    // An empty box gets no world, and Draw then shows just the black frame. Otherwise the world
    // starts at 0, 0, and Draw puts it at the box's place in the view.
    if (width > 0 && height > 0) {
        const Rect world{0, 0, height, width};
        fWorld = UGrafUtils::CreateGWorld(world, 32);
        SetMovieGWorld(fMovie, fWorld, nullptr);
        SetMovieBox(fMovie, &world);
    }
    // The last argument selects the hint to change: below 720 wide single field is turned on, from
    // 720 up the 0 turns it off.
    SetMoviePlayHints(fMovie, width < 720 ? long(hintsSingleField) : 0L, hintsSingleField);
    Idle();
    Invalidate();
}

void TMovieView::Idle() {
    if (!fMovie) return;
    MoviesTask(fMovie, 0);
    if (fSound && IsPlaying()) fSound->Feed();
    const SInt64 now = GetMovieTime(fMovie, nullptr);
    // An unchanged movie time needs no redraw, which keeps a paused view quiet.
    if (now == fShownTime) return;
    fShownTime = now;
    Invalidate();
}

void TMovieView::Draw(RgnHandle, CGContextRef context) {
    const CGRect frame = fMovie ? ToCGRect(fFrameRect) : Bounds();
    CGContextSaveGState(context);
    CGContextSetRGBStrokeColor(context, 0.5, 0.5, 0.5, 1);
    CGContextStrokeRect(context, CGRectInset(frame, -1, -1));
    CGContextSetRGBFillColor(context, 0, 0, 0, 0.95);
    CGContextFillRect(context, frame);
    if (fMovie && fWorld) {
        TCGImageRef picture = TCGImageRef::Adopt(UGrafUtils::GWorldToCGImage(fWorld, false));
        if (!picture.IsNull()) CGContextDrawImage(context, ToCGRect(fMovieBox), picture.Get());
    }
    CGContextRestoreGState(context);
}

// The structure region reaches 3 beyond the bounds to take in the grey line that Draw strokes 1
// outside the frame.
OSStatus TMovieView::GetRegion(ControlPartCode part, RgnHandle region) {
    if (part != -1) return eventNotHandledErr;
    Rect r = ToRect(Bounds());
    InsetRect(&r, -kFrameOutset, -kFrameOutset);
    RectRgn(region, &r);
    return noErr;
}

OSStatus TMovieView::BoundsChanged(UInt32 attributes, const CGRect& startFrame, const CGRect& currentFrame,
                                   RgnHandle invalRgn) {
    TViewPlus::BoundsChanged(attributes, startFrame, currentFrame, invalRgn);
    AdjustMovieBox(Bounds());
    Invalidate();
    return noErr;
}

OSStatus TMovieView::VisibilityChanged(EventHandlerCallRef, TCarbonEvent&) {
    if (!fMovie) return eventNotHandledErr;
    const bool visible = IsVisible();
    // Hiding stops picture and sound; showing the view again activates the movie but does not
    // resume playing. The event is passed on either way.
    if (!visible) PausePlaying();
    SetMovieActive(fMovie, visible);
    return eventNotHandledErr;
}
