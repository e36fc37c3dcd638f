#include "src/video/dvd/CVTSBuilder.h"

#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/media/pictures/UGrafUtils.h"
#include "src/video/dvd/CSubpicture.h"
#include "src/video/dvd/CXVMGI.h"
#include "src/video/dvd/CXVTSI.h"
#include "src/video/dvd/UDVDMenu.h"
#include "src/video/dvd/UDVDTitleInfo.h"
#include "src/video/dvd/UNavPack.h"
#include "src/video/dvd/UDVDStillCell.h"
#include "src/video/dvd/VTSI.h"
#include "src/video/menus/CPSFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// The type and creator '????'.
constexpr unsigned long kUnknownType = 0x3F3F3F3F;

struct WorldOwner {
    GWorldPtr world;
    ~WorldOwner() {
        if (world) DisposeGWorld(world);
    }
};

TCFString Name(const char* text) { return TCFString(text, kCFStringEncodingUTF8); }

} // namespace

CVTSBuilder::CVTSBuilder(const TCFString& discName, std::vector<CDVDTitleInfo>& titles,
                         std::vector<CGImageRef>& pictures, std::vector<TCFString>& texts, const TFSSpec& folder,
                         int menuStyle)
    : fTitleCount(int(std::min<size_t>(titles.size(), kMostTitles))), fTitles(titles), fPictures(pictures),
      fTexts(texts), fDiscName(discName), fFolder(folder), fMenuStyle(menuStyle) {
    // The blank menu draws nothing, so it does without a theme.
    if (menuStyle != kBlankMenu) fTheme.reset(UVideoStills::GetCurrentTheme(fMeasurements));
}

void CVTSBuilder::CheckTheme() const {
    if (!fTheme)
        LException::Throw('nilP', Name("The on-disc menu cannot be drawn: no menu theme was found in the "
                                       "application's Themes folder."));
}

CVTSBuilder::~CVTSBuilder() = default;

bool CVTSBuilder::IsVTSName(const TCFString& name) {
    if (name.Length() != 12) return false;
    char text[16] = {};
    name.Lowercase().CString(sizeof text, text);
    if (std::strlen(text) != 12) return false;
    const char* extension = text + 8;
    static const char* const kExtensions[] = {".bup", ".ifo", ".nvd", ".nvi", ".vob"};
    if (std::none_of(std::begin(kExtensions), std::end(kExtensions),
                     [extension](const char* e) { return std::strcmp(e, extension) == 0; }))
        return false;
    if (std::strncmp(text, "video_ts", 8) == 0) return true;
    return std::strncmp(text, "vts_", 4) == 0 && std::isdigit(static_cast<unsigned char>(text[4])) &&
           std::isdigit(static_cast<unsigned char>(text[5])) && text[6] == '_' &&
           std::isdigit(static_cast<unsigned char>(text[7]));
}

void CVTSBuilder::ClearStaleFiles() {
    std::vector<TFSSpec> items;
    UFSSpec::GetFolderContents(fFolder, items, true);
    for (const TFSSpec& item : items) {
        if (!IsVTSName(item.GetName())) continue;
        const bool kept = std::any_of(fTitles.begin(), fTitles.end(),
                                      [&item](const CDVDTitleInfo& t) { return t.vobFile == item; });
        if (!kept) UFSSpec::Delete(item, true);
    }
}

void CVTSBuilder::ExtractUnit(DVDUnit& unit, std::vector<unsigned char>& data) {
    const unsigned long length = unit.GetLength();
    data.assign(length + 256, 0);
    BitIO io(data.data(), length);
    unit.Write(&io);
    data.resize(length);
}

void CVTSBuilder::DumpBuffer(const TFSSpec& file, const void* data, unsigned long length) {
    if (file.Exists()) UFSSpec::Delete(file, true);
    UFSSpec::CreateFile(file, kUnknownType, kUnknownType);
    CBigFile out(file, false);
    out.Open(fsRdWrPerm);
    try {
        out.Write(const_cast<void*>(data), long(length), 0);
    } catch (...) {
        out.Close();
        throw;
    }
    out.Close();
}

void CVTSBuilder::WriteInformationFiles(const std::string& stem, DVDUnit& unit) {
    std::vector<unsigned char> bytes;
    ExtractUnit(unit, bytes);
    for (const char* extension : {".IFO", ".BUP"}) {
        TFSSpec file = fFolder;
        file.SetName(Name((stem + extension).c_str()));
        DumpBuffer(file, bytes.data(), bytes.size());
    }
}

void CVTSBuilder::CheckTitleCount(int menuStyle, long titles) {
    if (titles < 1 || titles > kMostTitles) LException::Throw(-50);
    // The blank menu counts through the titles with two commands a title, and
    // a program chain holds 128: the one-cell menu has room for 61 titles.
    if (menuStyle == kBlankMenu && 1 + 2 * titles + 4 > PGC_CMDT::kSlots)
        LException::Throw(-50, Name("A DVD-Video disc without an on-disc menu holds at most 61 titles; turn the "
                                    "on-disc menu on for more."));
}

