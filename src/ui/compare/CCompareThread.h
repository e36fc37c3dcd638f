// The worker of one comparison: it makes the comparer for the two items,
// runs it, and tells the director how it ended.
#pragma once

#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/threads/CThread.h"

#include <memory>

class CComparer;
class CCompareDirector;

class CCompareThread : public CThread {
public:
    // Creates the thread under the director's controller, resumes it and
    // yields once.
    static void DoCompare(CCompareDirector& director, const TFSSpec& original, const TFSSpec& copy,
                          unsigned long ignoreDSStore);

    CCompareThread(CCompareDirector& director, const TFSSpec& original, const TFSSpec& copy,
                   unsigned long ignoreDSStore);
    ~CCompareThread() override;

    void RunExceptionSafe() override;

private:
    CCompareDirector& fDirector;
    TFSSpec fOriginal;
    TFSSpec fCopy;
    unsigned long fIgnoreDSStore;
    std::unique_ptr<CComparer> fComparer;
};
