/*
 * Copies a track by reading raw 2352-byte sectors, dropping the empty ones and writing the
 * remaining payloads one after another. ExtractRecorderTrack takes start and length from the table
 * of contents and checks the room, ExtractTrack supplies the reader, and ExtractFromReader loops
 * over read, pack and write. One chunk buffer serves both reading and packing, which happens in
 * place. Once the new file has been created, any exception in the loop deletes it and travels on
 * to the caller.
 */
#include "src/video/vcd/UMPEGExtractor.h"

#include "base/MacErrors.h"
#include "src/builders/hfs/UHFS.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/text/UFormatting.h"
#include "src/images/readers/CCDReader.h"
#include "src/recording/CRecorder.h"
#include "src/recording/CRecorderTOC.h"

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

constexpr SInt32 kSilentStop = 1;
constexpr UInt8 kKeptSubmode = 0x02 | 0x04 | 0x08;
constexpr OSType kMPEGType = 'MPEG', kMPEGCreator = 'MooV';

bool SubheaderIsEmpty(const UInt8* s) { return s[1] == 0 && s[3] == 0 && (s[2] & kKeptSubmode) == 0; }

} // namespace

// A sector is dropped only if both subheader copies are empty; a channel, coding or kept bit in
// either one saves it.
bool SectorIsEmpty(const tXASector* sector) {
    return SubheaderIsEmpty(sector->subheader1) && SubheaderIsEmpty(sector->subheader2);
}

long UMPEGWriter::PackPayloads(UInt8* sectors, long count) {
    long kept = 0;
    for (long i = 0; i < count; ++i) {
        const auto* sector = reinterpret_cast<const tXASector*>(sectors + i * UMPEGExtractor::kRawSize);
        if (SectorIsEmpty(sector)) continue;
        // Slot kept ends at (kept + 1) * 2324, before sector i + 1 begins at (i + 1) * 2352, so no
        // unread sector is overwritten. A slot can overlap its own source, as bytes 0 to 2323 and
        // 24 to 2347 do for sector 0, hence memmove.
        std::memmove(sectors + kept * UMPEGExtractor::kPayloadSize, sector->payload, UMPEGExtractor::kPayloadSize);
        ++kept;
    }
    return kept * UMPEGExtractor::kPayloadSize;
}

void UMPEGExtractor::CheckVolumeFreeSpace(Int64 needed, const TFSSpec* target, short volume) {
    SInt64 available = UHFS::GetVolumeFreeBytes(volume).Value();
    if (target && target->Exists()) {
        std::error_code error;
        const std::filesystem::path data(target->GetPosixPath());
        const auto dataSize = std::filesystem::file_size(data, error);
        if (!error) available += SInt64(dataSize);
        // Movie.mpg also counts the size of ._Movie.mpg beside it; without such a file, file_size
        // sets error and nothing is added.
        const auto forkSize = std::filesystem::file_size(data.parent_path() / ("._" + data.filename().string()), error);
        if (!error) available += SInt64(forkSize);
    }
    if (available >= needed.Value()) return;
    UMessenger::ParamText(TCFString(), UHFS::GetVolName(volume), BytesToSmartMBString(needed, false),
                          BytesToSmartMBString(Int64(available), false));
    UMessenger::PostMessage(kStrings, kNoRoomItem);
    LException::Throw(kSilentStop);
}

void UMPEGExtractor::ExtractFromReader(CReader& reader, long track, long firstSector, long sectorCount,
                                       const TFSSpec& target, CProgressIndicator* progress) {
    // Checked before the old target is deleted. A count of 0 passes and makes an empty file.
    if (sectorCount < 0) LException::Throw(paramErr);
    if (progress)
        progress->SetString(TCFString(kStrings, kProgressItem).PlugParams(TCFString::Int(track), target.GetName()));
    if (target.Exists()) UFSSpec::Delete(target, true);
    UFSSpec::CreateFile(target, kMPEGCreator, kMPEGType);
    try {
        CBigFile file(target, false);
        file.Open(fsRdWrPerm);
        std::vector<UInt8> chunk(size_t(kChunkSectors * kRawSize));
        for (long done = 0; done < sectorCount;) {
            const long count = std::min(kChunkSectors, sectorCount - done);
            try {
                // Drives take a limited transfer: the chunk comes in pieces.
                for (long at = 0; at < count; at += kReadSectors)
                    reader.ReadBlocks(firstSector + done + at, std::min(kReadSectors, count - at),
                                      reinterpret_cast<char*>(chunk.data() + at * kRawSize));
            } catch (const LException&) {
                // Whatever code the reader throws becomes ioErr; errors from writing and from the
                // cancel check lie outside this inner try and keep their own.
                LException::Throw(ioErr);
            }
            const long bytes = UMPEGWriter::PackPayloads(chunk.data(), count);
            if (bytes > 0) file.WriteSome(chunk.data(), bytes);
            done += count;
            if (progress) {
                progress->UpdateProgress(count);
                progress->CheckCancelCondition();
            }
        }
        file.Close();
    } catch (...) {
        UFSSpec::Delete(target, false);
        throw;
    }
}

void UMPEGExtractor::ExtractTrack(long track, long firstSector, long sectorCount, const TFSSpec& target,
                                  CProgressIndicator* progress) {
    // The recorder keeps its own block size; the reads ask for raw sectors.
    CCDReader reader(false, kRawSize);
    ExtractFromReader(reader, track, firstSector, sectorCount, target, progress);
}

void UMPEGExtractor::ExtractRecorderTrack(short track, const TFSSpec& target, CProgressIndicator* progress) {
    if (!gRecorder) LException::Throw(paramErr);
    CRecorderTOC* toc = nullptr;
    if (OSErr err = gRecorder->GetTOC(toc)) LException::Throw(err);
    if (!toc || track < 1 || track > toc->Count()) LException::Throw(paramErr);
    tTOCEntry entry;
    toc->GetTrack(track, entry);
    long size = entry.size;
    // The trailing sectors not copied are the rear margin and the gap before
    // the next track: what lies between this track's start and the next's.
    long copied = size;
    if (track < toc->Count()) {
        tTOCEntry next;
        toc->GetTrack(short(track + 1), next);
        // With starts 1000 and 11000 and a size of 10000, 9848 sectors are copied; a size of 9700
        // is already below that and stays. The last track has no successor to measure against and
        // keeps its full size.
        copied = std::min(size, long(next.start - entry.start) - kTrailingSectors);
    }
    CheckVolumeFreeSpace(Int64(size) * Int64(kPayloadSize), &target, target.GetVolume());
    if (progress) {
        progress->SetTotalToDo(size);
        progress->SetProgress(0);
    }
    // A track starting less than 152 sectors before the next gives a negative count, which
    // ExtractFromReader would refuse with paramErr; 0 makes an empty file instead.
    ExtractTrack(track, entry.start, std::max(0L, copied), target, progress);
}
