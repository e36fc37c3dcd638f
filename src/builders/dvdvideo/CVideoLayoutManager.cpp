/*
 * Gives VIDEO_TS files consecutive positions in the builder's layout while keeping a running
 * sector total. Formatters read that total before placing a file to learn where it will start, so
 * calls must follow the disc order. Padding takes a position and counts in the total just as a
 * file does. The layout is stored by the destructor.
 */
#include "src/builders/dvdvideo/CVideoLayoutManager.h"

#include "base/MacMemory.h"
#include "src/builders/dvdvideo/DVDVideoNames.h"
#include "src/builders/dvdvideo/UDVDVideoFormatter.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISOLayout.h"
#include "src/foundation/core/Fail.h"

#include <cstring>

namespace {
constexpr long kSector = 2048;
constexpr long kResourceHeader = 50;
constexpr long kBackupPadding = 16;

TCFString Name(const unsigned char* pascal) { return TCFString(pascal, kCFStringEncodingMacRoman); }
} // namespace

CVideoLayoutManager::CVideoLayoutManager(CISOBuilder* builder) : fBuilder(builder) {
    fLayout = builder->CreateLayout();
    if (!fLayout) Fail(paramErr);
    unsigned long dir = 0;
    if (!UDVDVideoFormatter::IsDVDVideo(builder, &dir)) Fail(fnfErr);
    fVideoTS = UInt32(dir);
    if (OSErr err = builder->ForgetResourceFork(fVideoTS, 0)) Fail(err);
    if (OSErr err = builder->SetIsLocked(fVideoTS, 0, 1)) Fail(err);
}

// Runs during unwinding too, so positions set before a failure are stored as well.
CVideoLayoutManager::~CVideoLayoutManager() { fLayout->StoreLayout(); }

void CVideoLayoutManager::PositionNextVideoFile(const unsigned char* name) {
    CISODir* dir = fBuilder->FindDir(fVideoTS, false);
    long index = dir ? dir->FindMacName(Name(name)) : 0;
    tISONode* node = index > 0 ? dir->GetNodePtr(index) : nullptr;
    if (!node || node->subdirectory) Fail(fnfErr);
    fTotal += CISODir::BytesToAllocationSectors(node->dataLength, 1);
    // Rounds up to whole sectors: a resource length of 1998 gives 4095 / 2048 = 1 sector, 2000
    // gives 4097 / 2048 = 2.
    if (node->resourceLength > 0) fTotal += (node->resourceLength + kResourceHeader + kSector - 1) / kSector;
    fLayout->SetFilePosition(fVideoTS, index, fNextIndex++);
}

void CVideoLayoutManager::InsertPadding(long sectors) {
    fLayout->InsertPaddingSectors(fNextIndex++, sectors, 0);
    fTotal += static_cast<unsigned long>(sectors);
}

bool CVideoLayoutManager::VideoFileExists(const unsigned char* name) {
    CISODir* dir = fBuilder->FindDir(fVideoTS, false);
    long index = dir ? dir->FindMacName(Name(name)) : 0;
    return index > 0 && !dir->IsDirectory(index);
}

Handle CVideoLayoutManager::LoadFile(const unsigned char* name) {
    return FailNIL(fBuilder->LoadFileIntoMemory(fVideoTS, Name(name)));
}

void CVideoLayoutManager::PatchBackupFile(const unsigned char* ifoName) {
    unsigned char backupName[256];
    MakeBackupFileName(ifoName, backupName);
    Handle ifo = LoadFile(ifoName);
    Handle backup = LoadFile(backupName);
    long size = GetHandleSize(ifo);
    // The copy below takes the information file's size, so a backup of another size would be
    // overrun or left partly old.
    if (size != GetHandleSize(backup)) Fail(UDVDVideoFormatter::kBadFileSet);
    std::memcpy(*backup, *ifo, size_t(size));
}

void CVideoLayoutManager::AddBackupFile(const unsigned char* ifoName, unsigned long minimumTotal) {
    // The formatters pass the information file's end plus 16. If that file ends at 10 and nothing
    // follows, 10 < 26 pads to 26; after a 20-sector menu the total is 30 and no padding is added.
    // One insertion is enough, as the total is never below the file's end.
    if (fTotal < minimumTotal) InsertPadding(kBackupPadding);
    PatchBackupFile(ifoName);
    unsigned char backupName[256];
    MakeBackupFileName(ifoName, backupName);
    PositionNextVideoFile(backupName);
}
