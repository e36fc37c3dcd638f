/*
 * Places one title set's files in order and records where its menu and first title part begin.
 * Both starts count from fStart, the total when the object is made, so it must be made after the
 * files before it are placed and before its own. For a set at 100 with a 10-sector information
 * file and a 20-sector menu, they are 10 and 30.
 */
#include "src/builders/dvdvideo/CVideoTitleFormatter.h"

#include "src/builders/dvdvideo/CVideoLayoutManager.h"
#include "src/builders/dvdvideo/DVDVideoNames.h"
#include "src/builders/dvdvideo/IFOFields.h"

namespace {
constexpr short kMaxParts = 8;
constexpr unsigned long kBackupDistance = 16;

Handle LoadInfo(CVideoLayoutManager* manager, short titleSet) {
    unsigned char name[16];
    VTSName(name, titleSet, 0);
    return manager->LoadFile(name);
}
} // namespace

CVideoTitleFormatter::CVideoTitleFormatter(CISOBuilder* builder, CVideoLayoutManager* manager, short titleSet)
    : fBuilder(builder), fManager(manager), fInfo(LoadInfo(manager, titleSet)), fTitleSet(titleSet),
      fStart(manager->GetTotal()) {
    ifo::CheckSize(fInfo);
}

void CVideoTitleFormatter::Format() {
    unsigned char info[16], vob[16];
    VTSName(info, fTitleSet, 0);
    fManager->PositionNextVideoFile(info);
    const unsigned long infoEnd = fManager->GetTotal();
    unsigned long menuStart = 0;
    VOBName(vob, fTitleSet, 0);
    if (fManager->VideoFileExists(vob)) {
        menuStart = fManager->GetTotal() - fStart;
        fManager->PositionNextVideoFile(vob);
    }
    ifo::Write32(fInfo, ifo::kMenuStart, UInt32(menuStart));
    for (short part = 1; part <= kMaxParts; ++part) {
        VOBName(vob, fTitleSet, part);
        // The first missing number ends the run; parts beyond a gap are not placed.
        if (!fManager->VideoFileExists(vob)) break;
        if (part == 1) ifo::Write32(fInfo, ifo::kTitleStart, UInt32(fManager->GetTotal() - fStart));
        fManager->PositionNextVideoFile(vob);
    }
    // Comes after both writes to fInfo, because it copies the information file into the backup.
    fManager->AddBackupFile(info, infoEnd + kBackupDistance);
}
