/*
 * Sizes the job so the director knows the total before progress arrives, then compares the single
 * pair and reports its differences.
 */
#include "src/ui/compare/CFileComparer.h"

#include "src/foundation/core/LException.h"
#include "src/ui/compare/CCompareReporter.h"

void CFileComparer::GetJobDone() {
    CalculateValuesForProgress();
    tCompareInfo info;
    info.first = fFirst;
    info.second = fSecond;
    info.forks = kSelectDataFork | kSelectResourceFork;
    fDirector->SetCurrentFile(fFirst);
    if (OSErr status = CompareFiles(info)) LException::Throw(status);
    AddResult(info);
}
