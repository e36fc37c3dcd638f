/*
 * Serves byte ranges of a disc image in one of two ways, settled once in the constructor. For
 * plain 2048-byte sectors Read passes the range to the file object; otherwise fReader is set and
 * ReadBlocks splits the range into 2048-byte blocks, using fBlock where only part of a block is
 * wanted. Read reports an LException from either way as false.
 */
#include "src/images/mounting/CServedImageSource.h"

#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/CSegmentedFile.h"
#include "src/images/formats/CEncryptedFile.h"
#include "src/images/readers/CReader.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr UInt64 kBlock = 2048;

bool IsWholeFileSource(const tDiscImageDescription& description) {
    return description.sectorSize == 2048 && description.pregap == 0 && !description.scrambled;
}

} // namespace

CServedImageSource::CServedImageSource(std::unique_ptr<CBigFile> file,
                                       const tDiscImageDescription& description)
    : fFile(std::move(file)) {
    if (IsWholeFileSource(description)) {
        // Compressed, encrypted and segmented files read their logical
        // contents through the file object itself.
        fLength = UInt64(fFile->GetLength().Value());
        return;
    }
    fReader.reset(CReader::CreateFileReader(fFile.get(), description.sectorSize));
    fReader->SetIsScrambled(description.scrambled);
    fReader->SetBlocksize(2048);
    fReader->SetPregap(description.pregap);
    // With 2352-byte sectors, a pregap of 150 and 2 trailing sectors, a file of 1000 sectors
    // serves 848 * 2048 = 1736704 bytes. A negative trailing count is taken as 0.
    const UInt64 sectors = UInt64(fFile->GetLength().Value()) / UInt64(description.sectorSize);
    const UInt64 skipped =
        UInt64(description.pregap) + UInt64(std::max<SInt32>(description.trailingSectors, 0));
    fLength = sectors > skipped ? (sectors - skipped) * kBlock : 0;
    fBlock.resize(kBlock);
}

CServedImageSource::~CServedImageSource() {
    // The reader was created on the file object, so it goes before the file is closed.
    fReader.reset();
    if (fFile) fFile->Close();
}

bool CServedImageSource::IsNeededFor(CBigFile* file, const tDiscImageDescription& description) {
    if (dynamic_cast<CEncryptedFile*>(file) || dynamic_cast<CSegmentedFile*>(file)) return true;
    return !IsWholeFileSource(description);
}

bool CServedImageSource::Read(UInt64 offset, size_t count, char* out) {
    // Testing offset first keeps the subtraction from wrapping. An empty read at the very end
    // succeeds.
    if (offset > fLength || count > fLength - offset) return false;
    try {
        if (!fReader) {
            fFile->Read(out, long(count), Int64(SInt64(offset)));
            return true;
        }
        return ReadBlocks(offset, count, out);
    } catch (const LException&) {
        return false;
    }
}

bool CServedImageSource::ReadBlocks(UInt64 offset, size_t count, char* out) {
    while (count > 0) {
        const UInt64 block = offset / kBlock, within = offset % kBlock;
        // For offset 3000 and count 5000 the first piece is 1096 bytes from position 952 of block
        // 1; then block 2 is read whole, and 1856 bytes of block 3 finish the request.
        const size_t piece = size_t(std::min<UInt64>(count, kBlock - within));
        if (within == 0 && piece == kBlock) {
            // Whole blocks go straight to the caller, many at a time.
            const size_t blocks = count / kBlock;
            fReader->ReadBlocks(long(block), long(blocks), out);
            offset += blocks * kBlock;
            out += blocks * kBlock;
            count -= blocks * kBlock;
            continue;
        }
        fReader->ReadBlock(long(block), fBlock.data());
        std::memcpy(out, fBlock.data() + within, piece);
        offset += piece;
        out += piece;
        count -= piece;
    }
    return true;
}
