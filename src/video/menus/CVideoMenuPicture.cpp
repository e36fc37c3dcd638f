/*
 * Draws one menu page into an offscreen GWorld and saves it as an encoded still, and also writes a
 * black MPEG track. StartPicture must come first, as it creates the world and the drawing context;
 * AddAsset then fills one place per call, and arrows and title follow. Layers of the theme supply
 * both artwork and positions, with fItems - 1 as the current place. DumpToFolder scales the page
 * to the disc's picture size and encodes it. Text styles and sizes are shared by all pictures.
 */
#include "src/video/menus/CVideoMenuPicture.h"

#include "base/MacErrors.h"
#include "src/assets/model/KavorMediaAsset.h"
#include "src/foundation/core/LException.h"
#include "src/media/pictures/UGrafUtils.h"
#include "src/video/menus/CATSULayout.h"
#include "src/video/menus/CATSUStyle.h"
#include "src/video/menus/CPSFile.h"
#include "src/video/vcd/UVCDStills.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/video/vcd/CStillMultiplexer.h"

#include <vector>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr SInt32 kNoObject = 'nilP';
constexpr UInt16 kMenuFont = 4; // the emphasized system font
constexpr long kWhite = 5, kShadow = 1;
constexpr long kShadowOffset = 2;
constexpr long kBlackVCDBitRate = 1150000, kBlackSVCDBitRate = 2500000;
constexpr int kBlackQuantiser = 3;
// The first frame's time: after the system header's pack and its own.
constexpr long kBlackStart = 9000;

SInt16 sTitleSize = 48, sIndexSize = 48, sCaptionSize = 32;

// A style is created at first use and keeps the size it was made with, so StartPicture has to set
// the sizes before any text is drawn. If creation gives null, the next call tries again.
CATSUStyle* CachedStyle(CATSUStyle** slot, SInt16 size, bool shadow) {
    if (!*slot) *slot = CATSUStyle::CreateWithColorIndex(kMenuFont, 0, size, shadow ? kShadow : kWhite);
    return *slot;
}

// Turns a top-down rectangle into Core Graphics' bottom-up form: with height 480, top 60 and
// bottom 100 become y 380 and height 40.
CGRect CGOf(const Rect& r, long height) {
    return CGRect{{CGFloat(r.left), CGFloat(height - r.bottom)}, {CGFloat(r.right - r.left), CGFloat(r.bottom - r.top)}};
}

} // namespace

CVideoMenuPicture::CVideoMenuPicture(UVideoStills::EStillSettings setting, long capacity)
    : fSetting(setting), fCapacity(capacity) {}

CVideoMenuPicture::~CVideoMenuPicture() { DisposeMembers(); }

// The context goes first because it draws into the world's pixels. Clearing both pointers makes a
// second call harmless, as when the destructor runs after a failed StartPicture.
void CVideoMenuPicture::DisposeMembers() {
    if (fContext) CGContextRelease(fContext);
    fContext = nullptr;
    if (fWorld) DisposeGWorld(fWorld);
    fWorld = nullptr;
}

CATSUStyle* CVideoMenuPicture::GetTitleStyle(bool shadow) {
    static CATSUStyle* text = nullptr;
    static CATSUStyle* dark = nullptr;
    return CachedStyle(shadow ? &dark : &text, sTitleSize, shadow);
}

CATSUStyle* CVideoMenuPicture::GetIndexStyle(bool shadow) {
    static CATSUStyle* text = nullptr;
    static CATSUStyle* dark = nullptr;
    return CachedStyle(shadow ? &dark : &text, sIndexSize, shadow);
}

CATSUStyle* CVideoMenuPicture::GetCaptionStyle(bool shadow) {
    static CATSUStyle* text = nullptr;
    static CATSUStyle* dark = nullptr;
    return CachedStyle(shadow ? &dark : &text, sCaptionSize, shadow);
}

