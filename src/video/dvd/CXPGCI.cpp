/*
 * Builds the navigation of single program chains, turning a title information into timing,
 * commands and cell tables. Methods that play cells run SetGI first, then add commands, then call
 * CreateCellTables; the jump-only chains stop after their commands. Control passes between chains
 * through the general parameters: a start-title chain sets title and chapter and jumps, the title
 * chain reads the chapter to pick its cell, and its post command calls back into the manager's
 * menus. Pre and post commands share one array, so a chain must add its pre commands before its
 * first post command.
 */
#include "src/video/dvd/CXPGCI.h"

#include "src/foundation/core/LException.h"
#include "src/video/dvd/UNavPack.h"

#include <algorithm>

namespace {
// Packs luma, Cr and Cb into the low three bytes: Entry(16, 128, 128) is 0x108080.
constexpr unsigned long Entry(unsigned y, unsigned cr, unsigned cb) { return y << 16 | cr << 8 | cb; }
} // namespace

const unsigned long CXPGCI::gDVDSPPalette[16] = {
    Entry(16, 128, 128), Entry(48, 183, 109), Entry(80, 81, 91),   Entry(112, 137, 72),
    Entry(28, 118, 183), Entry(92, 72, 146),  Entry(92, 72, 146),  Entry(180, 128, 127),
    Entry(125, 128, 128), Entry(81, 240, 90), Entry(144, 34, 53),  Entry(210, 146, 16),
    Entry(40, 109, 240), Entry(106, 221, 202), Entry(169, 16, 165), Entry(234, 128, 128)};

CXPGCI::CXPGCI(PGCI& pgci, const CDVDTitleInfo& info, int domain, int pgcNumber, bool noCells)
    : fPGCI(pgci), fInfo(info), fDomain(domain), fNumber(pgcNumber), fNoCells(noCells) {}

// Commands beyond the table's slots are a caller's fault; the builders check
// the number of titles before they get here.
_NV_CMD& CXPGCI::Pre() {
    PGC_CMDT& t = fPGCI.commands;
    if (t.preCount >= PGC_CMDT::kSlots) LException::Throw(-50);
    return t.commands[t.preCount++];
}

_NV_CMD& CXPGCI::Post() {
    // Post commands sit directly behind the pre commands. A Pre call after this one would return
    // the slot already given out here.
    PGC_CMDT& t = fPGCI.commands;
    const int at = t.preCount + t.postCount;
    if (at >= PGC_CMDT::kSlots) LException::Throw(-50);
    t.postCount++;
    return t.commands[at];
}

void CXPGCI::SetGI() {
    PGC_GI& gi = fPGCI.gi;
    // Each cell is its own program, so both counts are equal; a chain built with noCells gets zero
    // for both, and a playback time of zero.
    const int n = CellCount();
    gi.programs = static_cast<unsigned char>(n);
    gi.cells = static_cast<unsigned char>(n);
    unsigned long d = 0, s = 0;
    for (int k = 0; k < n; ++k) {
        d += fInfo.cells[k].duration;
        s += fInfo.cells[k].lastSector - fInfo.cells[k].firstSector + 1;
    }
    gi.playbackTime = UNavPack::SystemClockToPTime(d, fInfo.IsPAL());
    gi.prohibitedOps = 0;
    if (fDomain == kManagerMenu || fDomain == kTitle) {
        for (long i = 0; i < fInfo.audioStreamCount && i < 8; ++i)
            gi.audio[i] = PGC_AST_CTL{1, static_cast<unsigned char>(i)};
        if (fInfo.hasHighlights && s > 0) gi.subpictures[0].available = 1;
    }
    gi.nav = PGC_NV_CTL{};
    // Chain 1 of a menu domain names itself as its next chain.
    if (fNumber == 1 && (fDomain == kManagerMenu || fDomain == kTitleSetMenu)) gi.nav.next = 1;
    if (n > 0) std::copy(std::begin(gDVDSPPalette), std::end(gDVDSPPalette), gi.palette);
}

