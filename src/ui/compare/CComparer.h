// The base of the comparers that check a copy against its original: it
// sizes the job so that progress can be shown by bytes, and compares the
// forks of one file pair, the lengths first and then the contents block by
// block. Every difference becomes one mismatch told to the reporter.
#pragma once

#include "src/foundation/core/Int64.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/ui/compare/tMismatch.h"

#include <memory>

class CBigFile;
class CCompareReporter;

class CComparer {
public:
    static constexpr long kBufferSize = 153600;
    // The largest progress total the reporter is given.
    static constexpr long kMaxScaledTotal = 32767;
    // About one report per this share of the job.
    static constexpr long kReportsPerJob = 2000;
    // The start of a resource fork that is never compared: its header and
    // the space the system keeps for itself.
    static constexpr long kResourceHeaderBytes = 144;

    // The buffers are taken here; when they cannot be had the memory error
    // is thrown before any work.
    CComparer(CCompareReporter* director, const TFSSpec& first, const TFSSpec& second);
    virtual ~CComparer();
    CComparer(const CComparer&) = delete;
    CComparer& operator=(const CComparer&) = delete;

    // Counts the bytes done; a stop the user asked for throws the silent
    // code 1 here.
    virtual void UpdateProgress(Int64 increment);
    virtual void CalculateValuesForProgress();
    virtual void CalcJobSize();
    // The whole comparison.
    virtual void GetJobDone() {}
    virtual void CalcJobSizeReductor();

    Int64 GetJobSize() const { return fJobSize; }
    long GetShift() const { return fShift; }
    long GetReportStep() const { return fReportStep; }

    // Both lengths 0 and the status on failure.
    static OSErr GetForkSizes(const TFSSpec& item, Int64& dataLength, Int64& resourceLength);

protected:
    struct CompareResult {
        SInt32 kind = 0;
        SInt16 code = 0;
    };
    enum : SInt32 { kSelectDataFork = 1, kSelectResourceFork = 2 };
    struct tCompareInfo {
        CompareResult resourceFork;
        CompareResult dataFork;
        TFSSpec first;
        TFSSpec second;
        SInt32 forks = 0;
    };

    // Both files open on the same fork; the status of a read failure, with
    // the kind set in the result.
    OSErr CompareFork(CompareResult& result, CBigFile& first, CBigFile& second, long start);
    OSErr CompareResFork(tCompareInfo& info);
    OSErr CompareDataFork(tCompareInfo& info);
    // -43 when no selected fork could be compared at all.
    OSErr CompareFiles(tCompareInfo& info);
    // Reports the kinds that are set.
    void AddResult(tCompareInfo& info);
    void Report(SInt32 kind, SInt16 code, const TFSSpec& item, SInt32 fork);

    TFSSpec fFirst;
    TFSSpec fSecond;
    std::unique_ptr<char[]> fFirstBuffer;
    std::unique_ptr<char[]> fSecondBuffer;
    long fBufferSize = kBufferSize;
    Int64 fJobSize = 0;
    Int64 fDone = 0;
    long fShift = 0;
    long fReportStep = 0;
    long fLastReported = 0;
    CCompareReporter* fDirector;

private:
    OSErr CompareOneFork(tCompareInfo& info, bool resourceFork);
};
