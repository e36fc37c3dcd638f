/*
 * Compares two files fork by fork and turns what it finds into mismatches for the reporter. The
 * job is sized first, which fixes the shift and step used for progress; then one compare info is
 * filled, its selected forks are compared, and the same info is handed on for reporting. Open and
 * read failures are kept in the result as a kind and a code, so work can go on, while a user's
 * stop is thrown out of the progress count. The two buffers are reused for each fork, so a
 * comparer can run just one comparison at a time.
 */
#include "src/ui/compare/CComparer.h"

#include "base/MacErrors.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/foundation/threads/LXThread.h"
#include "src/ui/compare/CCompareReporter.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr OSStatus kSilentStop = 1;
constexpr OSErr kRefusedByServer = -5000;

// The status of a failure caught from the file layer; the thread's record of
// the failure goes with it, since the comparison goes on.
OSErr CaughtStatus(const LException& e) {
    LXThreadResetError();
    // A failure without a number becomes ioErr, since 0 would read as noErr to the callers.
    return OSErr(e.GetErrorCode() ? e.GetErrorCode() : ioErr);
}

} // namespace

CComparer::CComparer(CCompareReporter* director, const TFSSpec& first, const TFSSpec& second)
    : fFirst(first), fSecond(second), fDirector(director) {
    // The nothrow form gives null instead of std::bad_alloc, which leaves the choice of error to
    // FailNIL. If the second buffer fails, the first is freed by its smart pointer.
    fFirstBuffer.reset(new (std::nothrow) char[kBufferSize]);
    fSecondBuffer.reset(new (std::nothrow) char[kBufferSize]);
    FailNIL(fFirstBuffer.get());
    FailNIL(fSecondBuffer.get());
}

CComparer::~CComparer() = default;

void CComparer::UpdateProgress(Int64 increment) {
    // The count is kept in full bytes and shifted afresh each time, so rounding does not add up
    // over many small increments.
    fDone += increment;
    if (fDirector->UserRequestedStop()) LException::Throw(kSilentStop);
    long scaled = long(fDone.Value() >> fShift);
    if (scaled < fLastReported) fLastReported = 0;
    // The reporter gets the growth since the last report, not the total. With a step of 0, as in a
    // job of 1000 bytes, a growth of one scaled unit is enough.
    if (scaled > fLastReported + fReportStep) {
        fDirector->UpdateProgress(scaled - fLastReported);
        fLastReported = scaled;
    }
}

void CComparer::CalculateValuesForProgress() {
    // The window's indeterminate bar runs meanwhile; the cursor belongs to
    // the main thread.
    CalcJobSize();
    fDirector->SetTotalToDo(long(fJobSize.Value() >> fShift));
}

void CComparer::CalcJobSize() {
    fDone = 0;
    fJobSize = 0;
    fShift = 0;
    Int64 data, resource;
    // The job is measured by the first item alone. If its sizes cannot be read the job counts as 0
    // bytes, and the comparison still goes ahead.
    if (GetForkSizes(fFirst, data, resource) == noErr) fJobSize = data + resource;
    CalcJobSizeReductor();
}

void CComparer::CalcJobSizeReductor() {
    fShift = 0;
    // Halves the size until it fits the reporter's largest total. For 100000 bytes the sizes are
    // 50000 and 25000, so the shift is 2 and the step is 25000 / 2000 = 12; a report then follows
    // once the scaled count has grown by 13.
    for (SInt64 size = fJobSize.Value(); size > kMaxScaledTotal; size >>= 1) ++fShift;
    fReportStep = long((fJobSize.Value() >> fShift) / kReportsPerJob);
    fLastReported = 0;
}

OSErr CComparer::GetForkSizes(const TFSSpec& item, Int64& dataLength, Int64& resourceLength) {
    dataLength = 0;
    resourceLength = 0;
    try {
        FSCatalogInfo info{};
        UFSSpec::GetCatalogInfo(item, info, kFSCatInfoDataSizes | kFSCatInfoRsrcSizes);
        dataLength = Int64(info.dataLogicalSize);
        resourceLength = Int64(info.rsrcLogicalSize);
        return noErr;
    } catch (const LException& e) {
        return CaughtStatus(e);
    }
}

