/*
 * Runs one comparison on a thread of its own. The static entry point makes and starts the thread,
 * the run method chooses a folder or file comparer by the kind of the original, and the end of the
 * job reaches the director as one completed-or-stopped call with a code.
 */
#include "src/ui/compare/CCompareThread.h"

#include "src/foundation/core/LException.h"
#include "src/foundation/threads/CThreadController.h"
#include "src/foundation/threads/LXThread.h"
#include "src/foundation/threads/StXTaskLevel.h"
#include "src/ui/compare/CCompareDirector.h"
#include "src/ui/compare/CFileComparer.h"
#include "src/ui/compare/CFolderComparer.h"

#include <exception>
#include <new>

void CCompareThread::DoCompare(CCompareDirector& director, const TFSSpec& original, const TFSSpec& copy,
                               unsigned long ignoreDSStore) {
    auto* thread = new CCompareThread(director, original, copy, ignoreDSStore);
    thread->Resume();
    LXThreadYield();
}

// The two specs are kept as members of the thread, but the director is held by reference and must
// outlive the run.
CCompareThread::CCompareThread(CCompareDirector& director, const TFSSpec& original, const TFSSpec& copy,
                               unsigned long ignoreDSStore)
    : CThread(LXThread::Group::kFreeLevel, director.GetThreadController(), true, false),
      fDirector(director), fOriginal(original), fCopy(copy), fIgnoreDSStore(ignoreDSStore) {}

CCompareThread::~CCompareThread() = default;

void CCompareThread::RunExceptionSafe() {
    SInt32 code = 0;
    try {
        if (fOriginal.IsFolder())
            fComparer = std::make_unique<CFolderComparer>(&fDirector, fOriginal, fCopy,
                                                          fIgnoreDSStore ? CFolderComparer::kIgnoreDSStore : 0);
        else
            fComparer = std::make_unique<CFileComparer>(&fDirector, fOriginal, fCopy);
        fComparer->GetJobDone();
    } catch (const LException& e) {
        // Code 0 is told as completed, so a failure that carries no number is passed on as 1.
        code = e.GetErrorCode() ? e.GetErrorCode() : 1;
        LXThreadResetError();
    } catch (const std::bad_alloc&) {
        code = memFullErr;
    }
    StXTaskLevel taskLevel;
    fDirector.CompareThreadIsDone(code == 0 ? CCompareDirector::kCompleted : CCompareDirector::kStopped, code);
}
