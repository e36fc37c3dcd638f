/*
 * Turns the menu's and titles' information into the video manager's tree, all within the
 * constructor. The tables are filled first, and their total length then gives the sector addresses
 * in the manager table. The menu chains are laid out so that chain 1 is the menu and chain i + 1
 * starts title i, a numbering that CXPGCI and CXVTSI also use for their jumps. The title-set
 * attributes stay blank here until each CXVTSI copies its own in, so the manager has to be built
 * before the title sets.
 */
#include "src/video/dvd/CXVMGI.h"

#include "src/foundation/core/LException.h"
#include "src/video/dvd/CXPGCI.h"
#include "src/video/dvd/VMGI.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The text in ISO 8859-1, at most 255 characters; false when it is empty or
// holds a character outside that set.
bool Latin1(const TCFString& text, std::vector<unsigned char>& out) {
    // The limit cuts long text rather than rejecting it, and characters past the 255th are not
    // checked. On failure the output may hold the characters converted so far, so callers must not
    // use it.
    const long n = std::min<long>(text.Length(), 255);
    if (n <= 0) return false;
    std::vector<unsigned short> units(size_t(text.Length()));
    text.Unicode(text.Length(), units.data());
    out.clear();
    for (long i = 0; i < n; ++i) {
        if (units[size_t(i)] > 0xFF) return false;
        out.push_back(static_cast<unsigned char>(units[size_t(i)]));
    }
    return true;
}

void AddText(TXTDT& texts, const TCFString& text, unsigned char code) {
    std::vector<unsigned char> bytes;
    // Text that cannot be converted is left out, whereas AddName puts a fallback in its place.
    if (Latin1(text, bytes)) texts.AddText(bytes.data(), bytes.size(), code);
}

void AddName(TXTDT& texts, const TCFString& name, const char* fallback) {
    std::vector<unsigned char> bytes;
    if (!Latin1(name, bytes)) bytes.assign(fallback, fallback + std::strlen(fallback));
    texts.AddText(bytes.data(), bytes.size(), 0x30);
}

} // namespace

// The references are kept, and infos must hold at least as many entries as titles, since the
// builders index it without a check.
CXVMGI::CXVMGI(VMGI& vmgi, const CDVDTitleInfo& menu, int titles, const std::vector<CDVDTitleInfo>& infos,
               int menuStyle)
    : fVMGI(vmgi), fMenu(menu), fTitles(titles), fInfos(infos), fMenuStyle(menuStyle) {
    CreateData();
}

void CXVMGI::MakeVideoAttributes(const CDVDTitleInfo& info, V_ATR& a) {
    a = V_ATR{};
    a.codingMode = info.mpegVersion == 2 ? 1 : 0;
    a.tvSystem = info.IsPAL() ? 1 : 0;
    a.aspectRatio = info.wideScreen ? 3 : 0;
    // Wide pictures get aspect 3 with display mode 0, others aspect 0 with display mode 3. Sizes
    // not matched below, such as 720 by 480, keep the default resolution code.
    a.displayMode = info.wideScreen ? 0 : 3;
    const bool full = info.height == 480 || info.height == 576;
    const bool half = info.height == 240 || info.height == 288;
    if (info.width == 704 && full)
        a.resolution = 1;
    else if (info.width == 352 && full)
        a.resolution = 2;
    else if (info.width == 352 && half)
        a.resolution = 3;
}

void CXVMGI::MakeCellTables(const CDVDTitleInfo& info, C_ADT& cells, VOBU_ADMAP& vobus) {
    const long n = info.cellCount;
    // Either each cell is a VOB of its own or all cells share VOB 1. The ids must match those in
    // CXPGCI::CreateCellTables, which describe the same cells.
    cells.vobCount = static_cast<unsigned short>(info.separateVOBs ? n : 1);
    cells.cells.clear();
    for (long k = 1; k <= n; ++k) {
        CPI cpi;
        cpi.vobId = static_cast<unsigned short>(info.separateVOBs ? k : 1);
        cpi.cellId = static_cast<unsigned char>(info.separateVOBs ? 1 : k);
        cpi.firstSector = info.cells[k - 1].firstSector;
        cpi.lastSector = info.cells[k - 1].lastSector;
        cells.cells.push_back(cpi);
    }
    vobus.sectors = info.vobuStartSectors;
}

