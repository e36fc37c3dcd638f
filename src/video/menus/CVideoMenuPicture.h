// One menu picture of a Video CD or Super Video CD: the theme's background,
// up to three items (frame, picture, number for the remote control, three
// lines of text), the arrows to the neighbouring pages and the title, drawn
// at the theme's size and scaled to the still setting's size when stored.
// Drawing uses Core Graphics with the origin at the bottom left.
#pragma once

#include "carbon/drawing/QuickDraw.h"
#include "carbon/hiview/CoreGraphics.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/TCFString.h"
#include "src/video/menus/UVideoStills.h"

class CATSUStyle;
class CPSFile;
class KavorMediaAsset;

class CVideoMenuPicture {
public:
    CVideoMenuPicture(UVideoStills::EStillSettings setting, long capacity);
    virtual ~CVideoMenuPicture();
    CVideoMenuPicture(const CVideoMenuPicture&) = delete;
    CVideoMenuPicture& operator=(const CVideoMenuPicture&) = delete;

    // 'nilP' without measurements; a theme may be null (nothing drawn from it).
    virtual void StartPicture(const UVideoStills::tVideoMenuMeasurements* m, CPSFile* theme);
    virtual void StopPicture();
    virtual void AddAsset(long number, KavorMediaAsset* asset, bool isSelected, bool highlighted);
    virtual void AddLeftArrow();
    virtual void AddRightArrow();
    virtual void DrawPictureTitle(const TCFString& title);
    // The picture as a segment item file in folder, named by its number.
    virtual TFSSpec DumpToFolder(const TFSSpec& folder);
    // The picture at the still setting's size (the caller disposes of it).
    virtual GWorldPtr MakeStillWorld();
    virtual void DrawFreshBackground();
    virtual void DrawNumberForRemote(long number);
    virtual void DrawAssetFrame(KavorMediaAsset* asset, bool isSelected, bool highlighted);
    virtual void DrawAssetPicture(KavorMediaAsset* asset, bool isSelected, bool highlighted);
    virtual void DrawAssetText(KavorMediaAsset* asset, long line);
    virtual void DrawSegmentPlayItemNumber() {}
    virtual void DrawFrameIntoGWorld(GWorldPtr target);
    virtual void DisposeMembers();

    // The pieces of an item at place p (0-based), for pages whose items are
    // not assets: a picture fitted on black into the place (darkened when
    // dimmed), and one of its three text lines (line 1..3).
    void DrawPicture(CGImageRef picture, long p, bool dimmed);
    void DrawItemText(const TCFString& text, long p, long line);
    // One theme layer over the whole picture; a missing layer is skipped.
    void DrawLayer(const char* name);

    long GetPictureNumber() const { return fPictureNumber; }
    long GetItemCount() const { return fItems; }
    CGContextRef GetContext() const { return fContext; }

protected:
    // width > 0: the text is cut short with an ellipsis to fit that width.
    void DrawText(const TCFString& text, CATSUStyle* style, CATSUStyle* shadow, long x, long y, long width = 0);
    static CATSUStyle* GetTitleStyle(bool shadow);
    static CATSUStyle* GetIndexStyle(bool shadow);
    static CATSUStyle* GetCaptionStyle(bool shadow);

    GWorldPtr fWorld = nullptr;
    CGContextRef fContext = nullptr;
    UVideoStills::EStillSettings fSetting;
    long fCapacity;
    long fItems = 0;
    long fPictureNumber = 0;
    const UVideoStills::tVideoMenuMeasurements* fMeasurements = nullptr;
    CPSFile* fTheme = nullptr;
};

// The black picture of the placeholder movie of a disc without movies.
class CVideoBlackTrackPicture : public CVideoMenuPicture {
public:
    CVideoBlackTrackPicture(UVideoStills::EStillSettings setting, float seconds)
        : CVideoMenuPicture(setting, 3), fSeconds(seconds) {}
    float GetSeconds() const { return fSeconds; }
    // The black movie as the disc kind's program stream: seconds of the
    // picture, one intra-coded frame a packet, without sound.
    void DumpToFileAsMPEG(const TFSSpec& file, float seconds);

private:
    float fSeconds;
};