// The measurements and theme are kept as plain pointers, so both must outlive the drawing.
// Measurements are required; a null theme is accepted here, but DrawLayer and DrawPicture throw
// without one.
void CVideoMenuPicture::StartPicture(const UVideoStills::tVideoMenuMeasurements* m, CPSFile* theme) {
    if (!m) LException::Throw(kNoObject);
    fMeasurements = m;
    fTheme = theme;
    if (theme) {
        sTitleSize = m->titleText.size;
        sIndexSize = m->indexTexts[0].size;
        sCaptionSize = m->itemTexts[0].size;
    }
    try {
        fWorld = UGrafUtils::CreateGWorld(m->frameRect, 32);
        if (!fWorld) LException::Throw(kNoObject);
        PixMapHandle map = GetGWorldPixMap(fWorld);
        // The context holds the pixels' base address for the whole drawing, so they stay locked
        // after this method returns.
        LockPixels(map);
        const long width = m->frameRect.right - m->frameRect.left, height = m->frameRect.bottom - m->frameRect.top;
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        fContext = CGBitmapContextCreate(GetPixBaseAddr(map), size_t(width), size_t(height), 8,
                                         size_t(GetPixRowBytes(map)), space,
                                         kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host);
        CGColorSpaceRelease(space);
        if (!fContext) LException::Throw(kNoObject);
        // The two steps together send y to height - y, for example 380 to 100 in a frame of 480.
        // In the opposite order the drawing would land outside the bitmap.
        CGContextTranslateCTM(fContext, 0, CGFloat(height));
        CGContextScaleCTM(fContext, 1, -1);
    } catch (...) {
        DisposeMembers();
        throw;
    }
}

void CVideoMenuPicture::StopPicture() {
    if (fContext) CGContextFlush(fContext);
}

// A layer that the theme lacks or that can't be decoded is left out quietly, so a theme without
// arrows, say, still gives a menu.
void CVideoMenuPicture::DrawLayer(const char* name) {
    if (!fTheme || !fContext) LException::Throw(kNoObject);
    CGImageRef image = nullptr;
    try {
        if (fTheme->GetLayerIndex(name) == 0) return;
        // Composited, the image covers the whole document, so drawing it over the full theme area
        // puts the layer in its place.
        image = fTheme->GetLayerAsCGImage(name, 1);
    } catch (const LException&) {
        return;
    }
    if (!image) return;
    const CGRect whole = {{0, 0}, {CGFloat(fTheme->GetWidth()), CGFloat(fTheme->GetHeight())}};
    CGContextDrawImage(fContext, whole, image);
    CGImageRelease(image);
}

// The shadow is drawn first, moved by 2 in both directions, so the text covers it. A positive
// width cuts long text at its end; 0 lets it run.
void CVideoMenuPicture::DrawText(const TCFString& text, CATSUStyle* style, CATSUStyle* shadow, long x, long y,
                                 long width) {
    if (text.IsEmpty() || !style || !shadow) return;
    const UInt32 cut = width > 0 ? UInt32(kATSUTruncateEnd) : 0;
    std::unique_ptr<CATSULayout> dark(CATSULayout::Create(text, *shadow, width, cut, 0));
    dark->SetCGContext(fContext);
    CATSUDraw::Draw(dark.get(), x + kShadowOffset, y - kShadowOffset);
    std::unique_ptr<CATSULayout> light(CATSULayout::Create(text, *style, width, cut, 0));
    light->SetCGContext(fContext);
    CATSUDraw::Draw(light.get(), x, y);
}

// Places fill in call order, and assets beyond the capacity are ignored.
void CVideoMenuPicture::AddAsset(long number, KavorMediaAsset* asset, bool isSelected, bool highlighted) {
    if (fItems >= fCapacity) return;
    // The background has to come before everything else on the page, as it would cover earlier
    // drawing.
    if (fItems == 0) DrawFreshBackground();
    // Counted before the drawing calls, which all use fItems - 1 as their place.
    ++fItems;
    // Gives each item two consecutive numbers: item 1 is 1000 plain and 1001 highlighted, item 2
    // starts at 1002. DumpToFolder names the file by it.
    if (isSelected) fPictureNumber = 2 * number + 998 + (highlighted ? 1 : 0);
    DrawNumberForRemote(number);
    DrawAssetFrame(asset, isSelected, highlighted);
    DrawAssetPicture(asset, isSelected, highlighted);
    for (long line = 1; line <= 3; ++line) DrawAssetText(asset, line);
}

void CVideoMenuPicture::DrawFreshBackground() { DrawLayer(kVideoLayerBackground); }

void CVideoMenuPicture::AddLeftArrow() { DrawLayer(kVideoLayerBackward); }

void CVideoMenuPicture::AddRightArrow() { DrawLayer(kVideoLayerForward); }

void CVideoMenuPicture::DrawAssetFrame(KavorMediaAsset*, bool isSelected, bool) {
    const long p = fItems - 1;
    DrawLayer(isSelected ? kVideoLayerFrameSelected[p] : kVideoLayerFrame[p]);
}