void CXVMGI::CreateData() {
    CreateVMGI_MAT();
    CreateTT_SRPT();
    CreateVMGM_PGCI_UT();
    CreateVTS_ATRT();
    CreateTXTDT_MG();
    MakeCellTables(fMenu, fVMGI.menuCells, fVMGI.menuVobus);
    // Measured after all tables are filled, as the length depends on them. The information file
    // comes first, then the menu VOB, then the backup: with 10 sectors and a 500-sector menu, the
    // file ends at 9, the VOB starts at 10 and the manager ends at 10 + 500 + 10 - 1 = 519.
    const unsigned long sectors = fVMGI.GetLength() / DVDUnit::kSectorBytes;
    fVMGI.mat.lastSectorOfIFO = sectors - 1;
    fVMGI.mat.menuVobStart = sectors;
    fVMGI.mat.lastSectorOfVMG = fMenu.totalSectors + 2 * sectors - 1;
}

void CXVMGI::CreateVMGI_MAT() {
    VMGI_MAT& m = fVMGI.mat;
    m.volumeSet.volumes = 1;
    m.volumeSet.volume = 1;
    m.volumeSet.side = 1;
    m.titleSets = static_cast<unsigned short>(fTitles);
    MakeVideoAttributes(fMenu, m.menuVideo);
    m.menuAudioStreams = 0;
    m.menuSubpictureStreams = 1;
    CXPGCI(m.firstPlay, fMenu, CXPGCI::kFirstPlay, 0, true).CreateFP_PGCI(100);
}

void CXVMGI::CreateTT_SRPT() {
    for (int j = 1; j <= fTitles; ++j) {
        const CDVDTitleInfo& t = fInfos[size_t(j - 1)];
        TT_SRP p;
        p.titleType = t.separateVOBs ? 0x5D : 0x1C;
        p.angles = 1;
        p.chapters = static_cast<unsigned short>(t.cellCount);
        // Each title is title 1 of its own title set, so title number and title-set number are the
        // same.
        p.titleSet = static_cast<unsigned char>(j);
        p.titleInSet = 1;
        fVMGI.titles.titles.push_back(p);
    }
}

void CXVMGI::CreateVMGM_PGCI_UT() {
    LU& unit = fVMGI.menus.AddLU(kLanguage, 0x80);
    auto* menuPointer = new PGCI_SRP(&unit, 1);
    menuPointer->entry = 1;
    menuPointer->menuType = 2;
    PGCI& menu = unit.Add(menuPointer);
    CXPGCI builder(menu, fMenu, CXPGCI::kManagerMenu, 1, false);
    switch (fMenuStyle) {
    case kBlankMenu: builder.CreatePGCIBlankMenu(fTitles, 0); break;
    case kSubHiliteMenu: builder.CreatePGCISubHiliteMenu(fTitles, 0); break;
    case kMainHiliteMenu: builder.CreatePGCIMainHiliteMenu(fTitles, 0); break;
    default: LException::Throw(-50);
    }
    // The order of adding fixes the chain numbers. The menu was added first, so title i lands in
    // chain i + 1, where the return jumps expect it. These chains have no cells and just jump.
    for (int i = 1; i <= fTitles; ++i) {
        PGCI& start = unit.Add(new PGCI_SRP(&unit, 1));
        CXPGCI(start, fMenu, CXPGCI::kManagerMenu, i + 1, true).CreatePGCIStartTitle(i, 1);
    }
}

void CXVMGI::CreateVTS_ATRT() { fVMGI.titleSetAttributes.entries.assign(size_t(fTitles), VTS_ATR{}); }

void CXVMGI::CreateTXTDT_MG() {
    auto* unit = new TXTDT_LU(&fVMGI.textData);
    fVMGI.textData.AddLU(TXTDT_LU_SRP{kLanguage, 0x11, 0}, unit);
    TXTDT& texts = unit->texts;
    // Entry 0 describes the disc, using the menu's information; the titles follow in order. Each
    // AddTitle call comes before the texts of its entry.
    for (int i = 0; i <= fTitles; ++i) {
        unit->AddTitle();
        const CDVDTitleInfo& info = i == 0 ? fMenu : fInfos[size_t(i - 1)];
        if (i == 0) {
            AddName(texts, info.name, "DVD Video");
        } else {
            char fallback[24];
            std::snprintf(fallback, sizeof fallback, "Title %d", i);
            AddName(texts, info.name, fallback);
        }
        AddText(texts, info.secondText, 0x8D);
        AddText(texts, info.thirdText, i == 0 ? 0xB0 : 0xB2);
    }
}
