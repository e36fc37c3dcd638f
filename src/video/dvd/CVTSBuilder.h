// Finishes a DVD-Video file set once every title is encoded into its own
// title set: clears stale DVD files out of the VIDEO_TS folder, writes the
// menu VOB in one of three styles, reads the menu back, assembles the video
// manager and one title set per title, and writes each information file and
// its backup.
#pragma once

#include "carbon/drawing/QuickDraw.h"
#include "carbon/hiview/CoreGraphics.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/TCFString.h"
#include "src/video/dvd/CDVDTitleInfo.h"
#include "src/video/dvd/HLInfo.h"
#include "src/video/menus/UVideoStills.h"

#include <memory>
#include <string>
#include <vector>

class CPSFile;
class DVDUnit;
struct DVDMenuPageSpec;

class CVTSBuilder {
public:
    enum { kBlankMenu = 0, kSubHiliteMenu = 1, kMainHiliteMenu = 2 };
    static constexpr int kMostTitles = 99;

    struct ChapterList {
        long count = 0;
    };

    // pictures: one per title shown in the menu (null: none; not owned);
    // texts: three per title, in title order. The menu styles with pages
    // draw them from the current theme: without one, 'nilP'.
    CVTSBuilder(const TCFString& discName, std::vector<CDVDTitleInfo>& titles, std::vector<CGImageRef>& pictures,
                std::vector<TCFString>& texts, const TFSSpec& folder, int menuStyle);
    ~CVTSBuilder();

    void BuildVTS(unsigned char pal);

    static bool IsVTSName(const TCFString& name);
    // Throws, with the reason, a number of titles the menu style cannot hold.
    static void CheckTitleCount(int menuStyle, long titles);
    void CreateBlankMenu(const TFSSpec& vob, ChapterList& cells, unsigned char pal);
    void CreateSubHiliteMenu(const TFSSpec& vob, ChapterList& cells, unsigned char pal);
    void CreateMainHiliteMenu(const TFSSpec& vob, ChapterList& cells, unsigned char pal);

    static void ExtractUnit(DVDUnit& unit, std::vector<unsigned char>& data);
    static void DumpBuffer(const TFSSpec& file, const void* data, unsigned long length);

private:
    void ClearStaleFiles();
    DVDMenuPageSpec PageSpec(int firstTitle, int items, unsigned char pal) const;
    void CheckTheme() const;
    void WriteCell(const TFSSpec& vob, ChapterList& cells, unsigned long& first, GWorldPtr picture,
                   GWorldPtr highlight, const HLInfo& buttons, unsigned char pal);
    void WriteInformationFiles(const std::string& stem, DVDUnit& unit);

    int fTitleCount;
    std::vector<CDVDTitleInfo>& fTitles;
    std::vector<CGImageRef>& fPictures;
    std::vector<TCFString>& fTexts;
    TCFString fDiscName;
    TFSSpec fFolder;
    int fMenuStyle;
    std::unique_ptr<CPSFile> fTheme;
    UVideoStills::tVideoMenuMeasurements fMeasurements{};
};