// The preview is released here after drawing. Being selected alone doesn't dim it; it must be
// highlighted as well.
void CVideoMenuPicture::DrawAssetPicture(KavorMediaAsset* asset, bool isSelected, bool highlighted) {
    if (!fTheme || !fContext) LException::Throw(kNoObject);
    CGImageRef preview = asset ? asset->GetPreview() : nullptr;
    if (!preview) return;
    DrawPicture(preview, fItems - 1, isSelected && highlighted);
    CGImageRelease(preview);
}

void CVideoMenuPicture::DrawPicture(CGImageRef picture, long p, bool dimmed) {
    if (!fTheme || !fContext || !fMeasurements) LException::Throw(kNoObject);
    if (!picture || p < 0 || p > 2) return;
    const CGRect place = CGOf(fMeasurements->imageRects[p], fTheme->GetHeight());
    CGContextSetRGBFillColor(fContext, 0, 0, 0, 1);
    CGContextFillRect(fContext, place);
    const double w = double(CGImageGetWidth(picture)), h = double(CGImageGetHeight(picture));
    if (w > 0 && h > 0) {
        // The smaller ratio keeps the whole picture visible and its shape intact. A 320 x 180
        // picture in a 160 x 120 place is scaled by 0.5 to 160 x 90, leaving black bars of 15
        // above and below.
        const double scale = std::min(place.size.width / w, place.size.height / h);
        const CGRect fitted = {{CGFloat(place.origin.x + (place.size.width - w * scale) / 2),
                                CGFloat(place.origin.y + (place.size.height - h * scale) / 2)},
                               {CGFloat(w * scale), CGFloat(h * scale)}};
        CGContextDrawImage(fContext, fitted, picture);
    }
    if (dimmed) {
        // Half-transparent black over the whole place, drawn last so that it darkens the picture.
        CGContextSetRGBFillColor(fContext, 0, 0, 0, 0.5);
        CGContextFillRect(fContext, place);
    }
}

void CVideoMenuPicture::DrawAssetText(KavorMediaAsset* asset, long line) {
    if (!fTheme || !asset) return;
    DrawItemText(asset->GetAssetDescription(line), fItems - 1, line);
}

void CVideoMenuPicture::DrawItemText(const TCFString& text, long p, long line) {
    if (!fTheme || p < 0 || p > 2 || line < 1 || line > 3) return;
    const CGRect layer = fTheme->GetLayerCGRect(kVideoLayerText[p * 3 + line - 1]);
    // Lines longer than their place would run into the next item's.
    DrawText(text, GetCaptionStyle(false), GetCaptionStyle(true), long(layer.origin.x), long(layer.origin.y),
             long(layer.size.width));
}

void CVideoMenuPicture::DrawNumberForRemote(long number) {
    if (!fTheme) return;
    const CGRect layer = fTheme->GetLayerCGRect(kVideoLayerIndexText[fItems - 1]);
    const TCFString text = TCFString::Int(number);
    CATSUStyle* style = GetIndexStyle(false);
    if (!style) return;
    // Measured beforehand because the number ends at the layer's left edge: with the layer at 100
    // and a width of 24 it starts at 76, and longer numbers grow to the left.
    std::unique_ptr<CATSULayout> measure(CATSULayout::Create(text, *style, 0, 0, 0));
    DrawText(text, style, GetIndexStyle(true), long(layer.origin.x) - measure->GetWidth(), long(layer.origin.y));
}

void CVideoMenuPicture::DrawPictureTitle(const TCFString& title) {
    if (!fTheme) return;
    CATSUStyle* style = GetTitleStyle(false);
    if (!style || title.IsEmpty()) return;
    std::unique_ptr<CATSULayout> measure(CATSULayout::Create(title, *style, 0, 0, 0));
    measure->SetTransientFontMatching(true);
    // Centres the title across the theme, so only the height comes from the title layer: 200 wide
    // in 640 starts at 220.
    const long x = long((fTheme->GetWidth() - measure->GetWidth()) * 0.5);
    DrawText(title, style, GetTitleStyle(true), x, long(fTheme->GetLayerCGRect(kVideoLayerTitle).origin.y));
}

