/*
 * Builds one title set's tree in the constructor and registers its attributes with the manager.
 * The title chain is made before the time map, which reads the chain's playback time and cells.
 * Sector addresses are worked out once the tables are filled, since they depend on the length. The
 * last step copies the finished attributes into the manager's entry for this title set, which
 * CXVMGI must already have created.
 */
#include "src/video/dvd/CXVTSI.h"

#include "src/foundation/core/LException.h"
#include "src/video/dvd/CXPGCI.h"
#include "src/video/dvd/CXVMGI.h"
#include "src/video/dvd/UNavPack.h"
#include "src/video/dvd/VTSI.h"

#include <algorithm>
#include <cstring>

// Title sets count from 1. A number outside infos makes at() throw before anything is built.
CXVTSI::CXVTSI(VTSI& vtsi, VMGI& vmgi, int titles, const std::vector<CDVDTitleInfo>& infos, int vtsNumber)
    : fVTSI(vtsi), fVMGI(vmgi), fTitles(titles), fInfos(infos), fNumber(vtsNumber),
      fInfo(infos.at(size_t(vtsNumber - 1))) {
    CreateData();
}

void CXVTSI::CreateData() {
    CreateVTSI_MAT();
    CreateVTS_PTT_SRPT();
    CreateVTS_PGCIT();
    CreateVTSM_PGCI_UT();
    CreateVTS_TMAPT();
    CXVMGI::MakeCellTables(fInfo, fVTSI.titleCells, fVTSI.titleVobus);
    const unsigned long sectors = fVTSI.GetLength() / DVDUnit::kSectorBytes;
    fVTSI.mat.lastSectorOfIFO = sectors - 1;
    // The menu chain has no cells and just jumps, so there is no menu VOB. The title VOB follows
    // the information file directly, and the last sector includes the backup, hence twice the
    // file's length.
    fVTSI.mat.menuVobStart = 0;
    fVTSI.mat.titleVobStart = sectors;
    fVTSI.mat.lastSectorOfVTS = fInfo.totalSectors + 2 * sectors - 1;
    CopyAttributesToManager();
}

void CXVTSI::CreateVTSI_MAT() {
    VTSI_MAT& m = fVTSI.mat;
    CXVMGI::MakeVideoAttributes(fInfo, m.titleVideo);
    m.titleAudioStreams = static_cast<unsigned short>(fInfo.audioStreamCount);
    for (long j = 0; j < fInfo.audioStreamCount && j < 8; ++j) {
        AST_ATR& a = m.titleAudio[j];
        a.codingMode = fInfo.audioStreams[j].coding;
        const unsigned char coding = a.codingMode;
        a.quantization = coding == 2 || coding == 3 || coding == 4 ? 0 : 3;
        a.channelsMinusOne = fInfo.audioStreams[j].channelsMinusOne;
    }
    m.titleSubpictureStreams = fInfo.hasHighlights ? 1 : 0;
}

void CXVTSI::CreateVTS_PTT_SRPT() {
    std::vector<PTT_SRPT::PTT> chapters;
    // Chapter k points to program k of chain 1; the chain's program map in turn starts program k
    // at cell k.
    for (long k = 1; k <= fInfo.cellCount; ++k) chapters.push_back(PTT_SRPT::PTT{1, static_cast<unsigned char>(k)});
    fVTSI.chapters.titles.push_back(chapters);
}

void CXVTSI::CreateVTS_PGCIT() {
    auto* pointer = new PGCI_SRP(&fVTSI.chains, 0);
    pointer->entry = 1;
    pointer->titleNumber = 1;
    PGCI& chain = fVTSI.chains.Add(pointer);
    CXPGCI(chain, fInfo, CXPGCI::kTitle, 1, false).CreatePGCITitle(fTitles, fNumber);
}

