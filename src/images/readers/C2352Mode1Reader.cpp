/*
 * Detects raw Mode 1 images and delivers their user data. The constructor runs the same test that
 * callers can run beforehand, and keeps its finding on scrambling in fScrambled, which later
 * decides for every sector whether it is descrambled.
 */
#include "src/images/readers/C2352Mode1Reader.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "src/contents/ScrambleBlock.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/core/Fail.h"

#include <cstring>

namespace {

constexpr long kRawSector = 2352;
constexpr UInt32 kSyncWords[3] = {0x00FFFFFF, 0xFFFFFFFF, 0xFFFFFF00};

bool HasSyncWord(const char* sector) {
    for (int i = 0; i < 3; ++i)
        if (ReadBE32(reinterpret_cast<const UInt8*>(sector) + 4 * i) == kSyncWords[i]) return true;
    return false;
}

} // namespace

C2352Mode1Reader::C2352Mode1Reader(CBigFile* file) : CImageFileReader(file) {
    if (!Is2352Mode1Image(file, &fScrambled)) Fail(paramErr);
}

bool C2352Mode1Reader::Is2352Mode1Image(CBigFile* file, bool* scrambled) {
    const Int64 length = file->GetLength();
    // Rules out empty files and partial sectors before the read, which needs one full sector.
    if (length < Int64(kRawSector) || length % Int64(kRawSector) != Int64(0)) return false;
    char sector[kRawSector];
    file->Read(sector, kRawSector, Int64(0));
    // Scrambling leaves the sync word alone but not the header, so a sector
    // that is no plain Mode 1 sector is tried again descrambled.
    auto isMode1 = [&] { return HasSyncWord(sector) && sector[15] == 1; };
    const bool wasScrambled = !isMode1();
    if (wasScrambled) ScrambleBlock(sector);
    // Written even when the answer turns out false, so it means something only together with a
    // true result.
    if (scrambled) *scrambled = wasScrambled;
    return isMode1();
}

void C2352Mode1Reader::ReadPreferred(long block, long count, char* buffer) {
    // The step is fixed at 2048 because the inherited SupportsBlocksize accepts no other size. The
    // user data is bytes 16 to 2063 of the raw sector.
    for (long i = 0; i < count; ++i, buffer += 2048) {
        ReadSectorToWork(block + i, kRawSector);
        if (fScrambled) ScrambleBlock(fWorkBuffer);
        std::memmove(buffer, fWorkBuffer + 16, 2048);
    }
}