void CXPGCI::CreateCellTables() {
    const int n = CellCount();
    fPGCI.programMap.entryCells.clear();
    for (int k = 1; k <= n; ++k) fPGCI.programMap.entryCells.push_back(static_cast<unsigned char>(k));
    for (int k = 1; k <= n; ++k) {
        const DVDCell& cell = fInfo.cells[k - 1];
        C_PBI p;
        // The first cell starts a new clock, and so does each cell that is a VOB of its own; other
        // cells continue seamlessly. Three cells get the VOB and cell ids 1/1, 2/1, 3/1 with
        // separate VOBs, and 1/1, 1/2, 1/3 without. CXVMGI::MakeCellTables must number them the
        // same way.
        const bool cut = k == 1 || fInfo.separateVOBs;
        p.seamless = cut ? 0 : 1;
        p.stcDiscontinuity = cut ? 1 : 0;
        p.stillTime = static_cast<unsigned char>(std::clamp<long>(cell.stillTime, 0, 255));
        p.playbackTime = UNavPack::SystemClockToPTime(cell.duration, fInfo.IsPAL());
        p.firstSector = cell.firstSector;
        p.lastVobuStart = cell.lastVobuStart;
        p.lastSector = cell.lastSector;
        fPGCI.cellPlayback.cells.push_back(p);
        C_POSI pos;
        pos.vobId = static_cast<unsigned short>(fInfo.separateVOBs ? k : 1);
        pos.cellId = static_cast<unsigned char>(fInfo.separateVOBs ? 1 : k);
        fPGCI.cellPositions.cells.push_back(pos);
    }
}

// Manager chain 1 is the menu and chain t + 1 starts title t. With 5 titles, nextTitle 3 gives
// chain 4, while 0 or 6 falls back to the menu.
int CXPGCI::ReturnTarget(int titles) const {
    const long next = fInfo.nextTitle;
    return next >= 1 && next <= titles ? int(next) + 1 : 1;
}

void CXPGCI::CreateFP_PGCI(int start) {
    fPGCI.gi.playbackTime = UNavPack::SystemClockToPTime(0, fInfo.IsPAL());
    fPGCI.gi.prohibitedOps = 0x01FFFFEF;
    UDVDCmd::Set(Pre(), 0x1100, 0, 0);
    UDVDCmd::Set(Pre(), 0x1100, 1, 0);
    UDVDCmd::Set(Pre(), 0x1100, 2, 1);
    // 100 is a marker for starting in the manager's menu, not a title number; other values jump
    // straight to that title.
    if (start == 100)
        UDVDCmd::JumpSS(Pre(), 0xC0, 0, 1);
    else
        UDVDCmd::JumpTT(Pre(), start);
}

void CXPGCI::PageLinks() {
    for (int j = 1; j <= CellCount(); ++j) UDVDCmd::CompareLink(Pre(), 0xE0, 2, j, 7, j, 0);
}

void CXPGCI::CreatePGCIBlankMenu(int titles, int) {
    SetGI();
    UDVDCmd::Set(Pre(), 0x1300, 0, 1);
    UDVDCmd::CompareSet(Pre(), 0xD0, 0, titles, 0x1100, 0, 1);
    UDVDCmd::Set(Pre(), 0x1100, 1, 1);
    // Compares GPRM0 with each title number by way of GPRM4. This costs two slots per title: 10
    // titles and one cell take 3 + 20 + 1 pre commands and one post command.
    for (int t = 1; t <= titles; ++t) {
        UDVDCmd::Set(Pre(), 0x1100, 4, t);
        UDVDCmd::CompareJumpTT(Pre(), 0x20, 0, 4, t);
    }
    PageLinks();
    UDVDCmd::Link(Post(), 4, ReturnTarget(titles), 0);
    CreateCellTables();
}

void CXPGCI::CreatePGCISubHiliteMenu(int titles, int) {
    SetGI();
    PageLinks();
    UDVDCmd::Link(Post(), 4, ReturnTarget(titles), 0);
    CreateCellTables();
}

void CXPGCI::CreatePGCIMainHiliteMenu(int titles, int unused) {
    CreatePGCISubHiliteMenu(titles, unused);
    // Must follow the call above, because SetGI clears the prohibited operations.
    fPGCI.gi.prohibitedOps = 0xC0;
}

void CXPGCI::CreatePGCIStartTitle(int title, int chapter) {
    SetGI();
    UDVDCmd::Set(Pre(), 0x1100, 0, title);
    UDVDCmd::Set(Pre(), 0x1100, 1, chapter);
    UDVDCmd::JumpTT(Pre(), title);
}

void CXPGCI::CreatePGCITitle(int titles, int) {
    SetGI();
    // GPRM1 holds the wanted chapter, and chapter j is cell j, so one comparison per cell finds
    // the starting point.
    for (int j = 1; j <= CellCount(); ++j) UDVDCmd::CompareLink(Pre(), 0xE0, 1, j, 7, j, 0);
    UDVDCmd::CallSS(Post(), 0xC0, 1, ReturnTarget(titles));
    CreateCellTables();
}

void CXPGCI::CreatePGCIStartPGCn(int target) {
    SetGI();
    UDVDCmd::Set(Pre(), 0x1100, 0, 0);
    UDVDCmd::Set(Pre(), 0x1100, 1, 0);
    UDVDCmd::JumpSS(Pre(), 0xC0, 0, target == 0 ? 1 : target);
}