void CVTSBuilder::BuildVTS(unsigned char pal) {
    CheckTitleCount(fMenuStyle, fTitleCount);
    if (!fFolder.Exists()) UFSSpec::CreateFolder(fFolder);
    ClearStaleFiles();
    TFSSpec menuFile = fFolder;
    menuFile.SetName(Name("VIDEO_TS.VOB"));
    ChapterList cells;
    switch (fMenuStyle) {
    case kBlankMenu: CreateBlankMenu(menuFile, cells, pal); break;
    case kSubHiliteMenu: CreateSubHiliteMenu(menuFile, cells, pal); break;
    case kMainHiliteMenu: CreateMainHiliteMenu(menuFile, cells, pal); break;
    default: LException::Throw(-50);
    }
    CDVDTitleInfo menu;
    UDVDTitleInfo::SetInfoFromVobFile(menuFile, menu);
    menu.titleIndex = 100;
    menu.nextTitle = 100;
    menu.reserved1 = 0;
    menu.reserved2 = 100;
    menu.menuTitle = 0;
    for (long i = 0; i < menu.cellCount; ++i) menu.cells[i].stillTime = 255;
    menu.name = fDiscName;

    std::vector<CDVDTitleInfo> titles(fTitles.begin(), fTitles.begin() + fTitleCount);
    VMGI vmgi(nullptr);
    std::vector<std::unique_ptr<VTSI>> sets;
    for (int i = 1; i <= fTitleCount; ++i) sets.push_back(std::make_unique<VTSI>(nullptr, static_cast<unsigned char>(i)));
    CXVMGI(vmgi, menu, fTitleCount, titles, fMenuStyle);
    unsigned long s = vmgi.mat.lastSectorOfVMG + 1;
    for (int i = 1; i <= fTitleCount; ++i) {
        vmgi.titles.titles[size_t(i - 1)].titleSetStart = s;
        VTSI& vtsi = *sets[size_t(i - 1)];
        CXVTSI(vtsi, vmgi, fTitleCount, titles, i);
        s += vtsi.mat.lastSectorOfVTS + 1;
    }
    WriteInformationFiles("VIDEO_TS", vmgi);
    for (int i = 1; i <= fTitleCount; ++i) {
        char stem[24];
        std::snprintf(stem, sizeof stem, "VTS_%02d_0", i);
        WriteInformationFiles(stem, *sets[size_t(i - 1)]);
    }
}

void CVTSBuilder::WriteCell(const TFSSpec& vob, ChapterList& cells, unsigned long& first, GWorldPtr picture,
                            GWorldPtr highlight, const HLInfo& buttons, unsigned char pal) {
    UDVDStillCell::Write(vob, first, static_cast<unsigned long>(cells.count + 1), picture,
                         highlight ? UDVDStillCell::kHighlightSubpicture : UDVDStillCell::kBlankSubpicture, highlight,
                         &buttons, pal);
    cells.count += 1;
}

DVDMenuPageSpec CVTSBuilder::PageSpec(int firstTitle, int items, unsigned char pal) const {
    DVDMenuPageSpec page;
    page.themeFile = fTheme.get();
    page.measurements = &fMeasurements;
    page.pageTitle = fDiscName;
    page.itemCount = items;
    page.isPAL = pal;
    for (int j = 0; j < items; ++j) {
        const size_t title = size_t(firstTitle + j);
        if (title < fPictures.size()) page.pageItems[j].picture = fPictures[title];
        for (int line = 0; line < 3; ++line)
            if (3 * title + size_t(line) < fTexts.size()) page.pageItems[j].texts[line] = fTexts[3 * title + size_t(line)];
    }
    return page;
}

namespace {
void StartMenuFile(const TFSSpec& vob) {
    if (vob.Exists()) UFSSpec::Delete(vob, true);
    UFSSpec::CreateFile(vob, 'TVOD', 'MPEG');
}
} // namespace

void CVTSBuilder::CreateBlankMenu(const TFSSpec& vob, ChapterList& cells, unsigned char pal) {
    StartMenuFile(vob);
    const Rect frame{0, 0, short(pal ? 576 : 480), 720};
    WorldOwner picture{UGrafUtils::CreateGWorld(frame, 32)};
    if (!picture.world) LException::Throw('nilP');
    HLInfo highlight;
    UDVDMenu::CreateDummyHLInfo(highlight, 0, 0);
    unsigned long first = 0;
    WriteCell(vob, cells, first, picture.world, picture.world, highlight, pal);
}