OSErr CComparer::CompareFork(CompareResult& result, CBigFile& first, CBigFile& second, long start) {
    Int64 firstLength, secondLength;
    try {
        firstLength = first.GetLength();
    } catch (const LException& e) {
        result.kind = tMismatch::kFirstUnreadable;
        return CaughtStatus(e);
    }
    try {
        secondLength = second.GetLength();
    } catch (const LException& e) {
        result.kind = tMismatch::kSecondUnreadable;
        return CaughtStatus(e);
    }
    // Different lengths settle the matter without reading, and no progress is counted for the
    // fork.
    if (firstLength != secondLength) {
        result.kind = tMismatch::kLengthsDiffer;
        return noErr;
    }
    Int64 offset = 0;
    for (Int64 remaining = firstLength; remaining > Int64(0);) {
        // A fork of 400000 bytes is read as blocks of 153600, 153600 and 92800.
        long count = long(std::min<SInt64>(fBufferSize, remaining.Value()));
        try {
            first.Read(fFirstBuffer.get(), count, offset);
        } catch (const LException& e) {
            result.kind = tMismatch::kFirstUnreadable;
            return CaughtStatus(e);
        }
        try {
            second.Read(fSecondBuffer.get(), count, offset);
        } catch (const LException& e) {
            result.kind = tMismatch::kSecondUnreadable;
            return CaughtStatus(e);
        }
        // The skipped start may be longer than the block: a resource fork of 100 bytes has count
        // 100 and start 144. The test comes first because the negative difference would turn into
        // a huge size for memcmp.
        if (start < count &&
            std::memcmp(fFirstBuffer.get() + start, fSecondBuffer.get() + start, size_t(count - start)) != 0) {
            result.kind = tMismatch::kContentsDiffer;
            return noErr;
        }
        // This stands outside the try blocks on purpose of control flow: a stop thrown here must
        // leave the comparison and not be taken for a read failure.
        if (count > start) UpdateProgress(count - start);
        // Just the first block holds the bytes to skip; later blocks are compared from their
        // beginning.
        start = 0;
        offset += count;
        remaining -= count;
    }
    result.kind = 0;
    return noErr;
}

// The return value tells whether the fork could be tried at all, the result what was found. One
// file that will not open is a finding and returns noErr; a missing file, or two that will not
// open, returns fnfErr.
OSErr CComparer::CompareOneFork(tCompareInfo& info, bool resourceFork) {
    if (!info.first.Exists() || !info.second.Exists()) return fnfErr;
    CompareResult& result = resourceFork ? info.resourceFork : info.dataFork;
    result = CompareResult();
    CBigFile first(info.first, false), second(info.second, false);
    OSErr firstStatus = noErr;
    try {
        first.OpenFork(fsRdPerm, resourceFork);
    } catch (const LException& e) {
        firstStatus = CaughtStatus(e);
        result.code = firstStatus;
        result.kind = firstStatus == kRefusedByServer ? tMismatch::kFirstRefused : tMismatch::kFirstUnopenable;
    }
    try {
        second.OpenFork(fsRdPerm, resourceFork);
    } catch (const LException& e) {
        OSErr status = CaughtStatus(e);
        // The kind and code of the first file's failure stay in the result, and are still reported
        // if the other fork could be compared.
        if (firstStatus != noErr) return fnfErr;
        result.code = status;
        result.kind = status == kRefusedByServer ? tMismatch::kSecondRefused : tMismatch::kSecondUnopenable;
    }
    // With one file unopened this is skipped, so the kind and code set above stand.
    if (first.IsOpen() && second.IsOpen())
        result.code = CompareFork(result, first, second, resourceFork ? kResourceHeaderBytes : 0);
    return noErr;
}

OSErr CComparer::CompareResFork(tCompareInfo& info) {
    return CompareOneFork(info, true);
}

OSErr CComparer::CompareDataFork(tCompareInfo& info) {
    return CompareOneFork(info, false);
}

OSErr CComparer::CompareFiles(tCompareInfo& info) {
    bool anyCompared = false, anySelected = false;
    if (info.forks & kSelectDataFork) {
        anySelected = true;
        anyCompared |= CompareDataFork(info) == noErr;
    }
    if (info.forks & kSelectResourceFork) {
        anySelected = true;
        anyCompared |= CompareResFork(info) == noErr;
    }
    // One compared fork is enough for success, and so is an empty selection, where there was
    // nothing to try.
    return anySelected && !anyCompared ? OSErr(fnfErr) : OSErr(noErr);
}

void CComparer::Report(SInt32 kind, SInt16 code, const TFSSpec& item, SInt32 fork) {
    tMismatch mismatch;
    mismatch.code = kind;
    mismatch.number = code;
    mismatch.item = item;
    mismatch.fork = fork;
    fDirector->AddMismatch(mismatch);
}

void CComparer::AddResult(tCompareInfo& info) {
    auto names = [&info](SInt32 kind) -> const TFSSpec& {
        bool second = kind == tMismatch::kSecondUnreadable || kind == tMismatch::kSecondUnopenable ||
                      kind == tMismatch::kSecondRefused;
        return second ? info.second : info.first;
    };
    // A pair marked as missing gives one row for the whole file. The kinds are cleared afterwards,
    // or the two tests below would add a row for each fork as well.
    if (info.resourceFork.kind == tMismatch::kFileOnlyInFirst || info.dataFork.kind == tMismatch::kFileOnlyInFirst) {
        Report(tMismatch::kFileOnlyInFirst, fnfErr, info.first, tMismatch::kWholeItem);
        info.resourceFork.kind = 0;
        info.dataFork.kind = 0;
    }
    if (info.resourceFork.kind && (info.forks & kSelectResourceFork))
        Report(info.resourceFork.kind, info.resourceFork.code, names(info.resourceFork.kind), tMismatch::kResourceFork);
    if (info.dataFork.kind && (info.forks & kSelectDataFork))
        Report(info.dataFork.kind, info.dataFork.code, names(info.dataFork.kind), tMismatch::kDataFork);
}
