/*
 * Turns a queue of filled chunks of CD audio into an AIFF file, or bare sectors. WriteAIFFFile
 * creates the file, writes the header if wanted, then takes chunks until the sector count is
 * reached. Each chunk goes back to its queue after use, which keeps the reading side supplied.
 */
#include "src/audio/soundfiles/UAIFFWriter.h"

#include "base/Endian.h"
#include "files/Files.h"
#include "src/disc/chunks/CChunk.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/threads/LXSharedQueue.h"
#include "src/foundation/threads/LXTimeStamp.h"

#include <algorithm>
#include <memory>

namespace {

constexpr long kSectorSize = 2352;
// A frame is 4 bytes, two channels of 16 bits, and 588 × 4 = 2352.
constexpr long kFramesPerSector = 588;
// 44100 as an 80-bit IEEE extended number.
constexpr UInt8 kRate44100[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};

// Takes the next full chunk, writes what it carries, and hands it back to be
// refilled; answers the sectors written.
long WriteNextChunk(LXSharedQueue& fullQueue, CBigFile& file, long wanted) {
    auto* chunk = static_cast<CChunk*>(fullQueue.Next(LXTimeStamp::sForever));
    // The error is copied now because the chunk may be refilled as soon as it is handed back.
    short error = chunk->Error();
    // The last chunk may hold more than is still wanted; the surplus is dropped.
    long sectors = std::min(chunk->Filled(), wanted);
    if (error == noErr) file.WriteSome(chunk->Sectors(), sectors * kSectorSize);
    chunk->Clear();
    // The reader waits for its empty chunks even when this side stops.
    chunk->PopQueue();
    FailOSErr(error);
    return sectors;
}

} // namespace

void WriteAIFFHeader(CBigFile& file, long sectors) {
    UInt32 bytes = UInt32(sectors) * kSectorSize;
    UInt8 form[12];
    WriteBE32(form, 'FORM');
    // A chunk's size leaves out its own 8-byte header, so this is 54 - 8 = 46 plus the samples:
    // 2398 for one sector.
    WriteBE32(form + 4, bytes + 46);
    WriteBE32(form + 8, 'AIFF');
    UInt8 common[26];
    WriteBE32(common, 'COMM');
    WriteBE32(common + 4, 18);
    WriteBE16(common + 8, 2);
    // The frame count stands at an offset that is not a multiple of four.
    WriteBE32(common + 10, UInt32(sectors) * kFramesPerSector);
    WriteBE16(common + 14, 16);
    std::copy(std::begin(kRate44100), std::end(kRate44100), common + 16);
    UInt8 sound[16];
    WriteBE32(sound, 'SSND');
    // The 8 extra bytes are the two zero fields below, which count as part of this chunk.
    WriteBE32(sound + 4, bytes + 8);
    WriteBE32(sound + 8, 0);
    WriteBE32(sound + 12, 0);
    file.WriteSome(form, sizeof form);
    file.WriteSome(common, sizeof common);
    file.WriteSome(sound, sizeof sound);
}

void UAIFFWriter::WriteAIFFFile(LXSharedQueue& fullQueue, const TFSSpec& target, long sectors,
                                CProgressIndicator* progress, bool noHeader) {
    auto file = std::make_unique<CBigFile>(true, true);
    file->Specify(target);
    bool created = false;
    try {
        if (file->ExistsOnDisk()) file->ThrowOut();
        file->CreateNew('ZAv3', 'AIFF');
        // Set only after creation succeeds, so a failure before it never deletes a file this call
        // did not make.
        created = true;
        file->Open(fsRdWrPerm);
        file->Allocate(Int64(sectors) * Int64(kSectorSize) + Int64(noHeader ? 0 : kHeaderSize));
        file->SetMark(0);
        if (!noHeader) WriteAIFFHeader(*file, sectors);
        for (long written = 0; written < sectors;) {
            long count = WriteNextChunk(fullQueue, *file, sectors - written);
            written += count;
            if (progress) progress->UpdateProgress(count);
        }
        // Closing inside the try lets a failure here remove the file too.
        file->Close();
    } catch (...) {
        // Errors during cleanup are swallowed so that the rethrow below passes on the first
        // failure.
        try {
            file->Close();
            if (created) file->ThrowOut();
        } catch (...) {
        }
        throw;
    }
}