// Copies the finished page into another world, stretched to that world's bounds.
void CVideoMenuPicture::DrawFrameIntoGWorld(GWorldPtr target) {
    if (!fMeasurements || !fWorld || !target) LException::Throw(kNoObject);
    CGImageRef image = UGrafUtils::GWorldToCGImage(fWorld, false);
    PixMapHandle map = GetGWorldPixMap(target);
    LockPixels(map);
    Rect bounds;
    GetPixBounds(map, &bounds);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(GetPixBaseAddr(map), size_t(bounds.right - bounds.left),
                                                 size_t(bounds.bottom - bounds.top), 8, size_t(GetPixRowBytes(map)),
                                                 space, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host);
    CGColorSpaceRelease(space);
    if (context) {
        CGContextDrawImage(context, CGRect{{0, 0}, {CGFloat(bounds.right - bounds.left), CGFloat(bounds.bottom - bounds.top)}},
                           image);
        CGContextRelease(context);
    }
    UnlockPixels(map);
    CGImageRelease(image);
    // Tested only after unlocking and releasing, so the failure path has nothing left to clean up.
    // The pointer serves merely as a flag by now.
    if (!context) LException::Throw(kNoObject);
}

// The size comes from the still settings, not from the page, so the page is scaled here. The
// caller disposes of the world.
GWorldPtr CVideoMenuPicture::MakeStillWorld() {
    const auto& row = UVideoStills::Settings(fSetting);
    const Rect bounds = {0, 0, row.height, row.width};
    GWorldPtr world = UGrafUtils::CreateGWorld(bounds, 32);
    if (!world) LException::Throw(kNoObject);
    try {
        DrawFrameIntoGWorld(world);
    } catch (...) {
        DisposeGWorld(world);
        throw;
    }
    return world;
}

// Item 1 highlighted becomes 1001.DAT for a Video CD setting and 1001.MPG for others. The number
// is set by AddAsset for the selected item, so that item must have been added.
TFSSpec CVideoMenuPicture::DumpToFolder(const TFSSpec& folder) {
    char name[24];
    std::snprintf(name, sizeof name, "%ld.%s", fPictureNumber, UVideoStills::IsVCDSetting(fSetting) ? "DAT" : "MPG");
    TFSSpec file = folder;
    file.SetName(TCFString(name));
    GWorldPtr still = MakeStillWorld();
    try {
        UVCDStills::EncodeWorld(still, fSetting, file);
    } catch (...) {
        DisposeGWorld(still);
        throw;
    }
    DisposeGWorld(still);
    return file;
}

// Encodes a single picture and repeats it for the whole duration, building all packs in memory
// before the file is touched.
void CVideoBlackTrackPicture::DumpToFileAsMPEG(const TFSSpec& file, float seconds) {
    const auto& row = UVideoStills::Settings(fSetting);
    const Rect bounds = {0, 0, row.height, row.width};
    GWorldPtr black = UGrafUtils::CreateGWorld(bounds, 32);
    if (!black) LException::Throw(kNoObject);
    std::vector<UInt8> picture;
    try {
        // Within what the disc kind's movies may take.
        picture = UVCDStills::EncodePicture(black, row, kBlackQuantiser,
                                            row.format == 3 ? kBlackSVCDBitRate : kBlackVCDBitRate);
    } catch (...) {
        DisposeGWorld(black);
        throw;
    }
    DisposeGWorld(black);
    const bool pal = row.standard == 2;
    // Picture duration on the 90 kHz clock: 90000 / 25 = 3600, and 3003 for 29.97 pictures a
    // second.
    const UInt32 frame = pal ? 3600 : 3003;
    // Fractions are dropped, so 2 seconds give 50 PAL or 59 NTSC pictures. At least one is
    // written, even for a duration of 0.
    const long frames = std::max(1L, long(seconds * (pal ? 25.0f : 29.97f)));
    CStillMultiplexer mux(row.format == 3, 0xE0, row.bufferSize);
    std::vector<UInt8> packs;
    mux.AddSystemHeaderPack(packs, {{0xE0, row.bufferSize}});
    for (long n = 0; n < frames; ++n)
        mux.AddPicturePack(packs, picture, UInt32(kBlackStart + n * frame), n == frames - 1);
    // An earlier file is replaced, and only once the new contents are complete.
    if (file.Exists()) UFSSpec::Delete(file, true);
    UFSSpec::CreateFile(file, 'TVOD', 'MPEG');
    try {
        CBigFile out(file, false);
        out.Open(fsRdWrPerm);
        out.Write(packs.data(), long(packs.size()), Int64(0));
        out.Close();
    } catch (...) {
        // A partly written track is removed before the error is passed on.
        UFSSpec::Delete(file, false);
        throw;
    }
}
