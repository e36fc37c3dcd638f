// The image file recorder's part in the write sequences: blocks appended to
// the image (raw headers numbered and scrambled where asked), gaps between
// the tracks written one at a time, and the sound file resources of an
// audio disc written at once.
#include "src/images/CImageFileRecorder.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/contents/ScrambleBlock.h"
#include "src/disc/CDisc.h"
#include "src/disc/CKavorSaver.h"
#include "src/disc/tracks/CTrack.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/files/CResFile.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/LXThread.h"
#include "src/foundation/files/StCurrentResFile.h"
#include "src/foundation/threads/StXTaskLevel.h"
#include "src/images/formats/ImageFileResources.h"
#include "src/foundation/files/UResource.h"

#include <cstring>

namespace {
constexpr short kStatusStrings = 204;
constexpr short kFinishingItem = 17;
constexpr long kGapBlocks = 150;
constexpr long kFreeBlocks = 0x3FFFFFFF;
constexpr short kRawBlockSize = 2352;
constexpr short kSubheaderBlockSize = 2056;
constexpr long kUserDataBlockSize = 2048;
constexpr long kSubheaderPair = 8;
constexpr short kAudioTrackType = 1;

} // namespace

short CImageFileRecorder::ReadBlocks(long first, long count, char* buffer, short blockSize) {
    if (!fImageFile) return 0;
    try {
        fImageFile->Read(buffer, count * blockSize, Int64(first) * Int64(blockSize));
    } catch (const LException& e) {
        return short(e.GetErrorCode() ? e.GetErrorCode() : ioErr);
    }
    return 0;
}

short CImageFileRecorder::GetFreeSpace(long* freeSectors) {
    *freeSectors = kFreeBlocks;
    return 0;
}

// The outcome reaches CreateDiscImage through the failed flag.
short CImageFileRecorder::WriteDisc(CDisc* disc, unsigned char closeDisc, unsigned char discAtOnce,
                                    CProgressIndicator* progress) {
    Int64 size = GetImageFileSize(disc);
    if (progress && fImageBlockSize > 0) progress->SetTotalToDo(long((size / Int64(fImageBlockSize)).Value()));
    short result = CDemoRecorder::WriteDisc(disc, closeDisc, discAtOnce, progress);
    if (result != 0 || WriteWasCancelled()) fFailed = true;
    return 0;
}

// Blocks are scrambled in a copy: the caller may hand the same blocks again
// (the empty sectors of a gap), and scrambling twice would undo it.
short CImageFileRecorder::Write(char* buffer, long count, short blockSize) {
    LXThreadYield();
    long bytes = count * blockSize;
    char* out = buffer;
    if (blockSize == kRawBlockSize && fTocType != 0) {
        USector::PatchHeader(buffer, count, fHeader);
        if (fScramble) {
            fScrambled.assign(buffer, buffer + bytes);
            ScrambleBlocks(fScrambled.data(), count);
            out = fScrambled.data();
        }
    }
    if (fUserDataOnly && blockSize == kSubheaderBlockSize) {
        fUserData.resize(size_t(count) * kUserDataBlockSize);
        for (long i = 0; i < count; ++i)
            std::memcpy(fUserData.data() + i * kUserDataBlockSize, buffer + i * kSubheaderBlockSize + kSubheaderPair,
                        kUserDataBlockSize);
        out = fUserData.data();
        bytes = count * kUserDataBlockSize;
    }
    if (fImageFile) fImageFile->WriteSome(out, bytes);
    return BurnCancelled() ? 2 : 0;
}

// Verification reads the finished image through ReadBlocks.
short CImageFileRecorder::FinishWriting(short, unsigned char) {
    if (!fImageFile) return 0;
    if (fProgress) fProgress->SetIndString(kStatusStrings, kFinishingItem);
    fImageFile->Close();
    fImageFile->Open(fsRdPerm);
    return 0;
}

short CImageFileRecorder::RecordTrack(CTrack* track, long sectors) {
    if (fTrackCounter > 1 || fLeadingGap) {
        if (RecordEmptySectors(track, kGapBlocks) != 0) return kWriteTrackFailed;
        if (fProgress) fProgress->UpdateProgress(kGapBlocks);
    }
    ++fTrackCounter;
    return CRecorder::RecordTrack(track, sectors);
}

// A data disc's image holds its data tracks alone.
short CImageFileRecorder::WriteTrack(CTrack* track) {
    if (fTocType != 0 && track->GetTrackType() == kAudioTrackType) return 0;
    return CRecorder::WriteTrack(track);
}

short CImageFileRecorder::DAOWriteLeadIn(CDisc*) {
    fLeadInDone = true;
    return 0;
}

// The image begins with the first sector of track 1: its pause is taken
// from the pipeline and dropped.
short CImageFileRecorder::DAORecordTrack(CTrack* track, long sectors) {
    if (fFirstTrack) {
        long pause = track->GetPauseBeforeTrack();
        SkipSectors(pause);
        sectors -= pause;
    }
    return CRecorder::DAORecordTrack(track, sectors);
}

short CImageFileRecorder::DAOPrepare(CDisc* disc, unsigned char closeDisc) {
    CRecorder::DAOPrepare(disc, closeDisc);
    if (disc->IsAudioDisc()) WriteAudioResources(fWorking, disc);
    return 0;
}

void CImageFileRecorder::WriteAudioResources(const TFSSpec& file, CDisc* disc) {
    StXTaskLevel taskLevel;
    StCurrentResFile current;
    CResFile resources;
    resources.Specify(file);
    if (!resources.HasResFork()) resources.CreateNew(kProgramCreator, kAudioImageType);
    resources.Open(fsRdWrPerm);
    try {
        resources.MakeCurrent();
        UResource::AddNamedString(1000, "sample-size", "2");
        UResource::AddNamedString(1001, "sample-rate", "44100");
        UResource::AddNamedString(1002, "channels", "2");
        WriteImageFileResources(disc);
        {
            CKavorSaver saver(&resources, false);
            disc->SaveCDTextData(saver);
        }
    } catch (...) {
        resources.DoClose(false);
        throw;
    }
    resources.DoClose(true);
}