void CVTSBuilder::CreateSubHiliteMenu(const TFSSpec& vob, ChapterList& cells, unsigned char pal) {
    if (fTitleCount < 1 || fTitleCount > kMostTitles) LException::Throw(-50);
    CheckTheme();
    StartMenuFile(vob);
    unsigned long first = 0;
    for (int t0 = 0, p = 1; t0 < fTitleCount; t0 += 3, ++p) {
        const int k = std::min(3, fTitleCount - t0);
        const bool hasPrevious = t0 > 0, hasNext = fTitleCount - t0 > 3;
        DVDMenuPageSpec page = PageSpec(t0, k, pal);
        std::vector<const char*> selected;
        page.layerNames = {kVideoLayerBackground};
        for (int j = 0; j < k; ++j) {
            page.layerNames.push_back(kVideoLayerFrame[j]);
            selected.push_back(kVideoLayerFrameSelected[j]);
        }
        if (hasPrevious) page.layerNames.push_back(kVideoLayerBackward), selected.push_back(kVideoLayerBackwardSelected);
        if (hasNext) page.layerNames.push_back(kVideoLayerForward), selected.push_back(kVideoLayerForwardSelected);
        WorldOwner picture{UDVDMenu::CreateMenuGWorld(page)};
        page.layerNames = selected;
        WorldOwner highlight{UDVDMenu::CreateMenuSubpictureGWorld(page)};
        if (!picture.world || !highlight.world) LException::Throw('nilP');
        HLInfo buttons;
        UDVDMenu::CreateHLInfo(buttons, k, hasNext, hasPrevious, pal, fMeasurements);
        for (int j = 0; j < k; ++j) UDVDCmd::SetLink(buttons.buttons[j].command, 0x1100, 2, p, 4, t0 + j + 2, 0);
        int b = k;
        if (hasPrevious) UDVDCmd::Link(buttons.buttons[b++].command, 1, 7, 1);
        if (hasNext) UDVDCmd::Link(buttons.buttons[b++].command, 1, 6, 1);
        WriteCell(vob, cells, first, picture.world, highlight.world, buttons, pal);
    }
}

void CVTSBuilder::CreateMainHiliteMenu(const TFSSpec& vob, ChapterList& cells, unsigned char pal) {
    if (fTitleCount < 1 || fTitleCount > kMostTitles) LException::Throw(-50);
    CheckTheme();
    StartMenuFile(vob);
    std::vector<int> pageStart{1};
    for (int t0 = 0; t0 < fTitleCount; t0 += 3) {
        const int k = std::min(3, fTitleCount - t0);
        pageStart.push_back(pageStart.back() + k + (t0 > 0) + (fTitleCount - t0 > 3));
    }
    unsigned long first = 0;
    for (int t0 = 0, p = 1; t0 < fTitleCount; t0 += 3, ++p) {
        const int k = std::min(3, fTitleCount - t0);
        const bool hasPrevious = t0 > 0, hasNext = fTitleCount - t0 > 3;
        const int buttonCount = k + hasPrevious + hasNext;
        const int c = pageStart[size_t(p - 1)];
        for (int s = 0; s < buttonCount; ++s) {
            DVDMenuPageSpec page = PageSpec(t0, k, pal);
            page.layerNames = {kVideoLayerBackground};
            for (int j = 0; j < k; ++j) page.layerNames.push_back(j == s ? kVideoLayerFrameSelected[j] : kVideoLayerFrame[j]);
            if (hasPrevious) page.layerNames.push_back(s == k ? kVideoLayerBackwardSelected : kVideoLayerBackward);
            if (hasNext) page.layerNames.push_back(s == buttonCount - 1 ? kVideoLayerForwardSelected : kVideoLayerForward);
            WorldOwner picture{UDVDMenu::CreateMenuGWorld(page)};
            if (!picture.world) LException::Throw('nilP');
            HLInfo buttons;
            UDVDMenu::CreateHLInfo(buttons, k, hasNext, hasPrevious, pal, fMeasurements);
            for (int j = 0; j < buttonCount; ++j) {
                HLButton& button = buttons.buttons[j];
                if (j != s) {
                    button.autoAction = 1;
                    UDVDCmd::Link(button.command, 6, c + j, j + 1);
                } else if (j < k) {
                    UDVDCmd::SetLink(button.command, 0x1100, 2, c + j, 4, t0 + j + 2, 0);
                } else if (hasPrevious && j == k) {
                    UDVDCmd::Link(button.command, 6, pageStart[size_t(p - 2)], 1);
                } else {
                    UDVDCmd::Link(button.command, 6, pageStart[size_t(p)], 1);
                }
            }
            buttons.forcedSelectButton = static_cast<unsigned char>(s + 1);
            WriteCell(vob, cells, first, picture.world, nullptr, buttons, pal);
        }
    }
}
