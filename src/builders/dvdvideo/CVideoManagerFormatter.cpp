/*
 * Places the video manager's files and patches sector numbers into VIDEO_TS.IFO, whose bytes stay
 * in fInfo throughout. Format comes first and makes an early backup copy. SetVideoTitleStart then
 * changes fInfo as each title set's position becomes known, so FinalizeFormat must come last to
 * bring the backup level.
 */
#include "src/builders/dvdvideo/CVideoManagerFormatter.h"

#include "base/MacMemory.h"
#include "src/builders/dvdvideo/CVideoLayoutManager.h"
#include "src/builders/dvdvideo/DVDVideoNames.h"
#include "src/builders/dvdvideo/IFOFields.h"
#include "src/builders/iso/CISOBuilder.h"

namespace {
const DVDFileName kManagerIFO("VIDEO_TS.IFO");
const DVDFileName kManagerVOB("VIDEO_TS.VOB");

constexpr long kSector = 2048;
constexpr long kTableHeader = 8;
constexpr long kEntrySize = 12;
constexpr long kEntryTitleSet = 6;
constexpr long kEntryStart = 8;
constexpr unsigned long kBackupDistance = 16;
} // namespace

CVideoManagerFormatter::CVideoManagerFormatter(CISOBuilder* builder, CVideoLayoutManager* manager)
    : fBuilder(builder), fManager(manager), fInfo(manager->LoadFile(kManagerIFO.get())), fStart(manager->GetTotal()) {
    ifo::CheckSize(fInfo);
    fBuilder->SetRegionCode(UInt8((*fInfo)[ifo::kRegionMask]));
}

void CVideoManagerFormatter::Format() {
    fManager->PositionNextVideoFile(kManagerIFO.get());
    const unsigned long infoEnd = fManager->GetTotal();
    unsigned long menuStart = 0;
    if (fManager->VideoFileExists(kManagerVOB.get())) {
        // Starts are relative to the information file's first sector: after a 6-sector file the
        // menu starts at 6. Without a menu the field is set to 0.
        menuStart = fManager->GetTotal() - fStart;
        fManager->PositionNextVideoFile(kManagerVOB.get());
    }
    ifo::Write32(fInfo, ifo::kMenuStart, UInt32(menuStart));
    fManager->AddBackupFile(kManagerIFO.get(), infoEnd + kBackupDistance);
}

void CVideoManagerFormatter::FinalizeFormat() { fManager->PatchBackupFile(kManagerIFO.get()); }

short CVideoManagerFormatter::GetNumVideoTitleSets() { return short(ifo::Read16(fInfo, ifo::kTitleSetCount)); }

void CVideoManagerFormatter::SetVideoTitleStart(short titleSet, unsigned long sector) {
    // Computed in 64 bits, since a 32-bit sector number times 2048 can overflow 32 bits.
    const UInt64 table = UInt64(ifo::Read32(fInfo, ifo::kTitleTable)) * kSector;
    ifo::CheckRange(fInfo, table, 2);
    const UInt16 count = ifo::Read16(fInfo, long(table));
    // The count had to be checked and read before the table's full length was known. With 3
    // entries the table needs 8 + 3 * 12 = 44 bytes.
    ifo::CheckRange(fInfo, table, kTableHeader + UInt64(kEntrySize) * count);
    for (UInt16 i = 0; i < count; ++i) {
        long entry = long(table + kTableHeader + UInt64(kEntrySize) * i);
        // No break after a match: several entries may name the same title set. For a table at
        // 2048, entry 2 begins at 2080, with its title set at 2086 and its start at 2088.
        if (UInt8((*fInfo)[entry + kEntryTitleSet]) == titleSet) ifo::Write32(fInfo, entry + kEntryStart, UInt32(sector));
    }
}