void CXVTSI::CreateVTSM_PGCI_UT() {
    LU& unit = fVTSI.menus.AddLU(CXVMGI::kLanguage, 0x80);
    auto* pointer = new PGCI_SRP(&unit, 1);
    pointer->entry = 1;
    pointer->menuType = 3;
    PGCI& chain = unit.Add(pointer);
    const long m = fInfo.menuTitle;
    // Skips the menu by adding one: menuTitle 2 gives manager chain 3, which starts title 2. A
    // number outside the titles gives chain 1, the menu.
    const int target = m >= 1 && m <= fTitles ? int(m) + 1 : 1;
    CXPGCI(chain, fInfo, CXPGCI::kTitleSetMenu, 1, true).CreatePGCIStartPGCn(target);
}

void CXVTSI::CreateVTS_TMAPT() {
    for (size_t c = 0; c < fVTSI.chains.Count(); ++c) {
        // Added before the test below, so a chain without time entries still has an empty map and
        // the maps stay in step with the chains.
        fVTSI.timeMaps.maps.emplace_back();
        VTS_TMAP& map = fVTSI.timeMaps.maps.back();
        PGCI& chain = fVTSI.chains.Chain(c);
        const unsigned long ticks = UNavPack::PTimeToSystemClock(chain.gi.playbackTime);
        if (chain.gi.cells == 0 || fInfo.separateVOBs || ticks < 90000) continue;
        const unsigned long s = ticks / 90000;
        unsigned long u = 1;
        while (s / u >= 2048) ++u;
        const unsigned long step = 90000 * u, m = s / u;
        const auto& starts = fInfo.vobuStartSectors;
        const auto& times = fInfo.vobuStartTimes;
        auto indexOf = [&starts](unsigned long sector) {
            auto it = std::find(starts.begin(), starts.end(), sector);
            if (it == starts.end()) LException::Throw(-50);
            return size_t(it - starts.begin());
        };
        const auto& cells = chain.cellPlayback.cells;
        unsigned long t = 0;
        size_t k = 0, a = 0, b = 0, vobu = 0;
        bool visited = false;
        for (unsigned long j = 0; j <= m; ++j) {
            // The first entry stands for one step into the title, not for its start. For the first
            // cell the VOBU's own start time is added, since the stream's clock need not begin at
            // zero.
            t += step;
            bool placed = false;
            while (k < cells.size()) {
                if (!visited) {
                    a = indexOf(cells[k].firstSector);
                    b = indexOf(cells[k].lastVobuStart);
                    if (k == 0) t += times[a];
                    vobu = std::max(vobu, a);
                    visited = true;
                }
                // Reading times[b + 1] for the last VOBU needs one more time than there are
                // sectors, holding the end time.
                const unsigned long from = times[a], to = times[b + 1];
                if (t >= from && t < to) {
                    while (vobu <= b && !(times[vobu] <= t && times[vobu + 1] > t)) ++vobu;
                    if (vobu > b) LException::Throw(-50);
                    TMAP_ENT entry;
                    entry.sector = starts[vobu];
                    // Marks an entry whose following time point falls outside this cell.
                    entry.discontinuity = t + step >= from && t + step < to ? 0 : 1;
                    map.entries.push_back(entry);
                    map.timeUnit = static_cast<unsigned char>(u);
                    placed = true;
                    break;
                }
                // The same time point is tried against the next cell, whose bounds are then looked
                // up afresh. When the cells run out, the map ends.
                ++k;
                visited = false;
            }
            if (!placed) break;
        }
    }
}

void CXVTSI::CopyAttributesToManager() {
    unsigned char sector[DVDUnit::kSectorBytes + 256] = {};
    BitIO io(sector, DVDUnit::kSectorBytes);
    // The manager's entry repeats bytes of the written table from offset 0x100, so the table is
    // written to a scratch sector and copied from there.
    fVTSI.mat.Write(&io);
    VTS_ATR& entry = fVMGI.titleSetAttributes.entries.at(size_t(fNumber - 1));
    entry.category = fVTSI.mat.category;
    std::memcpy(entry.attributes, sector + 0x100, sizeof entry.attributes);
}
